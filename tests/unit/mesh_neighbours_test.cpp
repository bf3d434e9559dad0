// The neighbour tables: the exact rows of small meshes worked by hand, the
// properties every row of a larger irregular grid must have, and the meshes
// whose tables cannot be built (coincident nodes, two neighbours in one
// direction, a node touched by two separate fans, an element naming a node
// twice, overlapping elements), each stopped with its message.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/mesh_setup.hpp"

namespace {

using testing_support::MeshNode;
using testing_support::table_completed;
using testing_support::table_started;
using testing_support::terminating;

std::vector<int> row(const hyloma::Array2<int>& table, int i) {
    std::vector<int> v;
    for (int k = 1; k <= table.size(2); ++k) v.push_back(table(i, k));
    return v;
}

class MeshNeighbours : public testing_support::MeshSetup {};

TEST_F(MeshNeighbours, UnitSquareRowsRunClockwiseFromEast) {
    // The square 1 (0, 0), 2 (1, 0), 3 (1, 1), 4 (0, 1) split along 1-3, and
    // a node 5 that no element uses.
    ASSERT_EQ(set_up({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {5, 5}}, {{1, 2, 3}, {1, 3, 4}}), -1) << log();
    ASSERT_EQ(sizes::MNEI, 4);
    // Node 1: east (2), north (4, key 270), north-east (3, key 315); between
    // east and north lies none of its elements.
    EXPECT_EQ(row(mesh::neitab, 1), (std::vector<int>{1, 2, 4, 3}));
    EXPECT_EQ(row(mesh::neitabele, 1), (std::vector<int>{0, 2, 1, 0}));
    EXPECT_EQ(row(mesh::neitab, 2), (std::vector<int>{2, 1, 3, 0}));
    EXPECT_EQ(row(mesh::neitabele, 2), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(row(mesh::neitab, 3), (std::vector<int>{3, 2, 1, 4}));
    EXPECT_EQ(row(mesh::neitabele, 3), (std::vector<int>{1, 2, 0, 0}));
    EXPECT_EQ(row(mesh::neitab, 4), (std::vector<int>{4, 3, 1, 0}));
    EXPECT_EQ(row(mesh::neitabele, 4), (std::vector<int>{2, 0, 0, 0}));
    EXPECT_EQ(row(mesh::neitab, 5), (std::vector<int>{5, 0, 0, 0}));
    EXPECT_EQ(row(mesh::neitabele, 5), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ((std::vector<int>(mesh::nneigh.begin(), mesh::nneigh.end())), (std::vector<int>{4, 3, 4, 3, 1}));
    EXPECT_EQ(mesh::neimin, 1);
    EXPECT_EQ(mesh::neimax, 4);
    EXPECT_FALSE(mesh::nneighele.allocated());
}

TEST_F(MeshNeighbours, InteriorNodeListsEightNeighboursAndTheirElements) {
    // Eight elements around node 5, the centre of a 3 x 3 grid.
    const std::vector<MeshNode> grid = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    ASSERT_EQ(set_up(grid, {{1, 2, 5}, {2, 3, 5}, {3, 6, 5}, {6, 9, 5}, {9, 8, 5}, {8, 7, 5}, {7, 4, 5}, {4, 1, 5}}),
              -1)
        << log();
    // East, south-east, south, south-west, west, north-west, north, north-east.
    EXPECT_EQ(row(mesh::neitab, 5), (std::vector<int>{5, 6, 3, 2, 1, 4, 7, 8, 9, 0}));
    EXPECT_EQ(row(mesh::neitabele, 5), (std::vector<int>{3, 2, 1, 8, 7, 6, 5, 4, 0, 0}));
    EXPECT_EQ(mesh::nneigh(5), 9);
    // A corner node: two elements, three neighbours, the open side last.
    EXPECT_EQ(row(mesh::neitab, 1), (std::vector<int>{1, 2, 4, 5, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(row(mesh::neitabele, 1), (std::vector<int>{0, 8, 1, 0, 0, 0, 0, 0, 0, 0}));
    // A node on the north side: east, south, west.
    EXPECT_EQ(row(mesh::neitab, 8), (std::vector<int>{8, 9, 5, 7, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(row(mesh::neitabele, 8), (std::vector<int>{5, 6, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(mesh::neimin, 4);
    EXPECT_EQ(mesh::neimax, 9);
}

// A grid of n x n nodes about 1 m apart, moved at random by up to 0.2 m,
// each cell cut along one of its diagonals at random.
void irregular_grid(int n, std::vector<MeshNode>& nodes, std::vector<std::array<int, 3>>& elements) {
    std::mt19937_64 rng(77);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    std::bernoulli_distribution flip(0.5);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) nodes.push_back({i + jitter(rng), j + jitter(rng), 1.0});
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const int a = j * n + i + 1, b = a + 1, c = a + n + 1, d = a + n;
            if (flip(rng)) {
                elements.push_back({a, b, c});
                elements.push_back({a, c, d});
            } else {
                elements.push_back({a, b, d});
                elements.push_back({b, c, d});
            }
        }
}

TEST_F(MeshNeighbours, IrregularGridTablesAreConsistent) {
    std::vector<MeshNode> nodes;
    std::vector<std::array<int, 3>> elements;
    irregular_grid(50, nodes, elements);
    ASSERT_EQ(set_up(nodes, elements), -1) << log();
    const int np = mesh::NP, ne = mesh::NE;

    std::set<std::pair<int, int>> edges;
    std::map<int, int> fans;  // element -> number of rows it appears in
    for (int i = 1; i <= np; ++i) {
        const int m = mesh::nneigh(i);
        ASSERT_GE(m, 3) << "node " << i;
        EXPECT_EQ(mesh::neitab(i, 1), i);
        for (int k = m + 1; k <= sizes::MNEI; ++k) EXPECT_EQ(mesh::neitab(i, k), 0);
        double previous = -1.0;
        for (int k = 2; k <= m; ++k) {
            const int q = mesh::neitab(i, k);
            // Symmetric: i is in the row of each of its neighbours.
            bool back = false;
            for (int l = 2; l <= mesh::nneigh(q); ++l) back = back || mesh::neitab(q, l) == i;
            EXPECT_TRUE(back) << i << " " << q;
            edges.insert({std::min(i, q), std::max(i, q)});
            // Clockwise from east: the angle below the x axis grows.
            double angle = -std::atan2(mesh::Y(q) - mesh::Y(i), mesh::X(q) - mesh::X(i));
            if (angle < 0) angle += 2 * M_PI;
            EXPECT_GT(angle, previous) << "node " << i;
            previous = angle;
        }
        // Entry k lies between neighbours k and k + 1, with i as a corner.
        for (int k = 1; k < m; ++k) {
            const int e = mesh::neitabele(i, k);
            if (e == 0) continue;
            ++fans[e];
            const int A = mesh::neitab(i, k + 1);
            const int B = k + 1 == m ? mesh::neitab(i, 2) : mesh::neitab(i, k + 2);
            const std::set<int> corners = {mesh::nm(e, 1), mesh::nm(e, 2), mesh::nm(e, 3)};
            EXPECT_EQ(corners, (std::set<int>{i, A, B})) << "node " << i << " entry " << k;
        }
        for (int k = m; k <= sizes::MNEI; ++k) EXPECT_EQ(mesh::neitabele(i, k), 0);
    }
    // Every element in the fan of each of its three nodes, once.
    ASSERT_EQ(static_cast<int>(fans.size()), ne);
    for (const auto& [e, count] : fans) EXPECT_EQ(count, 3) << "element " << e;
    // Euler's formula for a mesh without holes.
    EXPECT_EQ(static_cast<int>(edges.size()), np + ne - 1);
}

TEST_F(MeshNeighbours, TablesThatCannotBeBuiltStopTheRun) {
    const std::string fatal = "ERROR: neighb: !!!!!!!!!!  FATAL ERROR !!!!!!!!! ";
    const std::string end = "!!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!\n";
    struct Case {
        const char* name;
        std::vector<MeshNode> nodes;
        std::vector<std::array<int, 3>> elements;
        std::string error;
    };
    const Case cases[] = {
        // Nodes 2 and 4, and 5 and 6, share their places; node 2 comes first.
        {"coincident nodes",
         {{0, 0}, {1, 0}, {0, 1}, {1, 0}, {3, 3}, {3, 3}, {4, 3}},
         {{5, 7, 6}, {1, 2, 3}, {2, 4, 3}},
         fatal + "NODES 2 AND 4 HAVE THE SAME COORDINATES." + end},
        // Elements (1, 2, 4) and (1, 3, 4) overlap; 2 and 3 both lie east of 1.
        {"two neighbours in one direction",
         {{0, 0}, {1, 0}, {2, 0}, {1, 1}},
         {{1, 2, 4}, {1, 3, 4}},
         fatal + "NODE 1 HAS THE NEIGHBORS 2 AND 3 IN THE SAME DIRECTION: ELEMENTS AROUND IT OVERLAP. " + end},
        // Node 1 is the tip of two separate triangles: four neighbours, two
        // elements, a table four wide.
        {"two fans at one node",
         {{0, 0}, {1, 0}, {1, 1}, {-1, 0}, {-1, -1}},
         {{1, 2, 3}, {1, 4, 5}},
         fatal +
             "THE DIMENSIONING PARAMETER MNEI IS TOO SMALL. THERE IS A PROBLEM WITH THE DYNAMIC MEMORY ALLOCATION. " +
             end},
        {"element naming a node twice",
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
         {{1, 2, 3}, {2, 4, 4}},
         fatal + "ELEMENT 2 NAMES NODE 4 MORE THAN ONCE. " + end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        EXPECT_EQ(set_up(c.nodes, c.elements), 1);
        EXPECT_EQ(geometry_log(), table_started + c.error + terminating);
    }
}

TEST_F(MeshNeighbours, ElementMissingFromAFanStopsTheRun) {
    struct Case {
        const char* name;
        std::vector<std::array<int, 3>> elements;
        std::string log;
    };
    // The unit square and a node 5 inside its lower right half.
    const std::vector<MeshNode> nodes = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.7, 0.3}};
    const Case cases[] = {
        // The same triangle twice: the second takes the first one's place.
        {"element given twice", {{1, 2, 3}, {1, 3, 4}, {1, 2, 3}},
         table_completed(1, 4) + "ERROR: initializeMesh: !!!!!!!!!!  FATAL ERROR !!!!!!!!! ELEMENT 1 OVERLAPS "
                                 "ANOTHER ELEMENT AT NODE 1. "},
        // Element 4 covers elements 1 and 2, which share node 5.
        {"element covering others", {{1, 2, 5}, {2, 3, 5}, {1, 3, 4}, {1, 2, 3}},
         table_completed(3, 5) + "ERROR: initializeMesh: !!!!!!!!!!  FATAL ERROR !!!!!!!!! ELEMENT 4 OVERLAPS "
                                 "ANOTHER ELEMENT AT NODE 1. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        EXPECT_EQ(set_up(nodes, c.elements), 1);
        EXPECT_EQ(geometry_log(),
                  table_started + c.log + "!!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!\n" + terminating);
    }
}

}  // namespace
