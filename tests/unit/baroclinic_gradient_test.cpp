// The depth-integrated baroclinic pressure gradient of a 2D run on a 3 x 3
// grid, against hand values: nothing from a uniform density on a flat
// surface, g ramp H/2 grad b from a density that varies linearly in x, the
// density excess times the surface slope, no elevation term in a linear
// run, and nothing (with no wet area) at a node whose elements are all dry.
#include <gtest/gtest.h>

#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "support/core_setup.hpp"
#include "timestep/forcing.hpp"

namespace {

using testing_support::CoreState;
using testing_support::grid_elements;
using testing_support::grid_nodes;

class Baroclinic : public CoreState {
protected:
    // The grid, 100 m spacing, 10 m deep, with a surface at eta and the
    // density anomaly sigma_t(x) at every node; the step's clears done.
    void set(double eta, double sigma0, double slope_x) {
        build(grid_nodes(100.0, 10.0), grid_elements, 30.0);
        using namespace global;
        CBaroclinic = true;
        g = 9.81;
        ramp = 0.5;
        for (int n = 1; n <= mesh::NP; ++n) {
            eta1(n) = eta2(n) = eta;
            dasigt(n) = sigma0 + slope_x * mesh::X(n);
            vidbcpdxoh(n) = vidbcpdyoh(n) = 0.0;
        }
    }
};

TEST_F(Baroclinic, UniformDensityOnAFlatSurfaceGivesExactlyNothing) {
    set(0.3, 24.0, 0.0);
    hyloma::set_baroclinic_gradient_2d();
    for (int n = 1; n <= mesh::NP; ++n) {
        EXPECT_EQ(global::vidbcpdxoh(n), 0.0) << n;
        EXPECT_EQ(global::vidbcpdyoh(n), 0.0) << n;
    }
}

TEST_F(Baroclinic, LinearDensityGivesTheRampedHalfDepthGradientAtEveryNode) {
    // b = sigma_t / 1000 rises by 2e-6 per metre; surface 0.4 m, so the
    // half depth is 5.2 m at every node.
    const double slope = 2.0e-3;
    set(0.4, 20.0, slope);
    hyloma::set_baroclinic_gradient_2d();
    const double expected = 0.5 * 9.81 * (10.4 / 2.0) * slope / 1000.0;
    for (int n = 1; n <= mesh::NP; ++n) {
        EXPECT_NEAR(global::vidbcpdxoh(n), expected, 1.0e-12 * expected) << n;
        EXPECT_NEAR(global::vidbcpdyoh(n), 0.0, 1.0e-12 * expected) << n;
    }
    // The wet area of each node is totalled anew: the middle node has all
    // eight elements of 5000 m^2, every outer node two.
    EXPECT_DOUBLE_EQ(mesh::totalarea(5), 8 * 5000.0);
    EXPECT_DOUBLE_EQ(mesh::totalarea(3), 2 * 5000.0);
}

TEST_F(Baroclinic, DensityExcessTimesTheSurfaceSlopeAndNoneInALinearRun) {
    // A uniform anomaly of 25 on a surface rising 1e-5 per metre in y:
    // g ramp b d(eta)/dy; a linear run (ifnlfa 0) drops that term.
    set(0.0, 25.0, 0.0);
    for (int n = 1; n <= mesh::NP; ++n) global::eta2(n) = 1.0e-5 * mesh::Y(n);
    hyloma::set_baroclinic_gradient_2d();
    const double expected = 0.5 * 9.81 * 0.025 * 1.0e-5;
    for (int n = 1; n <= mesh::NP; ++n) {
        EXPECT_NEAR(global::vidbcpdyoh(n), expected, 1.0e-12 * expected) << n;
        EXPECT_NEAR(global::vidbcpdxoh(n), 0.0, 1.0e-12 * expected) << n;
        global::vidbcpdxoh(n) = global::vidbcpdyoh(n) = 0.0;
    }
    global::ifnlfa = 0;
    hyloma::set_baroclinic_gradient_2d();
    for (int n = 1; n <= mesh::NP; ++n) EXPECT_EQ(global::vidbcpdyoh(n), 0.0) << n;
}

TEST_F(Baroclinic, ANodeWithoutWetElementsGetsNothing) {
    // Node 3 (a corner) dry: its two elements drop out; node 3 gets 0 and
    // no wet area, the others the plain value.
    const double slope = 2.0e-3;
    set(0.0, 20.0, slope);
    global::nodecode(3) = 0;
    hyloma::set_baroclinic_gradient_2d();
    EXPECT_EQ(global::vidbcpdxoh(3), 0.0);
    EXPECT_EQ(mesh::totalarea(3), 0.0);
    const double expected = 0.5 * 9.81 * 5.0 * slope / 1000.0;
    EXPECT_NEAR(global::vidbcpdxoh(5), expected, 1.0e-12 * expected);
    EXPECT_DOUBLE_EQ(mesh::totalarea(5), 6 * 5000.0);
}

}  // namespace
