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
#include "tidal_basin.hpp"
#include "global/global.hpp"
#include "hyloma/hyloma.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "momentum/momentum.hpp"
#include "sizes/sizes.hpp"
#include "runtime/stop.hpp"
#include "timestep/timestep.hpp"
#include "wetdry/wetdry.hpp"
#include "wind/wind.hpp"
#include "write_output/write_output.hpp"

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
    bench::write_mesh(dir / "fort.14", nx, ny);
    bench::write_control(dir / "fort.15", ny, steps, "0\n0.0 0.0 0 0.0\n0 0 0 0\n", nws);
    if (nws != 0) bench::write_wind(dir / "fort.22", static_cast<long>(nx) * ny, steps);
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
