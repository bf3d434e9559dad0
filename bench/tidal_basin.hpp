// The basin of the tidal run benchmarks: nx x ny nodes 100 m apart, open
// to the tide along x = 0, its bed rising from 20 m deep to 1 m above the
// datum at the far end, written as a mesh file; and its run control file:
// 10 s steps, M2 of 0.5 m at the mouth, wetting and drying, quadratic
// friction and advection, no output.
#pragma once

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "basin_files.hpp"

namespace bench {

inline void write_mesh(const std::filesystem::path& file, int nx, int ny) {
    const double length = 100.0 * (nx - 1);
    write_basin_mesh(file, nx, ny, 100.0, 100.0, [length](double x) { return 20.0 - 21.0 * x / length; });
}
// The time step, and the interval of the wind snapshots of a run with
// wind.
inline constexpr double step_seconds = 10.0;
inline constexpr double wind_interval = 500.0;

// The run control file for steps steps; harmonic_rows are the harmonic
// analysis lines (none by default); nws 5 adds wind and pressure at every
// node from "fort.22", a snapshot every wind_interval seconds.
inline void write_control(const std::filesystem::path& file, int ny, int steps,
                          const std::string& harmonic_rows = "0\n0.0 0.0 0 0.0\n0 0 0 0\n", int nws = 0) {
    BasinControl control;
    control.harmonic_rows = harmonic_rows;
    control.dt = step_seconds;
    control.nws = nws;
    control.wind_interval = wind_interval;
    write_basin_control(file, ny, steps, control);
}

// Wind sets for a run of steps steps, wind_interval apart: a breeze of 5 to
// 15 m/s that turns from node to node and with time, over a pressure field.
inline void write_wind(const std::filesystem::path& file, long nodes, int steps) {
    std::ofstream out(file);
    const int sets = static_cast<int>((steps + 2) * step_seconds / wind_interval) + 3;
    char line[128];
    for (int s = 0; s < sets; ++s)
        for (long n = 1; n <= nodes; ++n) {
            const double speed = 5.0 + static_cast<double>((n * 7 + s * 3) % 11);
            const double angle = 0.001 * static_cast<double>(n % 6283) + 0.3 * s;
            std::snprintf(line, sizeof line, "%ld %.4f %.4f %.5f\n", n, speed * std::cos(angle),
                          speed * std::sin(angle), 10.2 + 0.0001 * static_cast<double>(n % 997));
            out << line;
        }
}

}  // namespace bench
