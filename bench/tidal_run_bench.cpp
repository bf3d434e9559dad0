// Benchmark of a whole tidal run: writes a run directory with a basin of
// nx x ny nodes (by default 500 x 200, 100 000 nodes) 100 m apart, open to
// the M2 tide along x = 0, its bed rising from 20 m deep to 1 m above the
// datum at the far end, with wetting and drying, quadratic friction and
// advection; runs the program's start-up, then times the time-step loop
// (continuity, wetting and drying, momentum, the step report) over a number
// of steps, and after it the momentum equations and wetting and drying
// alone. Reports microseconds per node per time step, and the number of
// allocations the loop made (operator new is counted).
//
// With nws 5 the run is also driven by wind and pressure at every node from
// "fort.22", a snapshot every 500 s (two read inside the timed loop of 100
// steps), and the meteorological forcing of one step is timed alone too;
// the whole step of the two runs gives the cost of the forcing.
//
// Usage: tidal_run_bench [nx] [ny] [steps] [nws: 0 or 5]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "bench/allocation_count.hpp"
#include "bench_support.hpp"
#include "global/global.hpp"
#include "hyloma/hyloma.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "momentum/momentum.hpp"
#include "sizes/sizes.hpp"
#include "hyloma/stop.hpp"
#include "timestep/timestep.hpp"
#include "wetdry/wetdry.hpp"
#include "wind/wind.hpp"
#include "write_output/write_output.hpp"

namespace {

int node(int i, int j, int ny) { return i * ny + j + 1; }

void write_mesh(const std::filesystem::path& file, int nx, int ny) {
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

constexpr double dt = 10.0;
constexpr double wind_interval = 500.0;

void write_control(const std::filesystem::path& file, int ny, int steps, int nws) {
    std::ofstream out(file);
    out << "Benchmark tidal run\nbench\n1\n1\n0\n0\n1\n0\n1\n2\n1\n1\n0\n0\n0\n" << nws << "\n1\n9.81\n0.005\n"
        << dt << "\n0.0\n0.0\n";
    if (nws != 0) out << wind_interval << "\n";
    out << (steps + 2) * dt / 86400.0 << "\n0.05\n0.35 0.30 0.35\n0.1 0 0 0.01\n-70.0 42.0\n0.0025\n5.0\n0.0001\n"
        << "0\n1\nM2\n0.000140518902509 1.0 0.0\nM2\n";
    for (int j = 0; j < ny; ++j) out << "0.5 0.0\n";
    out << "110.0\n0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0\n";
    // The meteorological stations and their output, off.
    if (nws != 0) out << "0 0.0 0.0 0\n0\n";
    out << "0 0.0 0.0 0\n0 0.0 0.0 0\n";
    if (nws != 0) out << "0 0.0 0.0 0\n";
    out << "0\n0.0 0.0 0 0.0\n0 0 0 0\n0 0\n1 0 1.0e-8 100\n";
}

// Wind sets for the whole run, wind_interval apart: a breeze of 5 to 15 m/s
// that turns from node to node and with time, over a pressure field.
void write_wind(const std::filesystem::path& file, long nodes, int steps) {
    std::ofstream out(file);
    const int sets = static_cast<int>((steps + 2) * dt / wind_interval) + 3;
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

}  // namespace

int main(int argc, char** argv) {
    const int nx = argc > 1 ? std::atoi(argv[1]) : 500;
    const int ny = argc > 2 ? std::atoi(argv[2]) : 200;
    const int steps = argc > 3 ? std::atoi(argv[3]) : 100;
    const int nws = argc > 4 ? std::atoi(argv[4]) : 0;
    if (nx < 2 || ny < 2 || steps < 2 || (nws != 0 && nws != 5)) {
        std::fprintf(stderr, "usage: tidal_run_bench [nx] [ny] [steps] [nws: 0 or 5]\n");
        return 1;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tidal_run_bench";
    std::filesystem::create_directories(dir);
    write_mesh(dir / "fort.14", nx, ny);
    write_control(dir / "fort.15", ny, steps, nws);
    if (nws != 0) write_wind(dir / "fort.22", static_cast<long>(nx) * ny, steps);
    std::filesystem::current_path(dir);

    double loop = 0.0, momentum_time = 0.0, wetdry_time = 0.0, met_time = 0.0;
    long loop_allocations = 0;
    int wet = 0;
    try {
        hyloma_mod::HYLOMA_Init();
        // The first step sets up what the loop keeps; the others are timed.
        hyloma_mod::HYLOMA_Run(1);
        const long before = allocation_count::allocations;
        const auto start = std::chrono::steady_clock::now();
        for (global::itime = 2; global::itime <= steps; ++global::itime) {
            timestep(global::itime);
            write_output::writeOutput2D(global::itime, global::TimeLoc);
        }
        loop = bench::seconds_since(start) / (steps - 1);
        loop_allocations = allocation_count::allocations - before;
        for (int n = 1; n <= mesh::NP; ++n) wet += global::nodecode(n);

        // The momentum equations and wetting and drying alone, on the state
        // the loop left.
        const int repeats = 10;
        auto t = std::chrono::steady_clock::now();
        for (int k = 0; k < repeats; ++k) momentum::solvemomentumeq();
        momentum_time = bench::seconds_since(t) / repeats;
        t = std::chrono::steady_clock::now();
        for (int k = 0; k < repeats; ++k) wetdry::computewettinganddrying(steps);
        wetdry_time = bench::seconds_since(t) / repeats;
        // The meteorological forcing of the last step again, without a read.
        t = std::chrono::steady_clock::now();
        for (int k = 0; k < repeats; ++k) {
            wind::getMeteorologicalForcing(global::NWS, global::wsx2, global::wsy2, global::pr2, global::wvnxout,
                                           global::wvnyout, global::TimeLoc);
        }
        met_time = bench::seconds_since(t) / repeats;
    } catch (const hyloma::ProgramStop& stop) {
        std::fprintf(stderr, "the run stopped with status %d; see %s\n", stop.status, (dir / "fort.16").c_str());
        return 1;
    }
    io::units::close_all();
    const double np = mesh::NP;
    std::printf("mesh: %d nodes, %d elements; %d timed steps of 10 s; %d nodes wet at the end\n", mesh::NP,
                 mesh::NE, steps - 1, wet);
    std::printf("time step: %.3f us per node per step (whole step)\n", 1e6 * loop / np);
    std::printf("momentum:  %.3f us per node per step\n", 1e6 * momentum_time / np);
    std::printf("wet/dry:   %.3f us per node per step\n", 1e6 * wetdry_time / np);
    if (nws != 0) std::printf("met forcing: %.3f us per node per step (NWS %d)\n", 1e6 * met_time / np, nws);
    std::printf("allocations in the time-step loop: %ld\n", loop_allocations);
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return loop_allocations == 0 ? 0 : 1;
}
