// Benchmark of the 2D step on the tidal basin of the speed figures: 100 km
// by 50 km, 10 m deep, 448 x 224 nodes (100 352) about 224 m apart, open to
// a 0.5 m M2 tide along x = 0, with linear friction (0.0002 /s, and tau0
// of the same size), finite amplitude and the Kolar-Gray lateral stress, no
// advection and no wetting and drying: a tidal run whose elevation and speed
// stay bounded (about 0.5 m and 1.4 m/s over 2 000 steps of 30 s). Runs the
// program's start-up and the first steps, then times the time-step loop
// (continuity, momentum, the step report) step by step. Prints the
// microseconds per node per step (the mean and the fastest step), the mean
// solver iterations, the core seconds per simulated day, the same figures in
// processor time of the thread, the largest elevation and speed over the
// timed steps, checksums of the last state (the same in every build that
// keeps the arithmetic), and the time of each pass of a step on its own.
//
// Usage: basin_step_bench [consistent|lumped] [DTDP s] [steps] [nx ny]
// (defaults: consistent, 30 s, 100 timed steps after 10 untimed ones,
// 448 x 224). The lumped form is stable here at 15 s (0.51 m, 2.3 m/s over
// 2 000 steps), not at 30 s.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "basin_files.hpp"
#include "bench/allocation_count.hpp"
#include "bench_support.hpp"
#include "global/global.hpp"
#include "gwce/gwce.hpp"
#include "hyloma/hyloma.hpp"
#include "runtime/stop.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "momentum/momentum.hpp"
#include "timestep/timestep.hpp"
#include "write_output/write_output.hpp"

namespace {

// The processor time of this thread (s): on a shared machine it leaves out
// the time the thread waited for its core.
double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The passes of a step timed one by one on the last state, each repeated
// on the same input and the fastest taken (s of processor time): the
// continuity element load, the continuity solve with the new elevation
// (from the load and the first guess of the last step), and the momentum
// equations (element loads, node systems and solve). They run after the
// checksums, so they leave the reported state alone.
struct Passes {
    static constexpr int repeats = 10;
    double load = 1e300, solve = 1e300, momentum = 1e300;
    int iterations = 0;
};

Passes time_passes(const std::vector<double>& guess) {
    Passes p;
    const auto fastest = [](double& best, auto&& pass) {
        const double start = thread_seconds();
        pass();
        best = std::min(best, thread_seconds() - start);
    };
    const std::vector<double> rhs(global::gwce_lv.data(), global::gwce_lv.data() + mesh::NP);
    for (int r = 0; r < Passes::repeats; ++r) {
        fastest(p.load, [] { gwce::assemble_load(); });
        std::copy(rhs.begin(), rhs.end(), global::gwce_lv.data());
        std::copy(guess.begin(), guess.end(), global::etas.data());
        fastest(p.solve, [] { gwce::solve_and_update(global::itime); });
        p.iterations = gwce::numitr;
        fastest(p.momentum, [] { momentum::solvemomentumeq(); });
    }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    const bool lumped = argc > 1 && std::strcmp(argv[1], "lumped") == 0;
    if (argc > 1 && !lumped && std::strcmp(argv[1], "consistent") != 0) {
        std::fprintf(stderr, "usage: basin_step_bench [consistent|lumped] [DTDP s] [steps] [nx ny]\n");
        return 1;
    }
    const double dt = argc > 2 ? std::atof(argv[2]) : 30.0;
    const int timed = argc > 3 ? std::atoi(argv[3]) : 100;
    const int nx = argc > 5 ? std::atoi(argv[4]) : 448;
    const int ny = argc > 5 ? std::atoi(argv[5]) : 224;
    const int warm = 10;
    if (!(dt > 0.0) || timed < 1 || nx < 2 || ny < 2) {
        std::fprintf(stderr, "usage: basin_step_bench [consistent|lumped] [DTDP s] [steps] [nx ny]\n");
        return 1;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("basin_step_bench_" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(dir);
    const int steps = warm + timed;
    bench::write_speed_basin(dir, nx, ny, dt, lumped ? 111112 : 0, steps);
    std::filesystem::current_path(dir);

    double total = 0.0, fastest = 1e300, cpu_total = 0.0, cpu_fastest = 1e300;
    long iterations = 0, loop_allocations = 0;
    double checksum[3] = {0.0, 0.0, 0.0};
    double eta_max = 0.0, speed_max = 0.0;  // over the timed steps
    Passes passes;
    std::vector<double> last_guess;  // the solver's first guess of the last step
    try {
        bench::start_and_warm_up(warm);
        last_guess.reserve(static_cast<std::size_t>(mesh::NP));
        const long before = allocation_count::allocations;
        for (global::itime = warm + 1; global::itime <= steps; ++global::itime) {
            if (global::itime == steps) last_guess.assign(global::etas.data(), global::etas.data() + mesh::NP);
            const auto start = std::chrono::steady_clock::now();
            const double cpu_start = thread_seconds();
            timestep(global::itime);
            write_output::writeOutput2D(global::itime, global::TimeLoc);
            const double cpu = thread_seconds() - cpu_start;
            const double t = bench::seconds_since(start);
            total += t;
            fastest = std::min(fastest, t);
            cpu_total += cpu;
            cpu_fastest = std::min(cpu_fastest, cpu);
            iterations += gwce::numitr;
            for (int i = 1; i <= mesh::NP; ++i) {
                eta_max = std::max(eta_max, std::abs(global::eta2(i)));
                speed_max = std::max(speed_max, std::hypot(global::uu2(i), global::vv2(i)));
            }
        }
        loop_allocations = allocation_count::allocations - before;
        for (int i = 1; i <= mesh::NP; ++i) {
            checksum[0] += global::eta2(i) * i;
            checksum[1] += global::uu2(i) * i;
            checksum[2] += global::vv2(i) * i;
        }
        passes = time_passes(last_guess);
    } catch (const hyloma::ProgramStop& stop) {
        std::fprintf(stderr, "the run stopped with status %d; see %s\n", stop.status, (dir / "fort.16").c_str());
        return 1;
    }
    io::units::close_all();
    const double np = mesh::NP;
    const double mean = total / timed;
    std::printf("basin: %d nodes, %d elements, %s, DTDP %g s, %d timed steps, %.1f solver iterations per step\n",
                mesh::NP, mesh::NE, lumped ? "lumped" : "consistent", dt, timed,
                static_cast<double>(iterations) / timed);
    std::printf("step: %.4f us per node per step (mean), %.4f (fastest step); %.1f core s per simulated day\n",
                1e6 * mean / np, 1e6 * fastest / np, mean * 86400.0 / dt);
    std::printf("processor time: %.4f us per node per step (mean), %.4f (fastest step)\n",
                1e6 * cpu_total / timed / np, 1e6 * cpu_fastest / np);
    std::printf("largest |elevation| %.4f m, largest speed %.4f m/s over the timed steps\n", eta_max, speed_max);
    std::printf("checksums of the last state: %.17g %.17g %.17g\n", checksum[0], checksum[1], checksum[2]);
    std::printf("passes (processor time, fastest of %d, us per node per step): continuity element load %.4f, "
                "continuity solve and update %.4f (%d iterations), momentum %.4f\n",
                Passes::repeats, 1e6 * passes.load / np, 1e6 * passes.solve / np, passes.iterations,
                1e6 * passes.momentum / np);
    std::printf("allocations in the time-step loop: %ld\n", loop_allocations);
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return loop_allocations == 0 ? 0 : 1;
}
