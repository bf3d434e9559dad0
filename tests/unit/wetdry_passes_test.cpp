// Wetting and drying on hand-set states: the depths at which a node dries
// and the lift below 0.8 h0, landlocked nodes, the wetting of a dry node
// from its higher neighbour with the friction of the supplying node, the
// element drying rule, and the count of changes.
#include <gtest/gtest.h>

#include <cmath>

#include "global/global.hpp"
#include "global/records.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "support/core_setup.hpp"
#include "wetdry/wetdry.hpp"

namespace {

using testing_support::CoreState;
using testing_support::grid_elements;
using testing_support::grid_nodes;
using testing_support::MeshNode;

class WetDry : public CoreState {
protected:
    // The state of a wetting and drying run with h0 = 0.5 m, so the wetting
    // depth is 0.6 m and the lift depth 0.4 m.
    void start(const std::vector<MeshNode>& nodes, const std::vector<std::array<int, 3>>& elements) {
        global::h0 = 0.5;
        build(nodes, elements, 10.0);
        global::NOLIFA = 2;
        wetdry::initializewettinganddrying();
        wetdry::velmin = 0.01;
        global::ncchange = 0;
    }
    void expect_lift_from_neighbours(double bed6, double eta6, double lowered6);
    // Node n on a bed d below the datum (negative above) with surface e.
    static void set_node(int n, double d, double e) {
        mesh::DP(n) = d;
        global::eta2(n) = e;
    }
};

const std::vector<MeshNode> triangle = {{0.0, 0.0, 10.0}, {100.0, 0.0, 10.0}, {0.0, 100.0, 10.0}};

TEST_F(WetDry, ShallowNodesDryAndTheirLandlockedNeighboursWithThem) {
    start(grid_nodes(100.0, 10.0), grid_elements);
    EXPECT_DOUBLE_EQ(wetdry::hoff, 0.6);
    EXPECT_DOUBLE_EQ(wetdry::habsmin, 0.4);
    // Three corners on a beach 1 m above the datum: depth exactly h0,
    // between 0.8 h0 and h0, and below 0.8 h0; a fourth just deep enough.
    set_node(1, -1.0, 1.5);
    set_node(3, -1.0, 1.45);
    set_node(9, -1.0, 1.25);
    set_node(7, -1.0, 1.6);
    wetdry::computewettinganddrying(1);

    const int expected_codes[10] = {0, 0, 0, 0, 1, 1, 0, 1, 1, 0};
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(global::nodecode(n), expected_codes[n]) << n;
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(global::nnodecode(n), global::nodecode(n)) << n;
    EXPECT_EQ(global::eta2(1), 1.5);
    EXPECT_EQ(global::eta2(3), 1.45);
    EXPECT_DOUBLE_EQ(global::eta2(9), 1.4);
    // Nodes 2 and 6 had only elements with a dry corner: landlocked, with
    // no wet area and an element count of 1.
    EXPECT_EQ(mesh::mju(2), 1);
    EXPECT_EQ(mesh::totalarea(2), 0.0);
    EXPECT_EQ(mesh::mju(5), 2);
    EXPECT_DOUBLE_EQ(mesh::totalarea(5), 10000.0);
    // Three nodes dried by depth, two landlocked; no element changed.
    EXPECT_EQ(global::ncchange, 5);
}

// The water of the lift comes from the wet nodes around the lifted one, each
// giving the share of the area it has in common with it, lowered by that over
// the area its surface spans, and none below the wetting depth: node 9 (a
// third of two elements of 5000 m^2) lifted by 0.15 m gives 1000 m^3 from
// node 5 (two of its eight element thirds shared), 6 and 8 (one of two).
// Node 6 stands on a bed bed6 below the datum with the surface eta6 and is
// lowered by lowered6.
void WetDry::expect_lift_from_neighbours(double bed6, double eta6, double lowered6) {
    start(grid_nodes(100.0, 10.0), grid_elements);
    set_node(9, -1.0, 1.25);
    set_node(6, bed6, eta6);
    const auto volume = [] {
        double v = 0.0;
        for (int e = 1; e <= mesh::NE; ++e)
            v += mesh::areas(e) / 6.0 *
                 (global::eta2(mesh::nm(e, 1)) + global::eta2(mesh::nm(e, 2)) + global::eta2(mesh::nm(e, 3)));
        return v;
    };
    const double before = volume();
    wetdry::computewettinganddrying(1);
    EXPECT_EQ(global::nodecode(9), 0);
    EXPECT_DOUBLE_EQ(global::eta2(9), 1.4);
    EXPECT_NEAR(global::eta2(5), -0.01875, 1e-12);
    EXPECT_NEAR(global::eta2(8), -0.0375, 1e-12);
    EXPECT_NEAR(global::eta2(6), eta6 - lowered6, 1e-12);
    for (int n : {1, 2, 3, 4, 7}) EXPECT_EQ(global::eta2(n), 0.0) << n;
    // The mesh gains only what node 6 could not give.
    EXPECT_NEAR(volume() - before, (0.0375 - lowered6) * 10000.0 / 3.0, 1e-6);
}

TEST_F(WetDry, TheLiftOfADryingNodeComesFromItsWetNeighbours) { expect_lift_from_neighbours(10.0, 0.0, 0.0375); }

TEST_F(WetDry, ANeighbourNearTheWettingDepthGivesWhatItHolds) {
    // 0.62 m of water at the datum, 0.02 m above the wetting depth.
    expect_lift_from_neighbours(0.62, 0.0, 0.02);
}

TEST_F(WetDry, DryNodeWetsFromItsHigherNeighbourAgainstItsFriction) {
    // Quadratic friction: the velocity the head drives through the distance
    // DIST against the friction of a flow at velmin, floored at 1e-4.
    struct Case {
        int dry;
        double e2, e3;  // surfaces of the two others, in element order
        int supplier;   // 0: not wetted
    };
    for (const Case& c : {Case{1, 1.6, 1.6, 2}, Case{1, 1.6, 1.7, 3}, Case{2, 1.6, 1.6, 3}, Case{3, 1.6, 1.6, 1},
                          Case{1, 1.4, 1.45, 0}}) {
        start(triangle, {{1, 2, 3}});
        nodalattributes::ifnlbf = 1;
        nodalattributes::FRIC.fill(0.0025);
        const int others[2] = {c.dry % 3 + 1, (c.dry + 1) % 3 + 1};
        set_node(c.dry, -1.0, 1.5);
        set_node(others[0], 10.0, c.e2);
        set_node(others[1], 10.0, c.e3);
        global::nodecode(c.dry) = global::nnodecode(c.dry) = 0;
        wetdry::computewettinganddrying(1);

        EXPECT_EQ(global::nodecode(c.dry), c.supplier != 0 ? 1 : 0) << c.dry << " " << c.e2 << " " << c.e3;
        if (c.supplier != 0) {
            EXPECT_EQ(global::ncchange, 1);
        }
        for (int s = 1; s <= 3; ++s) {
            if (s != c.supplier) {
                EXPECT_EQ(global::tk(s), 0.0) << s;
                continue;
            }
            const double dist = std::hypot(mesh::X(c.dry) - mesh::X(s), mesh::Y(c.dry) - mesh::Y(s));
            const double H = 10.0 + global::eta2(s);
            const double vel = global::g * ((global::eta2(s) - 1.5) / dist) / 1.0e-4;
            EXPECT_DOUBLE_EQ(global::tk(s), 0.0025 * (vel / H)) << s;
            EXPECT_EQ(global::tkm(1, s), global::tk(s));
            EXPECT_EQ(global::tkm(2, s), global::tk(s));
        }
        TearDown();
        SetUp();
    }
}

TEST_F(WetDry, ShallowWetNeighbourWetsNothing) {
    start(triangle, {{1, 2, 3}});
    nodalattributes::iflinbf = 1;
    nodalattributes::FRIC.fill(0.0025);
    set_node(1, -1.0, 1.5);
    set_node(2, 10.0, 1.6);
    set_node(3, -1.05, 1.6);  // 0.55 m deep: wet, but below the wetting depth
    global::nodecode(1) = global::nnodecode(1) = 0;
    wetdry::computewettinganddrying(1);
    EXPECT_EQ(global::nodecode(1), 0);
    EXPECT_EQ(global::tk(2), 0.0);
}

TEST_F(WetDry, ElementOffWhenItsHigherSideIsTooShallow) {
    // Node 2 is wet but shallower than the wetting depth. A shared lowest
    // elevation keeps the element on; one strictly lowest node switches it
    // off, and its three nodes, left without an active element, dry.
    struct Case {
        double e3;
        int noff;
        int ncchange;
    };
    for (const Case& c : {Case{0.5, 1, 0}, Case{0.4, 0, 4}}) {
        start(triangle, {{1, 2, 3}});
        set_node(1, 10.0, 1.0);
        set_node(2, 0.05, 0.5);
        set_node(3, 10.0, c.e3);
        wetdry::computewettinganddrying(1);
        EXPECT_EQ(global::noff(1), c.noff) << c.e3;
        for (int n = 1; n <= 3; ++n) EXPECT_EQ(global::nodecode(n), c.noff) << n;
        EXPECT_EQ(global::ncchange, c.ncchange);
        EXPECT_EQ(mesh::mju(1), 1);
        // Without element drying the element stays on.
        TearDown();
        SetUp();
        start(triangle, {{1, 2, 3}});
        wetdry::noffactive = false;
        set_node(1, 10.0, 1.0);
        set_node(2, 0.05, 0.5);
        set_node(3, 10.0, c.e3);
        wetdry::computewettinganddrying(1);
        wetdry::noffactive = true;
        EXPECT_EQ(global::noff(1), 1);
        EXPECT_EQ(global::ncchange, 0);
        TearDown();
        SetUp();
    }
}

TEST_F(WetDry, WhileTheBedChangesDeepElementsWetWithoutAVelocityTest) {
    // A dry node 10 m deep beside two wet nodes at its own level: no head,
    // so the neighbour wetting leaves it dry; while a bathymetry transition
    // runs (up to one step past its end) the element is deep enough and the
    // node wets, with the friction of a flow at velmin on its own depth.
    for (const double time : {100.0, 110.0, 120.0}) {
        SCOPED_TRACE(time);
        start(triangle, {{1, 2, 3}});
        global::NDDT = 1;
        global::btime_end = 100.0;
        global::TimeLoc = time;
        nodalattributes::iflinbf = 0;
        nodalattributes::ifnlbf = 1;
        nodalattributes::FRIC.fill(0.0025);
        for (int n = 1; n <= 3; ++n) set_node(n, 10.0, 0.0);
        global::nodecode(1) = global::nnodecode(1) = 0;
        wetdry::computewettinganddrying(1);
        const bool wets = time <= 110.0;
        EXPECT_EQ(global::nodecode(1), wets ? 1 : 0);
        if (wets) {
            EXPECT_DOUBLE_EQ(global::tk(1), 0.0025 * (0.01 / 10.0));
            EXPECT_EQ(global::tkm(1, 1), global::tk(1));
            EXPECT_EQ(global::tkm(2, 1), global::tk(1));
        }
        TearDown();
        SetUp();
    }
}

TEST_F(WetDry, NothingChangesWithoutWettingAndDrying) {
    start(grid_nodes(100.0, 10.0), grid_elements);
    global::NOLIFA = 1;
    set_node(1, -1.0, 1.2);
    wetdry::computewettinganddrying(1);
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(global::nodecode(n), 1);
    EXPECT_EQ(global::eta2(1), 1.2);
    EXPECT_EQ(global::ncchange, 0);
}

}  // namespace
