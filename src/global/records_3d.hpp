// Module global, the boundary options of a baroclinic 3D run and the record
// pairs of its forcing files: the level-of-no-motion elevation correction
// "fort.35", the boundary salinity "fort.36" and temperature "fort.37", the
// surface heat flux "fort.38" and the river salinity and temperature
// "fort.39".
//
// The 3D section of the run control file sets the options, the intervals
// (seconds) and the start times (days); the 3D cold or hot start sets the
// times of the first two record sets, and the 3D step moves them on as the
// model time passes them.
#pragma once

#include <cstdint>

#include "runtime/controls.hpp"

namespace global {

// The density boundary option (equal to IDEN), the form of the elevation
// correction (1 from "fort.35", 3 from the boundary elevations) and the form
// of the surface heat flux (0 none, 1 to 3 the forms of "fort.38").
inline std::int32_t RES_BC_FLAG = 0;
inline std::int32_t BCFLAG_LNM = 0;
inline std::int32_t BCFLAG_TEMP = 0;

// Seconds between record sets, and the start of the first set in days.
inline double rbctimeinc = 0.0;   // "fort.35"
inline double sbctimeinc = 0.0;   // "fort.36"
inline double tbctimeinc = 0.0;   // "fort.37"
inline double ttbctimeinc = 0.0;  // "fort.38"
inline double bcstatim = 0.0;
inline double sbcstatim = 0.0;
inline double tbcstatim = 0.0;
inline double ttbcstatim = 0.0;
inline double rivbctiminc = 0.0;  // "fort.39", from its first line
inline double rivbcstatim = 0.0;

// Times (seconds) of the older and the newer record set of each file.
inline double rbctime1 = 0.0;
inline double rbctime2 = 0.0;
inline double sbctime1 = 0.0;
inline double sbctime2 = 0.0;
inline double tbctime1 = 0.0;
inline double tbctime2 = 0.0;
inline double ttbctime1 = 0.0;
inline double ttbctime2 = 0.0;
inline double rivbctime1 = 0.0;
inline double rivbctime2 = 0.0;
// Interpolation weight of the surface heat flux between its two record sets
// at the time of the last temperature step.
inline double ttbcratio = 0.0;

// How far the model time has come from the older to the newer record set,
// as a fraction of the interval: the weight of the newer set in the values
// of the current time (above 1 when a step runs past the newer set).
inline double sbcratio = 0.0;
inline double tbcratio = 0.0;
inline double bcrivratio = 0.0;

// Distance scale of the sponge layer along the elevation boundaries, in the
// units of the mesh; negative for none.
inline double SPONGEDIST = -1.0;

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup records_3d_controls{
    "global: 3D boundary records", RES_BC_FLAG, BCFLAG_LNM, BCFLAG_TEMP, rbctimeinc, sbctimeinc, tbctimeinc,
    ttbctimeinc, bcstatim, sbcstatim, tbcstatim, ttbcstatim, rivbctiminc, rivbcstatim, rbctime1, rbctime2,
    sbctime1, sbctime2, tbctime1, tbctime2, ttbctime1, ttbctime2, rivbctime1, rivbctime2, sbcratio,
    tbcratio, bcrivratio, ttbcratio, SPONGEDIST};

}  // namespace global
