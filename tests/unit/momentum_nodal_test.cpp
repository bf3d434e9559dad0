// The momentum equations on hand-set states of a 3 x 3 grid: the
// time-centred friction and Coriolis algebra of a node, the surface slope
// and its area integration, the normal-flow conditions of boundary nodes in
// both forms, dry nodes and elements, and the zero-depth warning of the
// conservative form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "momentum/momentum.hpp"
#include "support/core_setup.hpp"

namespace {

using testing_support::CoreState;
using testing_support::grid_elements;
using testing_support::grid_nodes;

constexpr double dt = 30.0;

class Momentum : public CoreState {
protected:
    // Every node moves with (u, v); fluxes match at depth 10 m.
    static void uniform_flow(double u, double v) {
        using namespace global;
        for (int n = 1; n <= mesh::NP; ++n) {
            uu2(n) = u;
            vv2(n) = v;
            qx2(n) = u * 10.0;
            qy2(n) = v * 10.0;
        }
    }
    // A surface that rises by s per metre in x, on both levels.
    static void sloped_surface(double s) {
        for (int n = 1; n <= mesh::NP; ++n) global::eta1(n) = global::eta2(n) = s * mesh::X(n);
    }
};

TEST_F(Momentum, LinearFrictionDampsByTheCrankNicolsonFactor) {
    const double tau = 0.002;
    for (Form form : {Form::NonConservative, Form::ConservativeC1}) {
        build(grid_nodes(100.0, 10.0), grid_elements, dt, tau);
        use_form(form);
        global::ifnlfa = 0;
        uniform_flow(0.8, -0.3);
        const double factor = (1.0 - tau * dt / 2.0) / (1.0 + tau * dt / 2.0);
        for (int step = 1; step <= 5; ++step) {
            momentum_step();
            for (int n = 1; n <= mesh::NP; ++n) {
                ASSERT_DOUBLE_EQ(global::uu2(n) / global::uu1(n), factor) << "node " << n << " step " << step;
                ASSERT_DOUBLE_EQ(global::vv2(n) / global::vv1(n), factor) << "node " << n << " step " << step;
                ASSERT_DOUBLE_EQ(global::qx2(n) / global::qx1(n), factor);
            }
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Momentum, CoriolisAloneKeepsTheSpeedAndTurnsClockwise) {
    const double f = 1.0e-4;
    const double turn = 2.0 * std::atan(f * dt / 2.0);
    for (Form form : {Form::NonConservative, Form::ConservativeC2}) {
        build(grid_nodes(100.0, 10.0), grid_elements, dt, 0.0, f);
        use_form(form);
        global::ifnlfa = 0;
        uniform_flow(1.0, 0.0);
        for (int step = 1; step <= 20; ++step) {
            momentum_step();
            for (int n : {1, 5, 9}) {
                ASSERT_NEAR(std::hypot(global::uu2(n), global::vv2(n)), 1.0, 1.0e-14);
                ASSERT_NEAR(std::atan2(-global::vv2(n), global::uu2(n)), step * turn, 1.0e-13) << "step " << step;
            }
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Momentum, SurfaceSlopeAcceleratesTheWaterDownhill) {
    // A uniform slope s: du = -g dt s at every node (the area-weighted mean
    // of equal gradients), dQ = -g dt H s in the conservative form.
    const double s = 1.0e-5;
    for (Form form : {Form::NonConservative, Form::ConservativeC1}) {
        build(grid_nodes(100.0, 10.0), grid_elements, dt);
        use_form(form);
        global::ifnlfa = 0;
        sloped_surface(s);
        momentum_step();
        for (int n = 1; n <= mesh::NP; ++n) {
            EXPECT_NEAR(global::uu2(n), -global::g * dt * s, 1.0e-15) << n;
            EXPECT_NEAR(global::vv2(n), 0.0, 1.0e-15) << n;
            EXPECT_NEAR(global::qx2(n), -global::g * dt * 10.0 * s, 1.0e-14) << n;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Momentum, UniformFlowOnAFlatSurfaceKeepsItsVelocity) {
    // No friction, no Coriolis: advection and lateral stress of a uniform
    // flow vanish in every form, even with a large eddy viscosity.
    for (Form form : {Form::NonConservative, Form::ConservativeC1, Form::ConservativeC2}) {
        build(grid_nodes(100.0, 10.0), grid_elements, dt);
        use_form(form);
        global::ifnlct = 1;
        nodalattributes::EVM.fill(50.0);
        uniform_flow(0.4, 0.7);
        momentum_step();
        for (int n = 1; n <= mesh::NP; ++n) {
            EXPECT_NEAR(global::uu2(n), 0.4, 1.0e-15);
            EXPECT_NEAR(global::vv2(n), 0.7, 1.0e-15);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Momentum, BoundaryNodesCarryExactlyTheSpecifiedNormalFlow) {
    // Node 2 on the y = 0 side of the grid, with a slanted normal so both
    // components take part; the flow leaves through it (qn2 < 0 enters).
    struct Case {
        Form form;
        int type;
        double tensor_xy;  // 0: isotropic friction tensor
        double qn;
    };
    const double nx = 0.6, ny = -0.8;
    for (const Case& c : {Case{Form::NonConservative, 0, 0.0, -0.25}, Case{Form::NonConservative, 0, 3.0e-4, 0.4},
                          Case{Form::NonConservative, 10, 0.0, -0.25}, Case{Form::NonConservative, 10, 0.0, 0.0},
                          Case{Form::ConservativeC1, 0, 0.0, -0.25}, Case{Form::ConservativeC2, 12, 0.0, 0.3}}) {
        build(grid_nodes(100.0, 10.0), grid_elements, dt, 0.002, 1.0e-4, 1);
        use_form(c.form);
        global::ifnlfa = 0;
        boundary_entry(1, 2, c.type, nx, ny);
        global::tkm(3, 2) = c.tensor_xy;
        global::qn2(1) = c.qn;
        uniform_flow(0.5, 0.2);
        sloped_surface(1.0e-5);
        momentum_step();
        const double u = global::uu2(2), v = global::vv2(2);
        EXPECT_NEAR(nx * u + ny * v, -c.qn / 10.0, 1.0e-15) << c.type << " " << c.tensor_xy;
        EXPECT_NEAR(nx * global::qx2(2) + ny * global::qy2(2), -c.qn, 1.0e-14);
        if (c.type >= 10) {
            // No slip: no tangential flow either.
            EXPECT_NEAR(ny * u - nx * v, 0.0, 1.0e-15);
        } else {
            // Free slip: the tangential flow is that of the interior
            // equations, not zero.
            EXPECT_GT(std::fabs(ny * u - nx * v), 0.1);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Momentum, DryNodeIsAtRestAndItsElementsAddNothing) {
    // Every element of the grid holds node 5: with it dry no element takes
    // part, so the slope accelerates nothing and node 5 itself stops.
    for (Form form : {Form::NonConservative, Form::ConservativeC1}) {
        build(grid_nodes(100.0, 10.0), grid_elements, dt);
        use_form(form);
        global::ifnlfa = 0;
        uniform_flow(0.3, 0.1);
        sloped_surface(1.0e-4);
        global::nodecode(5) = 0;
        momentum_step();
        EXPECT_EQ(global::uu2(5), 0.0);
        EXPECT_EQ(global::vv2(5), 0.0);
        EXPECT_EQ(global::qx2(5), 0.0);
        EXPECT_EQ(global::qy2(5), 0.0);
        for (int n : {1, 2, 3, 4, 6, 7, 8, 9}) {
            EXPECT_DOUBLE_EQ(global::uu2(n), 0.3) << n;
            EXPECT_DOUBLE_EQ(global::vv2(n), 0.1) << n;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Momentum, NoWaterInTheConservativeFormLeavesTheNodeAtRestWithItsWarning) {
    build(grid_nodes(100.0, 10.0), grid_elements, dt);
    use_form(Form::ConservativeC1);
    global::ifnlfa = 0;
    uniform_flow(0.3, 0.1);
    mesh::DP(7) = 0.0;
    const std::size_t before = log().size();
    momentum_step();
    // The velocities and the fluxes are zero, never a missing value that
    // would reach the next step and the maxima.
    EXPECT_EQ(global::uu2(7), 0.0);
    EXPECT_EQ(global::vv2(7), 0.0);
    EXPECT_EQ(global::qx2(7), 0.0);
    EXPECT_EQ(global::qy2(7), 0.0);
    EXPECT_DOUBLE_EQ(global::uu2(8), 0.3);
    const std::string stars = " " + std::string(43, '*') + "\n";
    EXPECT_EQ(log().substr(before), "\n\n" + stars + stars +
                                        " WARNING: Total water depth = 0 at node             7\n"
                                        "          Velocities set = -999.\n" +
                                        stars + stars + "\n\n");
}

TEST_F(Momentum, AreaIntegrationWeighsTheElementsByAreaOrEqually) {
    // Node 1 lies in two elements of areas 1 and 3 (x 5000 m^2); the surface
    // slopes by s in y in the small one and is flat in the large one. The
    // corrected integration takes the area-weighted mean slope s/4, the
    // original one the plain mean s/2.
    const double s = 1.0e-5;
    for (bool corrected : {true, false}) {
        build({{0.0, 0.0, 10.0}, {100.0, 0.0, 10.0}, {0.0, 100.0, 10.0}, {0.0, -300.0, 10.0}}, {{1, 2, 3}, {2, 1, 4}},
              dt);
        use_form(Form::NonConservative);
        global::ifnlfa = 0;
        global::CME_AreaInt_Corr = corrected;
        global::CME_AreaInt_Orig = !corrected;
        global::eta1(3) = global::eta2(3) = s * 100.0;
        momentum_step();
        EXPECT_NEAR(global::vv2(1), -global::g * dt * s * (corrected ? 0.25 : 0.5), 1.0e-15) << corrected;
        EXPECT_NEAR(global::uu2(1), 0.0, 1.0e-18);
        TearDown();
        SetUp();
    }
}

TEST_F(Momentum, ThreeDimensionalRunsDoNotUseTheseEquations) {
    build(grid_nodes(100.0, 10.0), grid_elements, dt, 0.002);
    use_form(Form::NonConservative);
    global::C2DDI = false;
    uniform_flow(0.3, 0.1);
    sloped_surface(1.0e-4);
    momentum_step();
    for (int n = 1; n <= mesh::NP; ++n) {
        EXPECT_EQ(global::uu2(n), 0.3);
        EXPECT_EQ(global::vv2(n), 0.1);
    }
}

}  // namespace
