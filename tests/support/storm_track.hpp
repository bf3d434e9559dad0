// Lines of a storm track file "fort.22" for the symmetric Holland storm, in
// the fixed columns of the hindcast/forecast format.
#pragma once

#include <cstdio>
#include <string>

namespace testing_support {

struct TrackLine {
    std::string type = "BEST";
    std::string date;  // YYYYMMDDHH
    int hour = 0;      // forecast hour
    int lat = 0;       // tenths of a degree
    char ns = 'N';
    int lon = 0;  // tenths of a degree
    char ew = 'W';
    int vmax = 0;  // knots
    int pc = 0;    // mb
    int rrp = 0;   // nm
    int rmw = 0;   // nm
};

inline std::string track_line(const TrackLine& t) {
    char head[64], tail[16];
    std::snprintf(head, sizeof head, "AL, 09, %10s,   , %-4s, %3d,%4d%c, %4d%c, %3d, %4d", t.date.c_str(),
                  t.type.c_str(), t.hour, t.lat, t.ns, t.lon, t.ew, t.vmax, t.pc);
    // Columns 58 to 104: storm class, isotach and quadrant radii, unused.
    std::string line = std::string(head) + ", HU,  64, NEQ,   40,   40,   30,   30, 1012,  ";
    line.resize(104, ' ');
    std::snprintf(tail, sizeof tail, "%3d, %3d", t.rrp, t.rmw);
    return line + tail + ",   0,   0,    ,   0,    ,   0,   0,   STORM\n";
}

}  // namespace testing_support
