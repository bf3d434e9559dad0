// Benchmark of the k-d tree: builds a tree over a million random points in a
// square of 100 km and times a million nearest-point queries, for the one
// nearest point and for the six and hundred nearest that the gridded wind
// reader and the station locator ask for. Each is timed twice: with the
// query points in random order (every query starts cold in memory) and swept
// in rows of 1 km, as mesh nodes in file order usually come.
//
// Usage: kdtree_bench [points] [queries]
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench_support.hpp"
#include "KDTREE2/kdtree2.hpp"

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int queries = argc > 2 ? std::atoi(argv[2]) : 1000000;
    if (n < 1 || queries < 1) {
        std::fprintf(stderr, "usage: kdtree_bench [points >= 1] [queries >= 1]\n");
        return 1;
    }

    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> u(0.0, 100000.0);
    std::vector<double> points(2 * static_cast<std::size_t>(n));
    for (double& v : points) v = u(rng);
    std::vector<std::array<double, 2>> random_probe(static_cast<std::size_t>(queries));
    for (auto& q : random_probe) q = {u(rng), u(rng)};
    auto swept_probe = random_probe;
    std::sort(swept_probe.begin(), swept_probe.end(), [](const auto& a, const auto& b) {
        const double ra = std::floor(a[1] / 1000.0);
        const double rb = std::floor(b[1] / 1000.0);
        return ra != rb ? ra < rb : a[0] < b[0];
    });

    auto start = std::chrono::steady_clock::now();
    auto tree = kdtree2_module::kdtree2_create(points.data(), 2, n, std::nullopt, true, true);
    const double build = bench::seconds_since(start);
    std::printf("build over %d points: %.3f s (%.1f ns per point), %zu nodes, %.1f bytes per point\n", n, build,
                1e9 * build / n, tree->nodes.size(),
                static_cast<double>(tree->nodes.size() * sizeof(kdtree2_module::Tree_node) +
                                    tree->boxes.size() * sizeof(kdtree2_module::Interval) +
                                    tree->permutation.size() * sizeof(int) +
                                    tree->rearranged_data.size() * sizeof(double)) /
                    n);

    for (int nn : {1, 6, 100}) {
        if (nn > n) break;
        std::vector<kdtree2_module::Kdtree2_result> results(static_cast<std::size_t>(nn));
        for (const auto* probe : {&random_probe, &swept_probe}) {
            double checksum = 0.0;
            start = std::chrono::steady_clock::now();
            for (const auto& q : *probe) {
                kdtree2_module::kdtree2_n_nearest(*tree, q, nn, results);
                checksum += results[0].dis;
            }
            const double t = bench::seconds_since(start);
            std::printf("%d %s queries of the %d nearest: %.3f s (%.1f ns per query), checksum %.6e\n", queries,
                        probe == &random_probe ? "random" : "swept", nn, t, 1e9 * t / queries, checksum);
        }
    }
    kdtree2_module::kdtree2_destroy(tree);
    return 0;
}
