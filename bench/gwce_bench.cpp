// Benchmark of the continuity step: puts the structured mesh of
// mesh_generator.hpp (by default 301 x 301 nodes) into the mesh arrays, sets
// up the geometry and the continuity module, starts a Gaussian hump at rest
// and times solvegwce over a number of steps, in the consistent form (the
// matrix rebuilt at the first step, then load, solve and update) and in the
// lumped form. Reports microseconds per node per step, the time of one
// matrix rebuild and the mean solver iterations.
//
// Usage: gwce_bench [nodes per side] [steps]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "runtime/arrays.hpp"
#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "gwce/gwce.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "mesh_generator.hpp"
#include "nodalattr/nodalattr.hpp"
#include "sizes/sizes.hpp"
#include "runtime/stop.hpp"

namespace {

// The state at rest with a hump in the middle, nonlinear, advective, with
// linear friction and the Kolar-Gray lateral stress, both levels alike.
void start_state(int lump) {
    using namespace global;
    const int np = mesh::NP;
    for (auto* a : {&eta1, &eta2, &etas, &uu1, &vv1, &qx1, &qy1, &corif, &gwce_lv}) a->fill(0.0);
    tkm.fill(0.0);
    for (int i = 1; i <= np; ++i) tkm(1, i) = tkm(2, i) = 0.002;
    nodecode.fill(1);
    noff.fill(1);
    double xc = 0.0, yc = 0.0;
    for (int i = 1; i <= np; ++i) {
        xc += mesh::X(i) / np;
        yc += mesh::Y(i) / np;
    }
    for (int i = 1; i <= np; ++i) {
        const double r2 = (mesh::X(i) - xc) * (mesh::X(i) - xc) + (mesh::Y(i) - yc) * (mesh::Y(i) - yc);
        eta1(i) = eta2(i) = 0.2 * std::exp(-r2 / (2000.0 * 2000.0));
    }
    ilump = lump;
    ncchange = 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 301;
    const int steps = argc > 2 ? std::atoi(argv[2]) : 50;
    if (n < 2 || n > 5000 || steps < 1) {
        std::fprintf(stderr, "usage: gwce_bench [nodes per side, 2..5000] [steps]\n");
        return 1;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "gwce_bench";
    std::filesystem::create_directories(dir);
    global::initlogging();
    global::setmessagesource("gwce_bench");
    global::NSCREEN = 0;
    io::units::open(16, (dir / "fort.16").string(), io::units::Status::Replace, io::units::Action::Write);
    io::units::open(33, (dir / "fort.33").string(), io::units::Status::Replace, io::units::Action::Write);

    const bench::StructuredMesh generated{n};
    bench::fill_mesh(generated);
    mesh::ICS = 2;
    mesh::slam0 = -75.0 + 0.0005 * (n - 1);
    mesh::sfea0 = 35.0 + 0.0005 * (n - 1);
    global::h0 = 0.1;

    struct Result {
        double per_step = 0.0, rebuild = 0.0, iterations = 0.0, checksum = 0.0;
    } results[2];
    try {
        mesh::initializeMesh();
        sizes::MNETA = 1;
        sizes::MNVEL = 1;
        global::alloc_main1a();
        global::alloc_main2();
        global::alloc_main3();
        hyloma::allocate(nodalattributes::tau0var, "tau0var", mesh::NP, 0.005);
        hyloma::allocate(nodalattributes::EVM, "evm", mesh::NP, 5.0);
        global::dt = 2.0;
        global::ifnlfa = global::ifnlct = global::ifnlcat = 1;
        global::cgwce_new = global::C2DDI = global::CGWCE_LS_KGQ = global::CGWCE_Advec_NC = true;
        gwce::a00 = 0.35;
        gwce::b00 = 0.30;
        gwce::c00 = 0.35;
        gwce::itmax = 100;
        gwce::convcr = 1.0e-8;

        // What the continuity set-up allocates goes again after each form.
        const std::vector<std::string> before_setup = hyloma::array_names();
        for (int lump : {0, 1}) {
            start_state(lump);
            global::ilump = lump;
            gwce::initgwce();
            // The first step with the rebuild, timed apart.
            auto start = std::chrono::steady_clock::now();
            gwce::build_matrix();
            results[lump].rebuild = bench::seconds_since(start);
            long iterations = 0;
            start = std::chrono::steady_clock::now();
            for (int it = 1; it <= steps; ++it) {
                global::gwce_lv.fill(0.0);
                gwce::solvegwce(it, it * global::dt, it * global::dt);
                iterations += gwce::numitr;
            }
            results[lump].per_step = bench::seconds_since(start) / steps;
            results[lump].iterations = static_cast<double>(iterations) / steps;
            for (int i = 1; i <= mesh::NP; ++i) results[lump].checksum += global::eta2(i) * i;
            hyloma::release_arrays(before_setup);
        }
    } catch (const hyloma::ProgramStop& stop) {
        std::fprintf(stderr, "the run stopped with status %d; see %s\n", stop.status, (dir / "fort.16").string().c_str());
        return 1;
    }

    const double np = mesh::NP;
    std::printf("mesh: %d nodes, %d elements, MNEI %d, %d steps\n", mesh::NP, mesh::NE, sizes::MNEI, steps);
    std::printf("consistent: %.3f us per node per step (%.1f solver iterations per step); rebuild %.3f us per node\n",
                1e6 * results[0].per_step / np, results[0].iterations, 1e6 * results[0].rebuild / np);
    std::printf("lumped:     %.3f us per node per step; rebuild %.3f us per node\n", 1e6 * results[1].per_step / np,
                1e6 * results[1].rebuild / np);
    std::printf("surface checksums: %.17g %.17g\n", results[0].checksum, results[1].checksum);

    io::units::close_all();
    std::filesystem::remove_all(dir);
    return 0;
}
