// Time to write one data set of a full-domain time-series file.
//
// Fills the elevation of a mesh of a million nodes (by default) with varying
// values, then appends data sets to a file in a temporary directory through
// the writers the per-step output uses: the full text layout
// "(2x, i8, 2x, 1pE20.10E3)", the two-value text layout, the sparse text
// layout with half the nodes dry, and the binary layout. Reports the seconds
// per data set, the time per node and the bytes per node of each.
//
// Usage: output_bench [nodes]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.hpp"
#include "runtime/arrays.hpp"
#include "global/global.hpp"
#include "global_io/global_io.hpp"
#include "mesh/mesh.hpp"
#include "runtime/stop.hpp"

namespace {

// Appends repeats data sets through write and reports the best time of one.
template <class Write>
void measure(const char* name, const std::filesystem::path& file, int nodes, int repeats, Write write) {
    std::filesystem::remove(file);
    double best = 1e30;
    for (int k = 1; k <= repeats; ++k) {
        const auto start = std::chrono::steady_clock::now();
        write(k);
        const double s = bench::seconds_since(start);
        if (s < best) best = s;
    }
    const double bytes = static_cast<double>(std::filesystem::file_size(file)) / repeats;
    std::printf("%-34s %8.3f s per data set  %7.1f ns per node  %6.1f bytes per node\n", name, best,
                1e9 * best / nodes, bytes / nodes);
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1'000'000;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "hyloma_output_bench";
    std::filesystem::create_directories(dir);
    try {
        // 1. A mesh of n nodes: labels, wet/dry codes, elevation and
        //    velocity.
        mesh::NP = n;
        hyloma::allocate(mesh::labels, "labels", n, 0);
        hyloma::allocate(global::nodecode, "nodecode", n, 1);
        hyloma::allocate(global::eta2, "eta2", n, 0.0);
        hyloma::allocate(global::uu2, "uu2", n, 0.0);
        hyloma::allocate(global::vv2, "vv2", n, 0.0);
        for (int i = 1; i <= n; ++i) {
            mesh::labels(i) = i;
            global::eta2(i) = 1.0e-3 * i - 123.456;
            global::uu2(i) = 0.5 * std::sin(1.0e-3 * i);
            global::vv2(i) = -0.25 * std::cos(1.0e-3 * i);
        }
        global_io::reserve_output_buffer();

        global::Outputdatadescript_t d;
        d.unit = 63;
        d.file_name = (dir / "fort.63").string();
        d.field_name = "Elev";
        d.specifier = 1;
        d.consider_wet_dry = true;
        d.points = d.full_domain_points = n;
        d.labels = &mesh::labels;
        d.real_data1 = &global::eta2;
        std::int32_t position = 0;
        d.position_counter = &position;
        const int repeats = 3;

        // 2. Full text, one value a node.
        measure("full text, one value", d.file_name, n, repeats,
                [&](int k) { global_io::writeFullFormat(d, 3600.0 * k, 10 * k, global_io::storeone); });

        // 3. Full text, two values a node.
        global::Outputdatadescript_t v = d;
        v.unit = 64;
        v.file_name = (dir / "fort.64").string();
        v.values_per_point = 2;
        v.real_data1 = &global::uu2;
        v.real_data2 = &global::vv2;
        measure("full text, two values", v.file_name, n, repeats,
                [&](int k) { global_io::writeFullFormat(v, 3600.0 * k, 10 * k, global_io::storetwo); });

        // 4. Sparse text with every second node dry.
        for (int i = 1; i <= n; i += 2) global::nodecode(i) = 0;
        global::Outputdatadescript_t s = d;
        s.specifier = 4;
        measure("sparse text, half the nodes dry", s.file_name, n, repeats,
                [&](int k) { global_io::writeSparse(s, 3600.0 * k, 10 * k, global_io::storeone); });

        // 5. Binary, one value a node.
        global::Outputdatadescript_t b = d;
        b.specifier = 2;
        measure("binary, one value", b.file_name, n, repeats, [&](int k) {
            if (k == 1) position = 0;
            global_io::writebinaryformat(b, 3600.0 * k, 10 * k);
        });
    } catch (const hyloma::ProgramStop& stop) {
        std::fprintf(stderr, "stopped with status %d\n", stop.status);
        return stop.status;
    }
    std::filesystem::remove_all(dir);
    return 0;
}
