// The basin of the tidal run benchmarks: nx x ny nodes 100 m apart, open
// to the tide along x = 0, its bed rising from 20 m deep to 1 m above the
// datum at the far end, written as a mesh file; and its run control file:
// 10 s steps, M2 of 0.5 m at the mouth, wetting and drying, quadratic
// friction and advection, no output.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

inline int node(int i, int j, int ny) { return i * ny + j + 1; }

inline void write_mesh(const std::filesystem::path& file, int nx, int ny) {
    std::ofstream out(file);
    const double dx = 100.0;
    const double length = dx * (nx - 1);
    out << "benchmark basin\n" << 2L * (nx - 1) * (ny - 1) << " " << static_cast<long>(nx) * ny << "\n";
    char line[128];
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            const double x = dx * i, y = dx * j;
            const double depth = 20.0 - 21.0 * x / length;
            std::snprintf(line, sizeof line, "%d %.3f %.3f %.6f\n", node(i, j, ny), x, y, depth);
            out << line;
        }
    long e = 0;
    for (int i = 0; i + 1 < nx; ++i)
        for (int j = 0; j + 1 < ny; ++j) {
            const int p = node(i, j, ny), q = node(i + 1, j, ny), r = node(i + 1, j + 1, ny), s = node(i, j + 1, ny);
            const int t[2][3] = {{p, q, (i + j) % 2 == 0 ? r : s}, {(i + j) % 2 == 0 ? p : q, r, s}};
            for (const auto& k : t) out << ++e << " 3 " << k[0] << " " << k[1] << " " << k[2] << "\n";
        }
    // The mouth walked with the water on its left, then the land round the
    // rest.
    out << "1\n" << ny << "\n" << ny << "\n";
    for (int j = ny - 1; j >= 0; --j) out << node(0, j, ny) << "\n";
    const long land = nx + (ny - 1) + (nx - 1);
    out << "1\n" << land << "\n" << land << " 0\n";
    for (int i = 0; i < nx; ++i) out << node(i, 0, ny) << "\n";
    for (int j = 1; j < ny; ++j) out << node(nx - 1, j, ny) << "\n";
    for (int i = nx - 2; i >= 0; --i) out << node(i, ny - 1, ny) << "\n";
}
// The run control file for steps steps; harmonic_rows are the harmonic
// analysis lines (none by default).
inline void write_control(const std::filesystem::path& file, int ny, int steps,
                          const std::string& harmonic_rows = "0\n0.0 0.0 0 0.0\n0 0 0 0\n") {
    std::ofstream out(file);
    const double dt = 10.0;
    out << "Benchmark tidal run\nbench\n1\n1\n0\n0\n1\n0\n1\n2\n1\n1\n0\n0\n0\n0\n1\n9.81\n0.005\n"
        << dt << "\n0.0\n0.0\n"
        << (steps + 2) * dt / 86400.0 << "\n0.05\n0.35 0.30 0.35\n0.1 0 0 0.01\n-70.0 42.0\n0.0025\n5.0\n0.0001\n"
        << "0\n1\nM2\n0.000140518902509 1.0 0.0\nM2\n";
    for (int j = 0; j < ny; ++j) out << "0.5 0.0\n";
    out << "110.0\n0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0 0.0 0.0 0\n"
        << harmonic_rows << "0 0\n1 0 1.0e-8 100\n";
}

}  // namespace bench
