// The text of gridded snapshot files for the tests of the gridded readers:
// a header line with the start and end dates in columns 56-65 and 71-80,
// then per snapshot its grid line and its values in fields of ten, eight to
// a line, row by row from the south.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

struct GridSnapshot {
    int rows = 0, columns = 0;
    double dlon = 1.0, dlat = 1.0, south = 0.0, west = 0.0;  // degrees
    long long date = 0;
    int minute = 0;
    std::vector<double> values;  // row by row from the south, each from the west
};

inline std::string grid_file(long long start, long long end, const std::vector<GridSnapshot>& snaps) {
    char line[128];
    std::snprintf(line, sizeof line, "%-55s%10lld     %10lld\n", "Gridded test file", start, end);
    std::string text = line;
    for (const GridSnapshot& s : snaps) {
        std::snprintf(line, sizeof line, "iLat=%4diLong=%4dDX=%6.4fDY=%6.4fSWLat=%8.5fSWLon=%8.4fDT=%10lld%02d\n",
                      s.rows, s.columns, s.dlon, s.dlat, s.south, s.west, s.date, s.minute);
        text += line;
        int on_line = 0;
        for (double v : s.values) {
            std::snprintf(line, sizeof line, "%10.4f", v);
            text += line;
            if (++on_line == 8) {
                text += "\n";
                on_line = 0;
            }
        }
        if (on_line != 0) text += "\n";
    }
    return text;
}

}  // namespace testing_support
