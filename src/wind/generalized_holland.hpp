// The generalized asymmetric Holland vortex of module wind (NWS 20 and
// -20): the storm of the track file "fort.22" (wind/storm_track.hpp) in its
// generalized layout, where every cycle carries up to four isotachs and, for
// each quadrant and isotach, its own radius of maximum winds, Holland B and
// maximum wind at the top of the boundary layer.
//
// The met drivers open the track on unit 22 and call nws20get with the
// arrays of met level 2 (or the vortex arrays of a blend): the cold start at
// STATIM 86400, the hot start at the hot-start time, the per-step forcing at
// the model time of every step. The first call's time is the track's hour
// zero.
#pragma once

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"
#include "wind/storm_track.hpp"

namespace wind {

// The storm of the last call: outer and central pressure (mb) and centre
// (degrees).
struct GeneralizedStorm {
    double pn = 0.0, pc = 0.0, clat = 0.0, clon = 0.0;
};

// The vortex parameters of one track cycle at every node, taken from the
// cycle's quadrant-by-isotach tables at the node's azimuth and distance:
// the radius of maximum winds (nm), the same at 1 nm from the centre (the
// radius of the inflow angle), Holland B and the boundary-layer maximum
// wind (kt).
struct CycleAtNodes {
    hyloma::Array1<double> rmaxw, rmaxwtrue, hollbs, vmwbl;
};

// The track of this reader, read on its first call, and the storm of the
// last call.
inline StormTrack nws20_track{};
inline GeneralizedStorm nws20_storm{};
// Per node, set up on the first call: longitude and latitude (degrees),
// distance (nm) and azimuth (degrees clockwise from north, north 360) from
// the storm centre, the parameters of the two cycles around the time, and
// their values at the time with the phi factor of the profile.
inline hyloma::Array1<double> nws20_xcoor, nws20_ycoor, nws20_dist, nws20_aziangle;
inline CycleAtNodes nws20_cycle1, nws20_cycle2;
inline hyloma::Array1<double> nws20_crmaxw, nws20_crmaxwtrue, nws20_chollbs, nws20_cvmwbl, nws20_cphifactor;

// The storm at every node at time t (s): surface wind (m/s) into WVNX,
// WVNY and pressure as metres of water into PRN. Records the storm centre
// (vortexlat, vortexlon, the eye history) and vortexrmw, the mean radius of
// maximum winds of the flagged isotachs between the two cycles.
void nws20get(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN, double t);
// The phi factor of the generalized profile for the boundary-layer maximum
// wind Vm (m/s), the radius of maximum winds Rm (m), Holland B and the
// Coriolis parameter f: 1 + Vm Rm |f| / (B (Vm^2 + Vm Rm |f|)), and 1 where
// the denominator is 0 or not finite (an empty quadrant table).
double phi_factor(double Vm, double Rm, double B, double f);
// The forcing of the hot-start step (wind/forcing.cpp): the track opened
// again with its hour zero at the hot-start time, the storm at that time in
// level 2, and from it the ramped stress, pressure and output wind.
void nws20HotStart(hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2, hyloma::Array1<double>& PR2,
                   hyloma::Array1<double>& WVNXOUT, hyloma::Array1<double>& WVNYOUT, double time, double ramp);

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup nws20_controls{"wind: generalized asymmetric Holland vortex", nws20_track, nws20_storm};

}  // namespace wind
