// Time to read one gridded wind and pressure snapshot and interpolate it
// onto the mesh.
//
// Writes a pressure and a wind file of a 500 x 500 grid (by default) with
// several snapshots in a temporary directory, puts a million nodes (by
// default) scattered over the grid, and times through the reader: the
// start-up (headers), the first snapshot (reading and the node mapping),
// and every later snapshot (reading and interpolating only). Reports the
// best time of a later snapshot, per snapshot and per node, and the bytes
// per node of the mapping.
//
// Usage: owiwind_bench [nodes] [grid size] [snapshots]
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
#include "owiwind/owiwind.hpp"
#include "sizes/sizes.hpp"

namespace {

void write_grid_file(const std::string& name, int size, int snapshots, int blocks) {
    std::ofstream out(name);
    char line[128];
    std::snprintf(line, sizeof line, "%-55s%10lld     %10lld\n", "Oceanweather WIN/PRE Format", 2005082800LL,
                  2005090100LL);
    out << line;
    std::string text;
    for (int k = 0; k < snapshots; ++k) {
        std::snprintf(line, sizeof line, "iLat=%4diLong=%4dDX=%6.4fDY=%6.4fSWLat=%8.5fSWLon=%8.4fDT=%10lld%02d\n",
                      size, size, 0.02, 0.02, 20.0, -90.0, 2005082800LL + k, 0);
        text = line;
        for (int b = 0; b < blocks; ++b) {
            int on_line = 0;
            for (int j = 0; j < size; ++j)
                for (int i = 0; i < size; ++i) {
                    const double v = blocks == 1 ? 1000.0 + 0.01 * i - 0.02 * j + k : 5.0 + 0.001 * (i + j) - b;
                    std::snprintf(line, sizeof line, "%10.4f", v);
                    text += line;
                    if (++on_line == 8) {
                        text += '\n';
                        on_line = 0;
                    }
                }
            if (on_line != 0) text += '\n';
        }
        out << text;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    const int size = argc > 2 ? std::atoi(argv[2]) : 500;
    const int snapshots = argc > 3 ? std::atoi(argv[3]) : 5;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "hyloma_owiwind_bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    try {
        write_grid_file("fort.221", size, snapshots, 1);
        write_grid_file("fort.222", size, snapshots, 2);
        { std::ofstream("fort.22") << "1\n0\n1.0\n"; }
        sizes::GBLINPUTDIR = dir.string();
        global::g = 9.806650161743164;
        global::NSCREEN = 0;
        io::units::open(16, (dir / "fort.16").string(), io::units::Status::Replace, io::units::Action::Write);

        // Nodes scattered over the grid, a few outside it.
        mesh::NP = n;
        hyloma::allocate(mesh::slam, "slam", n, 0.0);
        hyloma::allocate(mesh::sfea, "sfea", n, 0.0);
        hyloma::Array1<double> wvnx, wvny, prn;
        hyloma::allocate(wvnx, "wvnx", n, 0.0);
        hyloma::allocate(wvny, "wvny", n, 0.0);
        hyloma::allocate(prn, "prn", n, 0.0);
        const double extent = 0.02 * (size - 1);
        for (int i = 1; i <= n; ++i) {
            const double fx = std::fmod(0.6180339887 * i, 1.0), fy = std::fmod(0.7548776662 * i, 1.0);
            mesh::slam(i) = (-90.0 - 0.01 + fx * (extent + 0.02)) / 57.29577951308232;
            mesh::sfea(i) = (20.0 - 0.01 + fy * (extent + 0.02)) / 57.29577951308232;
        }

        auto start = std::chrono::steady_clock::now();
        owiwind::nws12init(wvnx, wvny, prn, n, 1013.0);
        const double init = bench::seconds_since(start);
        start = std::chrono::steady_clock::now();
        owiwind::nws12get(wvnx, wvny, prn, n, 1013.0);
        const double first = bench::seconds_since(start);
        // The second snapshot remaps too; from the third on only reading and
        // interpolating.
        owiwind::nws12get(wvnx, wvny, prn, n, 1013.0);
        double best = 1e30;
        for (int k = 3; k <= snapshots; ++k) {
            start = std::chrono::steady_clock::now();
            owiwind::nws12get(wvnx, wvny, prn, n, 1013.0);
            best = std::min(best, bench::seconds_since(start));
        }
        std::printf("gridded snapshot, %d nodes, %d x %d grid\n", n, size, size);
        std::printf("  start-up (headers)               %10.4f s\n", init);
        std::printf("  first snapshot (read + mapping)  %10.4f s\n", first);
        std::printf("  later snapshot (read + interp.)  %10.4f s   %8.2f ns per node\n", best, best / n * 1e9);
        std::printf("  mapping bytes per node            %8d\n", 4 * 8 + 2 * 4);
        io::units::close_all();
    } catch (const hyloma::ProgramStop& stop) {
        io::units::close_all();
        return stop.status;
    }
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return 0;
}
