// Lines of a storm track file "fort.22": for the symmetric Holland storm in
// the fixed columns of the hindcast/forecast format, and for the asymmetric
// vortex models in the fixed columns of their pre-processed track.
#pragma once

#include <array>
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

// One line of the asymmetric vortex models' track: one isotach of one cycle.
struct CycleLine {
    int cycle = 1;     // cycle number
    int hour = 0;      // forecast increment
    std::string type = "BEST";
    int lat = 250;     // tenths of a degree
    char ns = 'N';
    int lon = 800;     // tenths of a degree
    char ew = 'W';
    int vmax = 100;    // kt
    int pc = 950;      // mb
    int pn = 1010;     // mb
    int dir = 0;       // degrees clockwise from north
    int speed = 0;     // kt
    std::array<int, 4> flags{1, 1, 1, 1};
    std::array<double, 4> rmax{20.0, 20.0, 20.0, 20.0};  // nm
    // Generalized layout: B and the boundary-layer Vmax (kt) per quadrant,
    // and the isotach radii (nm).
    std::array<double, 8> gahm{1.2, 1.2, 1.2, 1.2, 80.0, 80.0, 80.0, 80.0};
    std::array<int, 4> ir{40, 40, 40, 40};
};

// The line in the columns of the asymmetric layout (generalized = false) or
// the generalized layout; unused columns hold plausible values.
inline std::string cycle_line(const CycleLine& c, bool generalized = false) {
    std::string line(generalized ? 308 : 229, ' ');
    auto put = [&line](int first, const std::string& text) { line.replace(first - 1, text.size(), text); };
    auto num = [](const char* f, auto v) {
        char b[32];
        std::snprintf(b, sizeof b, f, v);
        return std::string(b);
    };
    put(1, "AL, 09, 2005082800,   ,");
    put(25, c.type);
    put(31, num("%3d", c.hour));
    put(36, num("%3d", c.lat) + c.ns);
    put(42, num("%4d", c.lon) + c.ew);
    put(49, num("%3d", c.vmax));
    put(54, num("%4d", c.pc));
    put(64, num("%3d", 64));
    for (int k = 0; k < 4; ++k) put(74 + 6 * k, num("%4d", c.ir[static_cast<std::size_t>(k)]));
    put(98, num("%4d", c.pn));
    put(110, num("%3d", 20));
    put(140, num("%3d", c.dir));
    put(145, num("%3d", c.speed));
    put(150, "     STORM");
    put(162, num("%4d", c.cycle));
    put(168, num("%4d", 1));
    for (int k = 0; k < 4; ++k) put(174 + 3 * k, num("%1d", c.flags[static_cast<std::size_t>(k)]));
    for (int k = 0; k < 4; ++k) put(188 + 8 * k, num("%6.1f", c.rmax[static_cast<std::size_t>(k)]));
    if (!generalized) {
        put(222, num("%8.4f", 1.2));
    } else {
        put(221, num("%8.4f", 1.2));
        for (int k = 0; k < 8; ++k) put(231 + 10 * k, num("%8.4f", c.gahm[static_cast<std::size_t>(k)]));
    }
    return line + "\n";
}

}  // namespace testing_support
