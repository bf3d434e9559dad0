// The symmetric Holland storm of module wind (NWS 8 and -8): a storm track
// read once from a best-track or forecast file and the vortex it gives at
// every node.
//
// The met drivers call hollandget with the arrays of met level 2: the cold
// start at STATIM 86400, the hot start at the hot-start time, the per-step
// forcing at the model time of every step. Track times count from the
// reference date of the run control file's met line (wind::windreftime of
// the reference year wind::irefyr), which is model time zero for this input.
#pragma once

#include <string>
#include <vector>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"

namespace wind {

// One kept line of the track file.
struct TrackRecord {
    long line = 0;       // line of the file
    double time = 0.0;   // seconds since the reference date
    std::string type;    // "BEST", "OFCL" or "CALM"
    int forecast_hour = 0;   // the forecast-hour field as read
    double increment = 0.0;  // seconds for OFCL and CALM, the forecast-hour field for BEST
    int year = 0, month = 0, day = 0, hour = 0;
    double lat = 0.0, lon = 0.0;  // degrees, north and east positive
    double cpress = 0.0;  // central pressure, Pa
    double spd = 0.0;     // maximum sustained wind, m/s
    double rrp = 0.0;     // radius of the last closed isobar, m
    double rmw = 0.0;     // radius of maximum winds, km
    double tvx = 0.0, tvy = 0.0;  // translation velocity, m/s
};

// The value of the storm parameters inside a calm interval.
inline constexpr double calm_value = -99999.0;

// The track, read on the first call; the later record i of the pair of
// records around the time of the last call (records i - 1 and i, from 1);
// and whether the first pair search is that of a continued run, which takes
// a time equal to a record's time as the end of the pair before it, where
// the continued run's steps had left it.
inline std::vector<TrackRecord> holland_track;
inline bool holland_first_call = true;
inline int holland_pair = 0;
inline bool holland_continued = false;
// The nodes' longitudes and latitudes in degrees, from the first call.
inline hyloma::Array1<double> holland_lon, holland_lat;

// The storm at every node at time t (s): surface wind (m/s) and pressure as
// metres of water into WVNX, WVNY, PRN.
void hollandget(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN, double t);
// The storm parameters at time t, interpolated between the pair of records
// around it: position (degrees), central pressure (Pa), maximum wind (m/s),
// radius of the last closed isobar (m), radius of maximum winds (km),
// translation (m/s); the six after the position are calm_value inside a calm
// interval. Reads the track on the first call.
void getHollandStormData(double& lat, double& lon, double& cpress, double& spd, double& rrp, double& rmw,
                         double& tvx, double& tvy, double t);
// The forcing of the hot-start step (wind/forcing.cpp): the storm at the
// hot-start time in level 2, and from it the ramped stress, pressure and
// output wind, as the steps before the restart had left them.
void hollandHotStart(hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2, hyloma::Array1<double>& PR2,
                     hyloma::Array1<double>& WVNXOUT, hyloma::Array1<double>& WVNYOUT, double time, double ramp);
// Reads "fort.22" of the global input directory into holland_track and gives
// each record its translation velocity.
void readHollandTrack();

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup holland_controls{"wind: symmetric Holland storm", holland_track, holland_first_call,
    holland_pair, holland_continued};

}  // namespace wind
