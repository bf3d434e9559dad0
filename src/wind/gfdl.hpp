// GFDL point-file wind input of module wind (NWS 16 and -16): a control
// file listing met files with their times, each file a list of points with
// wind and pressure for one time, interpolated to the mesh nodes by
// inverse-distance-cubed weights of the nearest points.
//
// The control file "fort.22" of the global output directory:
//
//     line 1   a comment
//     line 2   the wind multiplier (read and logged, not applied)
//     line 3   the largest distance (m) at which a point still counts at a
//              node; -99999 derives it from each file's points
//     line 4+  time (hours), ramp (read and logged, not applied), file name
//
// A point file holds its point count "(I10)" and one line "(9F10.4)" per
// point: u, v (m/s), three fields passed over, pressure (mb), longitude and
// latitude (degrees), one field passed over.
//
// The met drivers call gfdl_init once (cold start at STATIM 86400, hot start
// at the time of met level 1), which also fills both levels; each later
// level 2 comes from nws16get at the time of that level, so the forcing
// never lags the model time by an interval. No interpolation in time
// happens here: the drivers own it.
#pragma once

#include <string>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"
#include "wind/wind.hpp"

namespace wind {

inline bool is_gfdl(int nws) { return nws == 16 || nws == -16; }

// One listed met file.
struct Gfdl_data_t {
    std::string file_name;
    double time = 0.0;             // hours as read, seconds after gfdl_init
    double ramp = 0.0;             // read and logged, not applied
    double max_extrap_dist = 0.0;  // copy of gfdl_max_extrap_dist
    int numfiles = 0;              // copy of numfiles
    bool flag = false;
};

// The distance that asks for one derived from each file's points.
inline constexpr double gfdl_derived_distance = -99999.0;

inline double gfdl_windmultiplier = 0.0;
inline double gfdl_max_extrap_dist = 0.0;
// The listed files, allocated once by gfdl_init and kept for the run.
inline hyloma::Array1<Gfdl_data_t> gfdl_files;

// Reads the control file, checks the list and loads the two files around
// time t (seconds) into met levels 1 and 2.
void gfdl_init(double t);
// The file in effect at time t into the three node arrays: wind (m/s) and
// pressure as metres of water; no wind and the background pressure outside
// the span of the file times.
void nws16get(double t, hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN);
// Loads one point file and interpolates it to the NP nodes at (X, Y) (m),
// the points projected about (lon0, lat0) (radians); maxdist is the largest
// distance at which a point counts, or gfdl_derived_distance.
void get_gfdl(int NP, hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN,
              const hyloma::Array1<double>& X, const hyloma::Array1<double>& Y, const std::string& name, double lon0,
              double lat0, double maxdist);

// The start of the levels at first_time (seconds): the times of levels 1
// and 2, then gfdl_init, which fills both. The cold start calls it at
// STATIM 86400, the hot start at the time of level 1 (the start time for
// NWS 16, whose advances it then replays; the hot-start time for -16).
void gfdl_start_levels(double first_time);

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup gfdl_controls{"wind: GFDL point files", gfdl_windmultiplier,
                                          gfdl_max_extrap_dist};

}  // namespace wind
