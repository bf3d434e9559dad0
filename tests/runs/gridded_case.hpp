// A gridded pressure and wind file pair in the Oceanweather WIN/PRE layout
// (the files "fort.221" and "fort.222"): snapshots from 2005-08-28 00:00
// on a regular grid, the fields given as functions of the snapshot,
// the longitude and the latitude.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

namespace gridded_case {

struct Grid {
    int rows = 3, columns = 9;
    double dx = 0.25, dy = 0.2;       // degrees
    double swlat = -0.1, swlon = -0.5;  // the south-west corner, degrees
    int snapshots = 25;
    int hours_apart = 1;  // within the day of 2005-08-28
};

// A field at snapshot k (from 0) and a longitude and latitude (degrees).
using Field = std::function<double(int k, double lon, double lat)>;

// The pressure (mb) file and the wind (u, v in m/s) file of the fields.
inline std::pair<std::string, std::string> gridded_files(const Grid& g, const Field& p, const Field& u,
                                                         const Field& v) {
    char line[96];
    std::snprintf(line, sizeof line, "%-55s%10lld     %10lld\n", "Oceanweather WIN/PRE Format", 2005082800LL,
                  2005083100LL);
    std::string pressure = line, wind = line;
    for (int k = 0; k < g.snapshots; ++k) {
        std::snprintf(line, sizeof line, "iLat=%4diLong=%4dDX=%6.4fDY=%6.4fSWLat=%8.5fSWLon=%8.4fDT=%10lld%02d\n",
                      g.rows, g.columns, g.dx, g.dy, g.swlat, g.swlon, 2005082800LL + g.hours_apart * k, 0);
        pressure += line;
        wind += line;
        // Eight values a line, rows from the south, columns from the west.
        std::string pb, ub, vb;
        for (int j = 0; j < g.rows; ++j)
            for (int i = 0; i < g.columns; ++i) {
                const double lon = g.swlon + g.dx * i, lat = g.swlat + g.dy * j;
                std::snprintf(line, sizeof line, "%10.4f", p(k, lon, lat));
                pb += line;
                std::snprintf(line, sizeof line, "%10.4f", u(k, lon, lat));
                ub += line;
                std::snprintf(line, sizeof line, "%10.4f", v(k, lon, lat));
                vb += line;
                if ((j * g.columns + i) % 8 == 7) {
                    pb += "\n";
                    ub += "\n";
                    vb += "\n";
                }
            }
        // Each block ends its last line.
        const std::string end = (g.rows * g.columns) % 8 == 0 ? "" : "\n";
        pressure += pb + end;
        wind += ub + end + vb + end;
    }
    return {pressure, wind};
}

}  // namespace gridded_case
