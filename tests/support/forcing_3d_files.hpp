// The texts of 3D forcing files for tests, each value of set s given by a
// function of the set and the position, written with 17 significant digits
// so that it reads back exactly.
#pragma once

#include <cstdio>
#include <functional>
#include <span>
#include <string>

namespace testing_support {

inline std::string exact_text(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// "fort.35": per set a title line, then a line of node number and value for
// each elevation-boundary node j (1-based position in nodes).
inline std::string lnm_file_text(int sets, std::span<const int> nodes, const std::function<double(int, int)>& value) {
    std::string text;
    for (int s = 1; s <= sets; ++s) {
        text += "level of no motion, set " + std::to_string(s) + "\n";
        for (std::size_t j = 1; j <= nodes.size(); ++j)
            text += std::to_string(nodes[j - 1]) + " " + exact_text(value(s, static_cast<int>(j))) + "\n";
    }
    return text;
}

// "fort.38" of BCFLAG_TEMP 1: per set a line of node number and flux for
// each of the np nodes.
inline std::string flux_file_text(int sets, int np, const std::function<double(int, int)>& value) {
    std::string text;
    for (int s = 1; s <= sets; ++s)
        for (int i = 1; i <= np; ++i) text += std::to_string(i) + " " + exact_text(value(s, i)) + "\n";
    return text;
}

}  // namespace testing_support
