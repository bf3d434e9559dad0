// The sponge factors of the elevation boundary: the two nearest boundary
// nodes in the order the boundary offers them, the distance to the line
// through them over the distance scale, and the nodes at the boundary
// itself.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "read_input/sponge.hpp"
#include "runtime/arrays.hpp"
#include "support/fresh_state.hpp"

namespace {

struct Layout {
    const char* what;
    std::vector<std::pair<double, double>> nodes;
    std::vector<int> boundary;  // node numbers, in boundary order
    double distance;
    std::vector<double> expected;
};

class SpongeFactors : public testing_support::FreshState {
protected:
    std::vector<double> factors(const Layout& c) {
        const int np = static_cast<int>(c.nodes.size());
        const int nb = static_cast<int>(c.boundary.size());
        hyloma::allocate(x, "x", np, 0.0);
        hyloma::allocate(y, "y", np, 0.0);
        hyloma::allocate(sponge, "sponge", np, -7.0);
        hyloma::allocate(boundary, "nbd", nb, 0);
        for (int j = 1; j <= np; ++j) {
            x(j) = c.nodes[j - 1].first;
            y(j) = c.nodes[j - 1].second;
        }
        for (int k = 1; k <= nb; ++k) boundary(k) = c.boundary[k - 1];
        sponge_factors(x, y, np, boundary, nb, c.distance, sponge);
        std::vector<double> out;
        for (int j = 1; j <= np; ++j) out.push_back(sponge(j));
        hyloma::deallocate(x);
        hyloma::deallocate(y);
        hyloma::deallocate(sponge);
        hyloma::deallocate(boundary);
        return out;
    }

    hyloma::Array1<double> x;
    hyloma::Array1<double> y;
    hyloma::Array1<double> sponge;
    hyloma::Array1<int> boundary;
};

}  // namespace

TEST_F(SpongeFactors, DistanceToTheLineThroughTheTwoNearestBoundaryNodes) {
    const double r2 = 1.0 / std::sqrt(2.0);
    const std::vector<Layout> cases = {
        {"a boundary of equal x: the offset in x, none beyond 2 S",
         {{0, 0}, {0, 10}, {0, 20}, {5, 10}, {15, 10}, {40, 10}},
         {1, 2, 3},
         10.0,
         {0, 0, 0, 0.5, 1, 1}},
        {"a boundary of equal y: the offset in y",
         {{0, 0}, {10, 0}, {5, 3}, {5, -7}},
         {1, 2},
         10.0,
         {0, 0, 0.3, 0.7}},
        {"a sloped boundary: the perpendicular distance",
         {{0, 0}, {10, 10}, {10, 0}},
         {1, 2},
         10.0,
         {0, 0, r2}},
        {"one candidate only",
         {{0, 0}, {100, 0}, {5, 0}},
         {1, 2},
         10.0,
         {0, 0, 1}},
        // Boundary order A (5, 0), B (0, 8), C (3, 3) seen from (0, 0): C
        // displaces A from slot 1 and A is not kept, so the line runs
        // through C and B (the two nearest would be C and A, 4.1603).
        {"a nearer candidate displaces slot 1 and the old one goes",
         {{5, 0}, {0, 8}, {3, 3}, {0, 0}},
         {1, 2, 3},
         10.0,
         {0, 0, 0, 8.0 / std::sqrt(34.0 / 9.0) / 10.0}},
        // Boundary order B (4, 0), A (0, 12), C (0, 6) from (0, 0): C is not
        // nearer than B (slot 1) but nearer than A (slot 2): the line through
        // B and C (through B and A it would be 0.3795).
        {"a candidate between the two slots replaces slot 2",
         {{0, 12}, {4, 0}, {0, 6}, {0, 0}},
         {2, 1, 3},
         10.0,
         {0, 0, 0, 6.0 / std::sqrt(3.25) / 10.0}},
        // (20, 0) lies exactly 2 S from the node, and still counts.
        {"a candidate at exactly twice the distance scale",
         {{20, 0}, {12, 0}, {0, 0}, {0, 5}},
         {1, 2},
         10.0,
         {0, 0, 0, 1}},
        {"a negative distance scale: no sponge, even on the boundary",
         {{0, 0}, {0, 10}, {5, 5}},
         {1, 2},
         -1.0,
         {1, 1, 1}},
        {"a zero distance scale: 0 on the boundary and at its positions, 1 elsewhere",
         {{0, 0}, {0, 10}, {0, 10}, {1, 0}},
         {1, 2},
         0.0,
         {0, 0, 0, 1}},
        // Boundary nodes 1 and 2 coincide: the line runs through 1 and 3
        // (equal y, 0.4), not through the two coincident points (equal x,
        // which would give 0.5).
        {"a boundary node at the position of one in a slot is skipped",
         {{0, 0}, {0, 0}, {10, 0}, {5, 4}},
         {1, 2, 3},
         10.0,
         {0, 0, 0, 0.4}},
    };
    for (const Layout& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> got = factors(c);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t j = 0; j < got.size(); ++j) EXPECT_NEAR(got[j], c.expected[j], 1e-12) << "node " << j + 1;
    }
}

TEST_F(SpongeFactors, NoBoundaryLeavesEveryFactorAtOne) {
    const std::vector<double> got = factors({"no boundary", {{0, 0}, {1, 1}}, {}, 10.0, {}});
    EXPECT_EQ(got, (std::vector<double>{1, 1}));
}
