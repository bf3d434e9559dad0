// Time to write one binary hot start file.
//
// Fills the 2D state of a mesh of a million nodes and two million elements
// (by default) and writes the hot start file through the run's writer
// (temporary file, records, rename), alternately "fort.67" and "fort.68", in
// a temporary directory. Reports the best time of one write and the file
// size.
//
// Usage: hotstart_bench [nodes] [writes]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench_support.hpp"
#include "global/global.hpp"
#include "hotstart_file/write_hotstart.hpp"
#include "runtime/arrays.hpp"
#include "runtime/stop.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    const int writes = argc > 2 ? std::atoi(argv[2]) : 5;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "hyloma_hotstart_bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    try {
        mesh::NP = n;
        mesh::NE = 2 * n;
        hyloma::allocate(global::eta1, "eta1", n, 0.0);
        hyloma::allocate(global::eta2, "eta2", n, 0.0);
        hyloma::allocate(global::etadisc, "etadisc", n, 0.0);
        hyloma::allocate(global::uu2, "uu2", n, 0.0);
        hyloma::allocate(global::vv2, "vv2", n, 0.0);
        hyloma::allocate(global::nodecode, "nodecode", n, 1);
        hyloma::allocate(global::noff, "noff", 2 * n, 1);
        for (int i = 1; i <= n; ++i) {
            global::eta1(i) = 1.0e-3 * i - 123.456;
            global::eta2(i) = global::eta1(i) + 1.0e-7;
            global::uu2(i) = 0.5 * std::sin(1.0e-3 * i);
            global::vv2(i) = -0.25 * std::cos(1.0e-3 * i);
        }
        global::FileFmtVersion = (1 << 20) + (2 << 10);
        global::NHSTAR = 1;
        global::NHSINC = 100;
        global::hss = {"fort.67", 67};
        sizes::LOCALDIR = dir.string();
        global::NSCREEN = 0;

        double best = 1e30;
        for (int k = 1; k <= writes; ++k) {
            const auto start = std::chrono::steady_clock::now();
            write_output::writeHotstart(3600.0 * k, 100 * k);
            const double s = bench::seconds_since(start);
            if (s < best) best = s;
        }
        const double bytes = static_cast<double>(std::filesystem::file_size(dir / "fort.67"));
        std::printf("binary hot start, %d nodes, %d elements: %8.3f s per write (best of %d), %.1f MB\n", n,
                    2 * n, best, writes, bytes / 1e6);
    } catch (const hyloma::ProgramStop& stop) {
        std::fprintf(stderr, "stopped with status %d\n", stop.status);
        return stop.status;
    }
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return 0;
}
