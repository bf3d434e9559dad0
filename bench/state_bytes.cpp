// Memory of the shared two-dimensional state per mesh node.
//
// Sets the sizes of a typical tidal run on a mesh of N nodes (first argument,
// default 100000): 2N elements, neighbour tables 8 wide, a 1% elevation
// boundary and a 2% flow boundary, 8 tidal potential and 8 boundary
// constituents, one flux constituent and 10 stations of each kind, with tidal
// potential forcing and a consistent continuity matrix. Runs the allocation
// groups such a run allocates and prints, for each group and in total, the
// bytes the registry holds, per node.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "runtime/arrays.hpp"
#include "global/state.hpp"
#include "sizes/sizes.hpp"

int main(int argc, char** argv) {
    const int np = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (np <= 0) {
        std::fprintf(stderr, "usage: state_bytes [nodes > 0]\n");
        return 1;
    }
    sizes::MNP = np;
    sizes::MNE = 2 * np;
    sizes::MNEI = 8;
    sizes::MNETA = np / 100 + 1;
    sizes::MNVEL = np / 50 + 1;
    sizes::MNTIF = 8;
    sizes::MNBFR = 8;
    sizes::MNFFR = 1;
    sizes::MNSTAE = sizes::MNSTAV = sizes::MNSTAC = sizes::MNSTAM = 10;
    global::CTIP = true;

    const struct {
        const char* name;
        void (*run)();
    } groups[] = {
        {"alloc_main1a", global::alloc_main1a}, {"alloc_main2", global::alloc_main2},
        {"alloc_main3", global::alloc_main3},   {"alloc_main4a", global::alloc_main4a},
        {"alloc_main4b", global::alloc_main4b}, {"alloc_main5", global::alloc_main5},
        {"alloc_main6", global::alloc_main6},   {"alloc_main7", global::alloc_main7},
        {"alloc_main8", global::alloc_main8},   {"alloc_main12", global::alloc_main12},
        {"alloc_main11", global::alloc_main11},
    };

    std::printf("nodes %d, elements %d, MNEI %d\n", sizes::MNP, sizes::MNE, sizes::MNEI);
    std::size_t before = hyloma::allocated_bytes();
    for (const auto& group : groups) {
        group.run();
        const std::size_t now = hyloma::allocated_bytes();
        std::printf("%-14s %10.1f bytes/node\n", group.name, static_cast<double>(now - before) / np);
        before = now;
    }
    std::printf("%-14s %10.1f bytes/node\n", "total", static_cast<double>(hyloma::allocated_bytes()) / np);
    return 0;
}
