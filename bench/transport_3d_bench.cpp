// Benchmark of the salinity and temperature transport of a 3D run against
// the 2D step on the same mesh: the tidal basin of the speed figures
// (100 km by 50 km, 10 m deep, open to a 0.5 m M2 tide along x = 0, linear
// friction, no advection), run in 2D through its start-up and first steps;
// then the 2D steps are timed, and on the state they leave a 3D state of
// NFEN uniform levels is laid: the depth-mean velocity at every level, a
// salinity and a temperature that vary in x, y and the height, a constant
// vertical diffusivity and a small biharmonic viscosity. The transport of
// both fields (two calls of trans_3d, as a run with IDEN 4 makes each step)
// is timed over the same number of steps, the old and the new surface
// trading places before each step as they would in a run (the surface of
// the step before is the old surface of the next). Then sigma-t from the
// linear law in both fields, and the baroclinic pressure gradient (bpg3D,
// once per step in a baroclinic run) is timed on it. Prints the
// microseconds per node per step of each, their ratios to the 2D step, and
// the allocations in the timed loops.
//
// Usage: transport_3d_bench [NFEN] [steps] [nx ny] (defaults: 21 levels,
// 20 timed steps after 5 untimed ones, 224 x 112 nodes).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <utility>

#include "baroclinic_3d/pressure_gradient.hpp"
#include "basin_files.hpp"
#include "boundaries/boundaries.hpp"
#include "bench/allocation_count.hpp"
#include "bench_support.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "hyloma/hyloma.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "runtime/stop.hpp"
#include "timestep/timestep.hpp"
#include "transport_3d/transport.hpp"
#include "vertical/sigma_grid.hpp"
#include "write_output/write_output.hpp"

namespace {

// The 3D state of nfen uniform levels over the 2D state of the run, with
// the boundary values of the open boundary those of its nodes.
void lay_3d_state(int nfen) {
    using namespace global_3dvs;
    NFEN = nfen;
    alloc_3dvs(boundaries::neta, 0);
    vertical::uniform_levels({sigma.data(), static_cast<std::size_t>(nfen)});
    vertical::lumped_weights({sigma.data(), static_cast<std::size_t>(nfen)}, {lvn.data(), static_cast<std::size_t>(nfen)});
    vertical::mass_matrix({sigma.data(), static_cast<std::size_t>(nfen)}, inm);
    ALP4 = 0.5;
    dtalp4 = delt * ALP4;
    dt1malp4 = delt * (1.0 - ALP4);
    IEVC = 0;
    global::sponge.fill(1.0);
    global::ifnlct = global::ifnlcte = 1;
    for (int n = 1; n <= mesh::NP; ++n) {
        const double x = mesh::X(n) / 100000.0, y = mesh::Y(n) / 50000.0;
        for (int k = 1; k <= nfen; ++k) {
            q(n, k) = Complex(global::uu2(n), global::vv2(n));
            wz(n, k) = 0.0;
            sal(n, k) = 30.0 + 2.0 * x - y + 0.5 * sigma(k);
            temp(n, k) = 15.0 - x + 3.0 * y * y + 2.0 * sigma(k);
            biharmonic_viscosity_modified_leith(n, k) = 0.01;
            sigt(n, k) = 1028.0 * (1.0 - 1.7e-4 * (temp(n, k) - 10.0) + 7.6e-4 * (sal(n, k) - 35.0)) - 1000.0;
        }
    }
    for (int p = 1; p <= boundaries::neta; ++p)
        for (int k = 1; k <= nfen; ++k) {
            ressal(p, k) = sal(boundaries::nbd(p), k);
            restemp(p, k) = temp(boundaries::nbd(p), k);
        }
}

}  // namespace

int main(int argc, char** argv) {
    const int nfen = argc > 1 ? std::atoi(argv[1]) : 21;
    const int timed = argc > 2 ? std::atoi(argv[2]) : 20;
    const int nx = argc > 4 ? std::atoi(argv[3]) : 224;
    const int ny = argc > 4 ? std::atoi(argv[4]) : 112;
    const int warm = 5;
    if (nfen < 2 || timed < 1 || nx < 2 || ny < 2) {
        std::fprintf(stderr, "usage: transport_3d_bench [NFEN] [steps] [nx ny]\n");
        return 1;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("transport_3d_bench_" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(dir);
    const int steps = warm + timed;
    bench::write_speed_basin(dir, nx, ny, 30.0, 0, steps);
    std::filesystem::current_path(dir);

    double step_2d = 0.0, step_transport = 0.0, step_gradient = 0.0;
    long allocations_2d = 0, allocations_transport = 0, allocations_gradient = 0;
    double checksum = 0.0;
    try {
        bench::start_and_warm_up(warm);
        long before = allocation_count::allocations;
        for (global::itime = warm + 1; global::itime <= steps; ++global::itime) {
            const auto start = std::chrono::steady_clock::now();
            timestep(global::itime);
            write_output::writeOutput2D(global::itime, global::TimeLoc);
            step_2d += bench::seconds_since(start);
        }
        allocations_2d = allocation_count::allocations - before;

        lay_3d_state(nfen);
        using namespace global_3dvs;
        // The first call takes the transport's work storage.
        trans_3d(sal, nlsd, 1.0e-4, salkp1, 2, global::TimeLoc);
        before = allocation_count::allocations;
        for (int s = 0; s < timed; ++s) {
            for (int n = 1; n <= mesh::NP; ++n) std::swap(global::eta1(n), global::eta2(n));
            const auto start = std::chrono::steady_clock::now();
            trans_3d(sal, nlsd, 1.0e-4, salkp1, 2, global::TimeLoc);
            trans_3d(temp, nltd, 1.0e-4, tempkp1, 3, global::TimeLoc);
            step_transport += bench::seconds_since(start);
            for (int k = 1; k <= nfen; ++k)
                for (int n = 1; n <= mesh::NP; ++n) {
                    sal(n, k) = salkp1(n, k);
                    temp(n, k) = tempkp1(n, k);
                }
        }
        allocations_transport = allocation_count::allocations - before;

        global::IDEN = 4;
        bpg3D(0);
        before = allocation_count::allocations;
        for (int s = 0; s < timed; ++s) {
            for (int n = 1; n <= mesh::NP; ++n) std::swap(global::eta1(n), global::eta2(n));
            const auto start = std::chrono::steady_clock::now();
            bpg3D(0);
            step_gradient += bench::seconds_since(start);
            for (int n = 1; n <= mesh::NP; ++n)
                checksum += global::vidbcpdxoh(n) * 1e6 + global::vidbcpdyoh(n) * 1e9 + bpg(n, nfen / 2).real();
        }
        allocations_gradient = allocation_count::allocations - before;
        for (int n = 1; n <= mesh::NP; ++n) checksum += (sal(n, nfen) + temp(n, 1)) * n;
    } catch (const hyloma::ProgramStop& stop) {
        std::fprintf(stderr, "the run stopped with status %d; see %s\n", stop.status, (dir / "fort.16").c_str());
        return 1;
    }
    io::units::close_all();
    const double np = mesh::NP;
    std::printf("basin: %d nodes, %d elements, %d levels, %d timed steps\n", mesh::NP, mesh::NE, nfen, timed);
    std::printf("2D step: %.4f us per node per step\n", 1e6 * step_2d / timed / np);
    std::printf("transport of salinity and temperature: %.4f us per node per step, %.2f times the 2D step\n",
                1e6 * step_transport / timed / np, step_transport / step_2d);
    std::printf("  per field: %.4f us per node per step, %.2f times the 2D step\n",
                0.5e6 * step_transport / timed / np, 0.5 * step_transport / step_2d);
    std::printf("baroclinic pressure gradient: %.4f us per node per step, %.2f times the 2D step\n",
                1e6 * step_gradient / timed / np, step_gradient / step_2d);
    std::printf("checksum of the last fields: %.17g\n", checksum);
    std::printf("allocations in the timed loops: 2D %ld, transport %ld, pressure gradient %ld\n", allocations_2d,
                allocations_transport, allocations_gradient);
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return allocations_2d == 0 && allocations_transport == 0 && allocations_gradient == 0 ? 0 : 1;
}
