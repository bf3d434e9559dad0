// The run probe of the whole-run tests: runs the program in the working
// directory as the program itself does, one time step at a time, and after
// the start and after every step prints what the tests measure but the
// program writes nowhere:
//
//   step time integral_of_eta outflow min_depth wet_nodes eta(P) u(P) max_speed
//   nodecode(P) v(P) [inflow]
//
// integral_of_eta is the integral of the surface over the mesh (each
// element's area times the mean of its three nodes), outflow the volume
// flux out through the elevation boundaries (edge by edge from the nodal
// fluxes, the boundary walked with the water on its left), min_depth the
// least total depth over all nodes, P the node given as the first argument.
// In a run with specified-flux, radiation or barrier boundaries a twelfth
// column follows: the inflow, the normal fluxes of the new level integrated
// along the flow boundary as the continuity equation integrates them (edge
// by edge, between wet nodes; volume per second into the domain).
// The last lines count the allocations of steps 2 to the end ("allocations
// N"), the first step being allowed to set up what it keeps, and those of
// the time steps alone, without the output of each step ("step_allocations
// N"); the report itself writes with printf, which does not go through
// operator new.
//
// Usage: hyloma_probe P [program arguments]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

#include "bench/allocation_count.hpp"
#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "hyloma/hyloma.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "runtime/stop.hpp"
#include "timestep/timestep.hpp"
#include "write_output/write_output.hpp"

namespace {

double integral_of_eta() {
    double sum = 0.0;
    for (int e = 1; e <= mesh::NE; ++e) {
        const double s = global::eta2(mesh::nm(e, 1)) + global::eta2(mesh::nm(e, 2)) + global::eta2(mesh::nm(e, 3));
        sum += mesh::areas(e) / 6.0 * s;
    }
    return sum;
}

double outflow() {
    double sum = 0.0;
    int k = 0;
    for (int s = 1; s <= boundaries::nope; ++s) {
        const int count = boundaries::nvdll(s);
        for (int j = 1; j < count; ++j) {
            const int a = boundaries::nbd(k + j), b = boundaries::nbd(k + j + 1);
            const double tx = mesh::X(b) - mesh::X(a), ty = mesh::Y(b) - mesh::Y(a);
            const double qx = 0.5 * (global::qx2(a) + global::qx2(b));
            const double qy = 0.5 * (global::qy2(a) + global::qy2(b));
            sum += qx * ty - qy * tx;
        }
        k += count;
    }
    return sum;
}

double inflow() {
    double sum = 0.0;
    for (int J = 2; J <= boundaries::NVEL; ++J) {
        const int a = boundaries::nbv(J - 1), b = boundaries::nbv(J);
        const double w = global::nodecode(a) * global::nodecode(b) * boundaries::bndlen2o3(J - 1) * 0.75;
        sum += w * (global::qn2(J - 1) + global::qn2(J));
    }
    return sum;
}

void report(int it, int P) {
    double min_depth = std::numeric_limits<double>::infinity();
    double max_speed = 0.0;
    int wet = 0;
    for (int n = 1; n <= mesh::NP; ++n) {
        const double H = global::ifnlfa * global::eta2(n) + mesh::DP(n);
        if (H < min_depth) min_depth = H;
        wet += global::nodecode(n);
        max_speed = std::max(max_speed, std::hypot(global::uu2(n), global::vv2(n)));
    }
    std::printf("%d %.17g %.17g %.17g %.17g %d %.17g %.17g %.17g %d %.17g", it, global::TimeLoc,
                integral_of_eta(), outflow(), min_depth, wet, global::eta2(P), global::uu2(P), max_speed,
                global::nodecode(P), global::vv2(P));
    if (boundaries::nfluxb == 1 || boundaries::nfluxib == 1 || boundaries::nfluxf == 1 ||
        boundaries::nfluxrbc == 1)
        std::printf(" %.17g", inflow());
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const int P = std::atoi(argv[1]);
    int status = hyloma::exit_normal;
    try {
        sizes::program_arguments.assign(argv + 2, argv + argc);
        hyloma_mod::HYLOMA_Init();
        // The first step through the run loop itself, which also reports
        // the start of the steps; every later step as the loop runs it.
        const int first = hyloma_mod::itime_bgn;
        const int last = hyloma_mod::itime_end;
        report(first - 1, P);
        hyloma_mod::HYLOMA_Run(1);
        report(first, P);
        const long before = allocation_count::allocations;
        long in_steps = 0;
        for (global::itime = first + 1; global::itime <= last; ++global::itime) {
            const long step_start = allocation_count::allocations;
            timestep(global::itime);
            in_steps += allocation_count::allocations - step_start;
            write_output::writeOutput2D(global::itime, global::TimeLoc);
            report(global::itime, P);
        }
        global::itime = last;
        std::printf("allocations %ld\n", allocation_count::allocations - before);
        std::printf("step_allocations %ld\n", in_steps);
        hyloma_mod::HYLOMA_Final();
    } catch (const hyloma::ProgramStop& stop) {
        status = stop.status;
    }
    const int closing = io::units::close_all();
    return status != hyloma::exit_normal ? status : closing;
}
