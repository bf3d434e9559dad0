// The basin of the tidal run benchmarks: nx x ny nodes 100 m apart, open
// to the tide along x = 0, its bed rising from 20 m deep to 1 m above the
// datum at the far end, written as a mesh file; and its run control file:
// 10 s steps, M2 of 0.5 m at the mouth, wetting and drying, quadratic
// friction and advection, no output.
#pragma once

#include <filesystem>
#include <string>

#include "basin_files.hpp"

namespace bench {

inline void write_mesh(const std::filesystem::path& file, int nx, int ny) {
    const double length = 100.0 * (nx - 1);
    write_basin_mesh(file, nx, ny, 100.0, 100.0, [length](double x) { return 20.0 - 21.0 * x / length; });
}
// The run control file for steps steps; harmonic_rows are the harmonic
// analysis lines (none by default).
inline void write_control(const std::filesystem::path& file, int ny, int steps,
                          const std::string& harmonic_rows = "0\n0.0 0.0 0 0.0\n0 0 0 0\n") {
    BasinControl control;
    control.harmonic_rows = harmonic_rows;
    write_basin_control(file, ny, steps, control);
}

}  // namespace bench
