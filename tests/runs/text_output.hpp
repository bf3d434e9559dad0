// Reading the text output files of whole runs: their lines, and the values
// of one point in the last data set.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace text_output {

// The lines of a file.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The numbers of the line of the last data set of a text output file that
// belongs to point n: each data set is a heading line and one line per
// point, np points, the point number first.
inline std::vector<double> last_data_set_line(const std::string& text, int np, int n) {
    const std::vector<std::string> lines = lines_of(text);
    if (lines.size() < static_cast<std::size_t>(np) + 3) return {};
    std::istringstream in(lines[lines.size() - static_cast<std::size_t>(np) + static_cast<std::size_t>(n) - 1]);
    int point = 0;
    in >> point;
    if (point != n) return {};
    std::vector<double> values;
    for (double v; in >> v;) values.push_back(v);
    return values;
}

}  // namespace text_output
