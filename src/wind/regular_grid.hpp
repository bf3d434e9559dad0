// The regular longitude-latitude grid inputs of module wind: NWS 3, wind
// speed and direction in the fleet numeric layout with a date stamp before
// each snapshot (no pressure), and NWS 6, wind velocity and pressure. Both
// read "fort.22" of the global input directory on unit 22, one snapshot per
// call, and interpolate it bilinearly to the nodes into met level 2.
//
// The grid is the one of the run control file's met line: nwlat rows from
// wlatmax southward by wlatinc, nwlon columns from wlonmin eastward by
// wloninc (degrees; the mesh's plane coordinates in a run with ICS 1). Every
// node must lie on it: the readers check each node once, at their first
// call, and refuse a node outside with its position. An NWS 6 grid that
// spans the whole globe also interpolates across its date line, between the
// last column and the first.
#pragma once

#include "runtime/arrays.hpp"

namespace wind {

inline bool is_regular_grid(int nws) { return nws == 3 || nws == 6; }

// The next snapshot into level 2: NWS 3 wind (the pressure is the
// background) with its date stamp in iwtime, year iwyr and time since the
// start of that year wtimed; NWS 6 wind and pressure (Pa to metres of
// water).
void nws3get();
void nws6get();
// The next snapshot of the run's regular grid input into level 2.
void regular_grid_snapshot(int nws);

// The cold start: "fort.22" opened and the two levels filled. NWS 3 reads
// snapshots until one of the reference year lies past the reference time;
// its times count from the reference time. NWS 6 takes its first two
// snapshots at STATIM 86400 and one wtiminc later, level 1 keeping the
// background pressure.
void regularGridColdStart(int nws);
// The hot start: NWS 3 reads its file again as at the cold start and
// replays the advances of the steps of the writing run, reporting each, so
// the levels are those of the run that went straight on; the file of NWS 6
// begins at the hot-start time. Then the forcing of the hot-start step.
void regularGridHotStart(int nws, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2,
                         hyloma::Array1<double>& PR2, hyloma::Array1<double>& WVNXOUT,
                         hyloma::Array1<double>& WVNYOUT, double time, double ramp);

}  // namespace wind
