// Time to locate the mesh nodes in a wave grid and to read and interpolate
// one radiation stress snapshot onto them (NRS 2).
//
// Writes the grid list "fort.23" with one regular 500 x 500 grid (by
// default) and its radiation stress file with several snapshots in a
// temporary directory, puts a million nodes (by default) scattered over the
// grid, a few outside it, and times the start-up (reading the grid and
// locating every node) and every later record (reading one snapshot and
// interpolating it). Reports the best time of a record, per record and per
// node, and the bytes per node of the location.
//
// Usage: rs2_bench [nodes] [grid size] [snapshots]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.hpp"
#include "global/global.hpp"
#include "runtime/arrays.hpp"
#include "runtime/stop.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "rs2/rs2.hpp"
#include "sizes/sizes.hpp"

namespace {

constexpr double spacing = 0.02;  // degrees
constexpr double west = -90.0, south = 20.0;

void write_list_file(int size) {
    std::ofstream out("fort.23");
    out << "2   ! type\n1   ! grids\ngrid 1\n  sim.in\n  waves.rad\n0\n0.0 0.0 0.0\n1\n";
    out << size << " " << size << " " << spacing << " " << spacing << "\n";
    char value[64];
    for (int j = 1; j <= size; ++j) {
        std::string row;
        for (int i = 1; i <= size; ++i) {
            std::snprintf(value, sizeof value, "%.6f %.6f ", west + spacing * (i - 1), south + spacing * (j - 1));
            row += value;
        }
        out << row << "\n";
    }
}

void write_stress_file(int size, int snapshots) {
    std::ofstream out("waves.rad");
    out << size << " " << size << " " << spacing << " " << spacing << "\n";
    char value[64];
    for (int s = 1; s <= snapshots; ++s) {
        std::string text = "snapshot " + std::to_string(s) + "\n";
        for (int j = size; j >= 1; --j)
            for (int i = 1; i <= size; ++i) {
                std::snprintf(value, sizeof value, "%.6e %.6e\n", 1e-4 * (i + s), -1e-4 * (j + s));
                text += value;
            }
        out << text;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    const int size = argc > 2 ? std::atoi(argv[2]) : 500;
    const int snapshots = argc > 3 ? std::atoi(argv[3]) : 4;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "hyloma_rs2_bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    try {
        write_list_file(size);
        write_stress_file(size, snapshots);
        sizes::GBLINPUTDIR = dir.string();
        global::NSCREEN = 0;
        io::units::open(16, (dir / "fort.16").string(), io::units::Status::Replace, io::units::Action::Write);

        // Nodes scattered over the grid, a few outside it.
        mesh::NP = n;
        hyloma::allocate(mesh::slam, "slam", n, 0.0);
        hyloma::allocate(mesh::sfea, "sfea", n, 0.0);
        hyloma::Array1<double> rsnx, rsny;
        hyloma::allocate(rsnx, "rsnx", n, 0.0);
        hyloma::allocate(rsny, "rsny", n, 0.0);
        const double extent = spacing * (size - 1);
        for (int i = 1; i <= n; ++i) {
            const double fx = std::fmod(0.6180339887 * i, 1.0), fy = std::fmod(0.7548776662 * i, 1.0);
            mesh::slam(i) = (west - 0.01 + fx * (extent + 0.02)) / 57.29577951308232;
            mesh::sfea(i) = (south - 0.01 + fy * (extent + 0.02)) / 57.29577951308232;
        }

        auto start = std::chrono::steady_clock::now();
        rs2::rs2init(rsnx, rsny, n);
        const double init = bench::seconds_since(start);
        double best = 1e30;
        for (int k = 1; k <= snapshots; ++k) {
            start = std::chrono::steady_clock::now();
            rs2::rs2get(rsnx, rsny, n);
            best = std::min(best, bench::seconds_since(start));
        }
        std::printf("wave radiation stress grid, %d nodes, %d x %d grid\n", n, size, size);
        std::printf("  start-up (grid read + node location) %10.4f s   %8.2f ns per node\n", init, init / n * 1e9);
        std::printf("  record (read + interpolation)        %10.4f s   %8.2f ns per node\n", best, best / n * 1e9);
        std::printf("  location bytes per node               %8d\n", 3 * 4 + 3 * 8);
        io::units::close_all();
    } catch (const hyloma::ProgramStop& stop) {
        io::units::close_all();
        return stop.status;
    }
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return 0;
}
