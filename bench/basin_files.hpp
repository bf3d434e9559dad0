// The run directory of a rectangular tidal basin for the whole-run
// benchmarks: nx x ny nodes on a grid of spacing dx x dy metres (Cartesian
// coordinates), each cell cut into two triangles whose diagonals alternate,
// open to a tide along x = 0 and closed by land round the rest. The depth
// at each node comes from a function of x (depth(x) in metres).
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "global/global.hpp"
#include "hyloma/hyloma.hpp"
#include "timestep/timestep.hpp"
#include "write_output/write_output.hpp"

namespace bench {

inline int basin_node(int i, int j, int ny) { return i * ny + j + 1; }

// "fort.14": the nodes, the elements, the mouth walked with the water on its
// left, then the land round the rest as one boundary.
template <class Depth>
void write_basin_mesh(const std::filesystem::path& file, int nx, int ny, double dx, double dy, Depth depth) {
    std::ofstream out(file);
    out << "benchmark basin\n" << 2L * (nx - 1) * (ny - 1) << " " << static_cast<long>(nx) * ny << "\n";
    char line[128];
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            const double x = dx * i, y = dy * j;
            std::snprintf(line, sizeof line, "%d %.3f %.3f %.6f\n", basin_node(i, j, ny), x, y, depth(x));
            out << line;
        }
    long e = 0;
    for (int i = 0; i + 1 < nx; ++i)
        for (int j = 0; j + 1 < ny; ++j) {
            const int p = basin_node(i, j, ny), q = basin_node(i + 1, j, ny), r = basin_node(i + 1, j + 1, ny),
                      s = basin_node(i, j + 1, ny);
            const int t[2][3] = {{p, q, (i + j) % 2 == 0 ? r : s}, {(i + j) % 2 == 0 ? p : q, r, s}};
            for (const auto& k : t) out << ++e << " 3 " << k[0] << " " << k[1] << " " << k[2] << "\n";
        }
    out << "1\n" << ny << "\n" << ny << "\n";
    for (int j = ny - 1; j >= 0; --j) out << basin_node(0, j, ny) << "\n";
    const long land = nx + (ny - 1) + (nx - 1);
    out << "1\n" << land << "\n" << land << " 0\n";
    for (int i = 0; i < nx; ++i) out << basin_node(i, 0, ny) << "\n";
    for (int j = 1; j < ny; ++j) out << basin_node(nx - 1, j, ny) << "\n";
    for (int i = nx - 2; i >= 0; --i) out << basin_node(i, ny - 1, ny) << "\n";
}

// What the control file of a basin run sets: the model type, the friction
// law and its coefficient, the wetting and drying switch, the time step,
// the ramp and the M2 amplitude at the mouth; no output, the iterative
// solver with the given tolerance and iteration limit.
struct BasinControl {
    int im = 0;          // model type: 0 consistent, 111112 lumped mass matrix
    int nolibf = 1;      // 0 linear, 1 quadratic friction
    int nolifa = 2;      // 2: finite amplitude with wetting and drying
    double friction = 0.0025;
    double dt = 10.0;
    double dramp = 0.05;  // days
    double amplitude = 0.5;
    double convcr = 1.0e-8;
    int itmax = 100;
    double tau0 = 0.005;  // the weighting factor of the wave continuity equation
    int advection = 1;    // 1: advection in the continuity and momentum, 0 none
    // The harmonic analysis lines (none by default).
    std::string harmonic_rows = "0\n0.0 0.0 0 0.0\n0 0 0 0\n";
    // NWS 5 adds wind and pressure at every node from "fort.22", a snapshot
    // every wind_interval seconds.
    int nws = 0;
    double wind_interval = 500.0;
};

// "fort.15" for ny open-boundary nodes and steps steps (two more are left in
// the run so the benchmark can take its first step apart).
inline void write_basin_control(const std::filesystem::path& file, int ny, int steps, const BasinControl& c) {
    std::ofstream out(file);
    out << "Benchmark tidal run\nbench\n1\n1\n0\n0\n1\n"
        << c.im << "\n"
        << c.nolibf << "\n"
        << c.nolifa << "\n" << c.advection << "\n" << c.advection << "\n0\n0\n0\n"
        << c.nws << "\n1\n9.81\n" << c.tau0 << "\n"
        << c.dt << "\n0.0\n0.0\n";
    if (c.nws != 0) out << c.wind_interval << "\n";
    out << (steps + 2) * c.dt / 86400.0 << "\n"
        << c.dramp << "\n0.35 0.30 0.35\n0.1 0 0 0.01\n-70.0 42.0\n"
        << c.friction << "\n5.0\n0.0001\n"
        << "0\n1\nM2\n0.000140518902509 1.0 0.0\nM2\n";
    for (int j = 0; j < ny; ++j) out << c.amplitude << " 0.0\n";
    out << "110.0\n0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0\n";
    // The meteorological stations and their output, off.
    if (c.nws != 0) out << "0 0.0 0.0 0\n0\n";
    out << "0 0.0 0.0 0\n0 0.0 0.0 0\n";
    if (c.nws != 0) out << "0 0.0 0.0 0\n";
    out << c.harmonic_rows << "0 0\n1 0 " << c.convcr << " " << c.itmax << "\n";
}

// The control of the speed figures' tidal basin: linear friction (0.0002
// /s, and tau0 of the same size), finite amplitude without wetting and
// drying, no advection, time step dt, model type im.
inline BasinControl speed_basin_control(double dt, int im) {
    BasinControl control;
    control.im = im;
    control.nolibf = 0;
    control.friction = 0.0002;
    control.nolifa = 1;
    control.dt = dt;
    control.dramp = 0.02;
    control.tau0 = 0.0002;
    control.advection = 0;
    return control;
}
// The run directory of the speed figures' tidal basin: 100 km by 50 km,
// 10 m deep, nx x ny nodes, the control above, steps steps.
inline void write_speed_basin(const std::filesystem::path& dir, int nx, int ny, double dt, int im, int steps) {
    write_basin_mesh(dir / "fort.14", nx, ny, 100000.0 / (nx - 1), 50000.0 / (ny - 1), [](double) { return 10.0; });
    write_basin_control(dir / "fort.15", ny, steps, speed_basin_control(dt, im));
}

// Starts the run of the current directory and takes its first `warm` steps,
// so that what is timed next runs in a warm state.
inline void start_and_warm_up(int warm) {
    hyloma_mod::HYLOMA_Init();
    hyloma_mod::HYLOMA_Run(1);
    for (global::itime = 2; global::itime <= warm; ++global::itime) {
        timestep(global::itime);
        write_output::writeOutput2D(global::itime, global::TimeLoc);
    }
}

}  // namespace bench
