// Benchmark of the mesh set-up that follows the mesh file: puts the
// structured mesh of mesh_generator.hpp (by default 1001 x 1001 nodes, about
// a million nodes and two million elements) straight into the mesh arrays,
// then times the geometry set-up (projection, element measures, neighbour
// tables and their checks), the neighbour tables alone, and the k-d tree of
// the element centres with a batch of station-like searches. Reports seconds,
// the bytes per node of the mesh arrays and of the tree, and the peak
// resident memory.
//
// Usage: mesh_setup_bench [nodes per side]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "KDTREE2/kdtree2.hpp"
#include "runtime/arrays.hpp"
#include "global/global.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "mesh_generator.hpp"
#include "sizes/sizes.hpp"
#include "runtime/stop.hpp"

namespace {

long peak_resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

std::size_t tree_bytes(const kdtree2_module::Kdtree2& t) {
    return t.permutation.capacity() * sizeof(int) + t.rearranged_data.capacity() * sizeof(double) +
           t.nodes.capacity() * sizeof(kdtree2_module::Tree_node) +
           t.boxes.capacity() * sizeof(kdtree2_module::Interval);
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1001;
    if (n < 2 || n > 20000) {
        std::fprintf(stderr, "usage: mesh_setup_bench [nodes per side, 2..20000]\n");
        return 1;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "mesh_setup_bench";
    std::filesystem::create_directories(dir);
    global::initlogging();
    global::setmessagesource("mesh_setup_bench");
    global::NSCREEN = 0;
    if (io::units::open(16, (dir / "fort.16").string(), io::units::Status::Replace, io::units::Action::Write) != 0) {
        std::fprintf(stderr, "cannot open the log in %s\n", dir.string().c_str());
        return 1;
    }

    const bench::StructuredMesh generated{n};
    bench::fill_mesh(generated);
    const std::size_t reader_bytes = hyloma::allocated_bytes();
    // A spherical mesh projected about its middle, depths floored at 0.1 m.
    mesh::ICS = 2;
    mesh::slam0 = -75.0 + 0.0005 * (n - 1);
    mesh::sfea0 = 35.0 + 0.0005 * (n - 1);
    global::NTIP = 0;
    global::NCOR = 0;
    global::NOLIFA = 0;
    global::h0 = 0.1;

    double t_geometry = 0.0, t_tables = 0.0, t_tree = 0.0, t_queries = 0.0;
    constexpr int queries = 10000;
    constexpr int nearest = 100;
    std::size_t kd_bytes = 0;
    try {
        auto start = std::chrono::steady_clock::now();
        mesh::initializeMesh();
        t_geometry = bench::seconds_since(start);

        // The tables once more on their own: neighb rebuilds them in place.
        start = std::chrono::steady_clock::now();
        mesh::neighb();
        t_tables = bench::seconds_since(start);

        start = std::chrono::steady_clock::now();
        auto tree = kdtree2_module::kdtree2_create(mesh::bcxy.data(), 2, mesh::NE, std::nullopt, true, true);
        t_tree = bench::seconds_since(start);
        kd_bytes = tree_bytes(*tree);

        std::mt19937_64 rng(1);
        std::uniform_int_distribution<int> pick(1, mesh::NP);
        std::vector<kdtree2_module::Kdtree2_result> results(nearest);
        start = std::chrono::steady_clock::now();
        for (int q = 0; q < queries; ++q) {
            const int i = pick(rng);
            const double point[2] = {mesh::X(i) + 1.0, mesh::Y(i) + 1.0};
            kdtree2_module::kdtree2_n_nearest(*tree, point, nearest, results);
        }
        t_queries = bench::seconds_since(start);
        kdtree2_module::kdtree2_destroy(tree);
    } catch (const hyloma::ProgramStop& stop) {
        std::fprintf(stderr, "the set-up stopped with status %d; see %s\n", stop.status,
                     (dir / "fort.16").string().c_str());
        return 1;
    }

    const double np = mesh::NP;
    const std::size_t setup_bytes = hyloma::allocated_bytes() - reader_bytes;
    std::printf("mesh: %d nodes, %d elements, MNEI %d\n", mesh::NP, mesh::NE, sizes::MNEI);
    std::printf("geometry set-up (projection, measures, tables, checks): %.3f s (%.1f ns per node)\n", t_geometry,
                1e9 * t_geometry / np);
    std::printf("neighbour tables alone: %.3f s (%.1f ns per node)\n", t_tables, 1e9 * t_tables / np);
    std::printf("k-d tree of element centres: %.3f s (%.1f ns per element)\n", t_tree, 1e9 * t_tree / mesh::NE);
    std::printf("%d searches for the %d nearest centres: %.3f s (%.1f us each)\n", queries, nearest, t_queries,
                1e6 * t_queries / queries);
    std::printf("arrays: %.1f bytes per node from the reader, %.1f more from the set-up; tree %.1f bytes per node\n",
                reader_bytes / np, setup_bytes / np, kd_bytes / np);
    std::printf("peak resident memory: %.1f MB\n", peak_resident_kib() / 1024.0);

    io::units::close_all();
    std::filesystem::remove_all(dir);
    return 0;
}
