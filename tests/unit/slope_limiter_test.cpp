// The elemental slope limiter on the 3 x 3 grid of the core fixture (eight
// triangles of 100 m legs around the middle node 5): a node whose element
// slope reaches its limit takes the area-weighted mean of the mean
// elevations of its wet elements, computed from the elevations before any
// node changes; the reports come once per node in the run with their exact
// texts; a negative value only reports; and the edge cases of the limiter's
// switches.
#include <gtest/gtest.h>

#include <string>

#include "global/global.hpp"
#include "gwce/slope_limiter.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "support/core_setup.hpp"

namespace {

namespace na = nodalattributes;
using testing_support::CoreState;

class SlopeLimiter : public CoreState {
protected:
    // The grid at rest, the attribute loaded with the limit 1.0 (never
    // reached here) at every node but those given.
    void grid(std::initializer_list<std::pair<int, double>> limits) {
        build(testing_support::grid_nodes(100.0, 10.0), testing_support::grid_elements, 30.0);
        na::loadeleslopelim = true;
        na::elemental_slope_limiter_grad_max.fill(1.0);
        for (const auto& [n, G] : limits) na::elemental_slope_limiter_grad_max(n) = G;
        gwce::init_slope_limiter();
        global::eslonoff.fill(0.0);
        mark_ = log().size();
    }
    // A hump of 0.3 m at node 5 on a still surface, and more at the nodes
    // given.
    static void hump(std::initializer_list<std::pair<int, double>> more = {}) {
        global::eta2.fill(0.0);
        global::eta2(5) = 0.3;
        for (const auto& [n, eta] : more) global::eta2(n) = eta;
    }
    std::string new_log() { return log().substr(mark_); }
    std::size_t mark_ = 0;
};

TEST_F(SlopeLimiter, LimitedNodeTakesTheAreaWeightedMeanOfItsWetElements) {
    // Node 5 (limit 1e-3, every slope around it 3e-3 or more) takes the mean
    // over its eight equal elements: two hold 0.1 at node 1, so
    // (2 (0.4 / 3) + 6 (0.3 / 3)) / 8; node 9 (limit 0) the mean of its two
    // elements, (0.3 / 3); node 1 keeps 0.1. The elevations themselves are
    // averaged, also in a linear run.
    for (int nlfa : {1, 0}) {
        grid({{5, 1.0e-3}, {9, 0.0}});
        global::ifnlfa = nlfa;
        hump({{1, 0.1}});
        ASSERT_EQ(testing_support::stop_status([] { gwce::limit_slopes(4, 120.0); }), -1) << log();
        EXPECT_NEAR(global::eta2(5), (2.0 * 0.4 / 3.0 + 6.0 * 0.3 / 3.0) / 8.0, 1e-16) << nlfa;
        EXPECT_NEAR(global::eta2(9), 0.1, 1e-16) << nlfa;
        EXPECT_EQ(global::eta2(1), 0.1) << nlfa;
        for (int n : {2, 3, 4, 6, 7, 8}) EXPECT_EQ(global::eta2(n), 0.0) << n;
        TearDown();
        SetUp();
    }
}

TEST_F(SlopeLimiter, EachNodeIsReportedOnceInTheRunWithTheSlopeOfItsFirstElement) {
    // Elements in order: the first around node 5 has the slope 3e-3 and
    // makes it active; node 3, a threshold of -1e-4, is reported and not
    // limited, node 7, a threshold of -1e-2 above its slopes, is not
    // reported; node 9 (limit 0) is turned on in element 4. A second pass
    // limits nodes 5 and 9 again and reports nothing.
    grid({{5, 1.0e-3}, {3, -1.0e-4}, {7, -1.0e-2}, {9, 0.0}});
    hump();
    ASSERT_EQ(testing_support::stop_status([] { gwce::limit_slopes(7, 210.0); }), -1) << log();
    const std::string first =
        "INFO: check_slopes: Elemental slope limiter turned on at fulldomain node 5 where the elemental slope is  "
        "3.0000E-003 and the maximum elemental slope is  1.0000E-003 on time step 7 and time =  2.10000000E+02.\n"
        "INFO: check_slopes: Maximum elemental slope exceeded at fulldomain node 3 where the elemental slope is  "
        "3.0000E-003 and the maximum elemental slope is -1.0000E-004 on time step 7 and time =  2.10000000E+02.\n"
        "INFO: check_slopes: Elemental slope limiter turned on at fulldomain node 9 where the elemental slope is  "
        "3.0000E-003 and the maximum elemental slope is  0.0000E+000 on time step 7 and time =  2.10000000E+02.\n";
    EXPECT_EQ(new_log(), first);
    EXPECT_EQ(global::eta2(3), 0.0);
    EXPECT_NEAR(global::eta2(5), 0.1, 1e-16);
    hump();
    ASSERT_EQ(testing_support::stop_status([] { gwce::limit_slopes(8, 240.0); }), -1) << log();
    EXPECT_EQ(new_log(), first);
    EXPECT_NEAR(global::eta2(5), 0.1, 1e-16);
    EXPECT_NEAR(global::eta2(9), 0.1, 1e-16);
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(global::eslonoff(n), n == 5 || n == 9 ? 1.0 : 0.0) << n;
    EXPECT_TRUE(na::elemental_slope_limiter_max_exceeded(3));
}

TEST_F(SlopeLimiter, EachStepChecksTheSlopesOfItsOwnWetElementsOnly) {
    // Node 5 limited in a step with the hump; in the next step the surface
    // is gentle (slopes of 5e-4 under the limit 1e-3) and it keeps its level.
    grid({{5, 1.0e-3}});
    hump();
    gwce::limit_slopes(1, 30.0);
    EXPECT_TRUE(na::elemental_slope_limiter_active(5));
    hump({{5, 0.05}});
    gwce::limit_slopes(2, 60.0);
    EXPECT_FALSE(na::elemental_slope_limiter_active(5));
    EXPECT_EQ(global::eta2(5), 0.05);
    TearDown();
    SetUp();

    // A steep corner at node 3 whose two elements are switched off: no
    // node around it is checked against their slope.
    grid({{2, 1.0e-3}, {3, 1.0e-3}, {5, 1.0e-3}, {6, 1.0e-3}});
    global::eta2.fill(0.0);
    global::eta2(3) = 0.5;
    global::noff(2) = 0;
    global::noff(3) = 0;
    mesh::totalAreaCalc();
    gwce::limit_slopes(1, 30.0);
    for (int n = 1; n <= 9; ++n) EXPECT_FALSE(na::elemental_slope_limiter_active(n)) << n;
    EXPECT_EQ(new_log(), "");
    EXPECT_EQ(global::eta2(3), 0.5);
}

TEST_F(SlopeLimiter, EdgeCasesOfTheSwitches) {
    // A flat surface activates only the nodes of limit 0 and keeps every
    // level.
    grid({{1, 0.0}, {5, 0.0}});
    global::eta2.fill(0.25);
    gwce::limit_slopes(1, 30.0);
    for (int n = 1; n <= 9; ++n) {
        EXPECT_EQ(na::elemental_slope_limiter_active(n), n == 1 || n == 5) << n;
        EXPECT_EQ(global::eta2(n), 0.25) << n;
    }
    TearDown();
    SetUp();

    // Dry elements are neither checked nor averaged: with node 2 dry, node 1
    // keeps only element 8 {4, 1, 5} and node 5 seven elements.
    grid({{1, 0.0}, {5, 0.0}});
    hump({{1, 0.1}});
    global::nodecode(2) = 0;
    global::nnodecode(2) = 0;
    mesh::totalAreaCalc();
    gwce::limit_slopes(1, 30.0);
    EXPECT_NEAR(global::eta2(1), 0.4 / 3.0, 1e-16);
    EXPECT_NEAR(global::eta2(5), (0.4 / 3.0 + 5.0 * 0.3 / 3.0) / 6.0, 1e-16);
    TearDown();
    SetUp();

    // An active node without wet area keeps its level; without the
    // attribute nothing changes.
    grid({{5, 0.0}});
    hump();
    gwce::check_slopes(1, 30.0);
    mesh::totalarea(5) = 0.0;
    gwce::apply_slope_limits(global::eta2, sizes::MNP);
    EXPECT_EQ(global::eta2(5), 0.3);
    mesh::totalAreaCalc();
    na::loadeleslopelim = false;
    gwce::apply_slope_limits(global::eta2, sizes::MNP);
    EXPECT_EQ(global::eta2(5), 0.3);
}

}  // namespace
