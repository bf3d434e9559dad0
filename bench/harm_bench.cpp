// Benchmark of the harmonic analysis accumulation in a tidal run: the basin
// of tidal_run_bench (by default 500 x 200, 100 000 nodes, 100 m apart,
// open to the M2 tide along x = 0, wetting and drying, quadratic friction,
// advection), with the analysis of four constituents (M2, S2, K1, O1) of
// the elevation and of both velocity components at every node, a sample
// every step, and the mean and variance sums at every step. After the
// start-up and one step, rounds of steps are timed alternately with the
// analysis switched on and off; the fastest round of each is reported, in
// microseconds per node per step, with the cost of the accumulation alone
// (updateHarmonicAnalysis timed by itself on the final state), the time of
// the solve at the end, and the allocations of the loop (operator new is
// counted).
//
// Usage: harm_bench [nx] [ny] [steps per round] [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/allocation_count.hpp"
#include "bench_support.hpp"
#include "tidal_basin.hpp"
#include "global/global.hpp"
#include "harm/harm.hpp"
#include "hyloma/hyloma.hpp"
#include "runtime/stop.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "timestep/timestep.hpp"
#include "write_output/write_output.hpp"

namespace {

// Four constituents at every node, elevation and velocity, a sample every
// step over the whole run, means and variances over all of it.
std::string harmonic_rows(int steps) {
    const double days = (steps + 2) * 10.0 / 86400.0;
    return "4\nM2\n0.000140518902509 1.0 0.0\nS2\n0.000145444104333 1.0 0.0\nK1\n0.000072921158358 1.0 0.0\n"
           "O1\n0.000067597744151 1.0 0.0\n0.0 " +
           std::to_string(days) + " 1 1.0\n0 0 1 1\n";
}

}  // namespace

int main(int argc, char** argv) {
    const int nx = argc > 1 ? std::atoi(argv[1]) : 500;
    const int ny = argc > 2 ? std::atoi(argv[2]) : 200;
    const int per_round = argc > 3 ? std::atoi(argv[3]) : 10;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
    if (nx < 2 || ny < 2 || per_round < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: harm_bench [nx] [ny] [steps per round] [rounds]\n");
        return 1;
    }
    const int steps = 1 + 2 * per_round * rounds;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "harm_bench";
    std::filesystem::create_directories(dir);
    bench::write_mesh(dir / "fort.14", nx, ny);
    bench::write_control(dir / "fort.15", ny, steps, harmonic_rows(steps));
    std::filesystem::current_path(dir);

    double with = 1e300, without = 1e300, update = 1e300, solve = 0.0;
    long loop_allocations = 0;
    try {
        hyloma_mod::HYLOMA_Init();
        if (harm::iharind != 1 || harm::MM != 8) {
            std::fprintf(stderr, "the harmonic analysis is not on as intended\n");
            return 1;
        }
        hyloma_mod::HYLOMA_Run(1);
        const long before = allocation_count::allocations;
        global::itime = 2;
        for (int round = 0; round < 2 * rounds; ++round) {
            // Alternate rounds with and without the analysis, so that a
            // busy spell of the machine falls on both alike.
            const bool on = round % 2 == 0;
            harm::iharind = on ? 1 : 0;
            const auto start = std::chrono::steady_clock::now();
            for (int k = 0; k < per_round; ++k, ++global::itime) {
                timestep(global::itime);
                write_output::writeOutput2D(global::itime, global::TimeLoc);
            }
            const double t = bench::seconds_since(start) / per_round;
            (on ? with : without) = std::min(on ? with : without, t);
        }
        harm::iharind = 1;
        loop_allocations = allocation_count::allocations - before;
        // The accumulation alone, on the state the loop left.
        for (int k = 0; k < 5 * rounds; ++k) {
            const auto start = std::chrono::steady_clock::now();
            harm::updateHarmonicAnalysis(global::itime - 1, global::TimeH);
            update = std::min(update, bench::seconds_since(start));
        }
        // The solve at the end of the run: one factorisation, every node's
        // elevation and velocity fits and the resynthesis check. A few
        // minutes of samples cannot separate the constituents, so the
        // normal matrix first gains hourly samples over 30 days (the
        // timing does not depend on the values).
        for (int h = 1; h <= 720; ++h) harm::LSQUPDLHS(3600.0 * h, global::itime);
        const auto start = std::chrono::steady_clock::now();
        harm::solveHarmonicAnalysis(global::itime);
        solve = bench::seconds_since(start);
        if (!harm::solution_ready) {
            std::fprintf(stderr, "the solve did not give results; see %s\n", (dir / "fort.16").c_str());
            return 1;
        }
    } catch (const hyloma::ProgramStop& stop) {
        std::fprintf(stderr, "the run stopped with status %d; see %s\n", stop.status, (dir / "fort.16").c_str());
        return 1;
    }
    io::units::close_all();
    const double np = mesh::NP;
    std::printf("mesh: %d nodes, %d elements; %d rounds of %d steps each way; 4 constituents, elevation and "
                "velocity at every node, a sample every step, means and variances\n",
                mesh::NP, mesh::NE, rounds, per_round);
    std::printf("time step without the analysis: %.4f us per node per step (fastest round)\n", 1e6 * without / np);
    std::printf("time step with the analysis:    %.4f us per node per step (fastest round)\n", 1e6 * with / np);
    std::printf("added by the analysis:          %.1f %%\n", 100.0 * (with - without) / without);
    std::printf("accumulation alone:             %.4f us per node per step (%.1f %% of the step without)\n",
                1e6 * update / np, 100.0 * update / without);
    std::printf("solve at the end of the run:    %.3f s (%.3f us per node)\n", solve, 1e6 * solve / np);
    std::printf("allocations in the time-step loop: %ld\n", loop_allocations);
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return loop_allocations == 0 ? 0 : 1;
}
