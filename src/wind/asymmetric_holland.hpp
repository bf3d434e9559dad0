// The asymmetric Holland vortex of module wind (NWS 19 and -19): the storm
// of the track file "fort.22" (wind/storm_track.hpp), interpolated in time
// between two cycles and laid out with a radius of maximum winds per
// quadrant, at every node.
//
// The met drivers open the track on unit 22 and call nws19get with the
// arrays of met level 2: the cold start at STATIM 86400, the hot start at
// the hot-start time, the per-step forcing at the model time of every step.
// The first call's time is the track's hour zero.
#pragma once

#include <array>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"
#include "wind/storm_track.hpp"

namespace wind {

// The storm of the last call: outer and central pressure (mb), centre
// (degrees) and the four quadrant radii of maximum winds (nm), north-east,
// south-east, south-west, north-west.
struct AsymmetricStorm {
    double pn = 0.0, pc = 0.0, clat = 0.0, clon = 0.0;
    std::array<double, 4> crmaxw{};
};

// The track of this reader, read on its first call, and the storm of the
// last call.
inline StormTrack nws19_track{};
inline AsymmetricStorm nws19_storm{};
// The nodes' longitudes and latitudes in degrees, from the first call.
inline hyloma::Array1<double> nws19_xcoor, nws19_ycoor;

// The storm at every node at time t (s): surface wind (m/s) into WVNX,
// WVNY and pressure as metres of water into PRN. Records the storm centre
// (vortexlat, vortexlon, the eye history) and vortexrmw, the mean of the
// quadrant radii.
void nws19get(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN, double t);
// The translation term of the asymmetric model (kt) for the storm's
// translation velocity (u, v) in knots: 1.5 |(u, v)|^0.63.
double translation_term(double u, double v);
// The forcing of the hot-start step (wind/forcing.cpp): the track opened
// again with its hour zero at the hot-start time, the storm at that time in
// level 2, and from it the ramped stress, pressure and output wind.
void nws19HotStart(hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2, hyloma::Array1<double>& PR2,
                   hyloma::Array1<double>& WVNXOUT, hyloma::Array1<double>& WVNYOUT, double time, double ramp);

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup nws19_controls{"wind: asymmetric Holland vortex", nws19_track, nws19_storm};

}  // namespace wind
