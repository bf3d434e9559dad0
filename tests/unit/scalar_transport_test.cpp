// The 2D passive scalar on hand-set states: the total of a field carried
// and spread by a rotating flow over a sloping bed in a closed basin stays
// the same over 1 000 steps when the bed neither erodes nor takes up; the
// deposition of a uniform field at rest by its settling velocity below and
// above the concentration 0.3; the stress thresholds of deposition and
// erosion; and wet nodes without an active element, which keep their value.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "scalar/scalar.hpp"
#include "support/core_setup.hpp"

namespace {

using testing_support::CoreState;
using testing_support::MeshNode;

// A square of n x n nodes, spacing h, depth depth(x, y); two triangles per cell.
struct Grid {
    std::vector<MeshNode> nodes;
    std::vector<std::array<int, 3>> elements;
};
Grid square(int n, double h, const std::function<double(double, double)>& depth) {
    Grid g;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) g.nodes.push_back({i * h, j * h, depth(i * h, j * h)});
    auto id = [n](int i, int j) { return j * n + i + 1; };
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            g.elements.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
            g.elements.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
        }
    return g;
}

class Scalar : public CoreState {
protected:
    void make(const Grid& g, double step) {
        build(g.nodes, g.elements, step);
        global::C2D_PTrans = true;
        nodalattributes::EVC.fill(0.0);
        global::soursin.fill(0.0);
    }
    // One step as the time step runs it: the loads start empty.
    static void step() {
        global::trans_lv_a.fill(0.0);
        global::trans_lv_b.fill(0.0);
        scalar_trans_2D(1, 0.0);
    }
    // The total of the scalar over the basin, each node weighted by a third
    // of the area of its elements.
    static double total() {
        double sum = 0.0;
        for (int e = 1; e <= mesh::NE; ++e)
            for (int k = 1; k <= 3; ++k) sum += mesh::areas(e) / 6.0 * global::CH1(mesh::nm(e, k));
        return sum;
    }
};

double sloping(double x, double) { return 5.0 + x / 1000.0; }
double flat(double, double) { return 1.0; }

TEST_F(Scalar, ClosedBasinKeepsItsTotalOverAThousandSteps) {
    // A bump of concentration in a 1 km basin, 100 m between nodes, a bed
    // from 5 to 6 m, a rotating flow with a drift and a diffusivity of
    // 2 m^2/s; the friction is set so that every node's bed stress is
    // 0.25 N/m^2, between deposition and erosion.
    make(square(11, 100.0, sloping), 10.0);
    using namespace global;
    nodalattributes::EVC.fill(2.0);
    for (int n = 1; n <= mesh::NP; ++n) {
        const double x = mesh::X(n), y = mesh::Y(n);
        uu1(n) = 0.04 - 0.02 * (y - 500.0) / 500.0;
        vv1(n) = 0.02 * (x - 500.0) / 500.0;
        const double H = mesh::DP(n);
        tk(n) = 0.25 / (1000.0 * H * std::hypot(uu1(n), vv1(n)));
        const double r2 = ((x - 400.0) * (x - 400.0) + (y - 500.0) * (y - 500.0)) / (200.0 * 200.0);
        CH1(n) = H * 0.2 * std::exp(-r2);
    }
    const double before = total();
    const double at_start = CH1(mesh::NP / 2 + 1);
    for (int k = 0; k < 1000; ++k) step();
    for (int n = 1; n <= mesh::NP; ++n) ASSERT_EQ(soursin(n), 0.0) << n;
    EXPECT_NEAR(total(), before, 1.0e-12 * before);
    // The field has moved.
    EXPECT_GT(std::fabs(CH1(mesh::NP / 2 + 1) - at_start), 1.0e-3 * at_start);
}

TEST_F(Scalar, KnownFieldsInAKnownFlowTakeTheirExactStepAtAnInteriorNode) {
    // The middle node of a 3 x 3 grid, 100 m between nodes, steps of 10 s:
    // - a linear field carried by a uniform flow across both axes moves by
    //   -dt (u dC/dx + v dC/dy), the bed stress held between deposition and
    //   erosion;
    // - a quadratic field at rest spreads by dt nu (d2C/dx2 + d2C/dy2) and
    //   settles by 2 Ws c;
    // - a linear field at rest on a bed that deepens along x, then
    //   obliquely, with the surface of the current level at 1 m and the new
    //   one at 3 m, drifts down the depth gradient with nu grad(H) / H, H the
    //   total depth of the current level, and settles by 2 Ws C / H.
    using namespace global;
    const double dt = 10.0;
    auto settling = [](double c) { return c <= 0.3 ? 1.0e-4 : 1.0e-4 * std::pow(c / 0.3, 1.33); };
    {
        SCOPED_TRACE("advection");
        make(square(3, 100.0, flat), dt);
        const double u = 0.3, v = -0.2;
        for (int n = 1; n <= mesh::NP; ++n) {
            uu1(n) = u;
            vv1(n) = v;
            tk(n) = 0.25 / (1000.0 * std::hypot(u, v));
            CH1(n) = 2.0 + 0.004 * mesh::X(n) - 0.003 * mesh::Y(n);
        }
        const double before = CH1(5);
        step();
        EXPECT_NEAR(CH1(5), before - dt * (u * 0.004 - v * 0.003), 1e-14);
        TearDown();
        SetUp();
    }
    {
        SCOPED_TRACE("diffusion");
        make(square(3, 100.0, flat), dt);
        const double alpha = 2.0e-5, beta = 3.0e-5, nu = 5.0;
        nodalattributes::EVC.fill(nu);
        for (int n = 1; n <= mesh::NP; ++n)
            CH1(n) = 0.1 + alpha * mesh::X(n) * mesh::X(n) + beta * mesh::Y(n) * mesh::Y(n);
        const double before = CH1(5);
        step();
        const double deposition = 2.0 * settling(before) * before;
        EXPECT_NEAR(CH1(5), before + dt * (nu * 2.0 * (alpha + beta) - deposition), 1e-14);
        TearDown();
        SetUp();
    }
    // The bed deepens along x, then obliquely, so that both parts of the
    // drift show.
    for (const std::array<double, 2> slope : {std::array<double, 2>{0.004, 0.0}, std::array<double, 2>{0.003, 0.004}}) {
        SCOPED_TRACE("drift down the depth gradient " + std::to_string(slope[0]) + " " + std::to_string(slope[1]));
        const double nu = 20.0;
        make(square(3, 100.0, [slope](double x, double y) { return 5.0 + slope[0] * x + slope[1] * y; }), dt);
        ifnlfa = 1;
        eta1.fill(1.0);
        eta2.fill(3.0);
        nodalattributes::EVC.fill(nu);
        for (int n = 1; n <= mesh::NP; ++n) CH1(n) = 2.0 + 0.004 * mesh::X(n) + 0.002 * mesh::Y(n);
        const double before = CH1(5), H = 1.0 + mesh::DP(5);
        step();
        // The scheme is the weak form of -div(U* C): with U* = nu s / H the
        // drift both carries the gradient and spreads as it slows with depth,
        // div U* = -nu |s|^2 / H^2.
        const double drift = nu / H * (slope[0] * 0.004 + slope[1] * 0.002);
        const double spread = -nu * (slope[0] * slope[0] + slope[1] * slope[1]) / (H * H);
        const double deposition = 2.0 * settling(before / H) * before / H;
        const double change = drift + before * spread;
        // The elements around the node see the depth at their centres: the
        // node's change is that of its own depth within 1%.
        EXPECT_NEAR(CH1(5), before - dt * (change + deposition), 0.01 * dt * std::fabs(change));
        TearDown();
        SetUp();
    }
}

TEST_F(Scalar, UniformFieldAtRestSettlesByItsDepositionRate) {
    // At rest the bed stress is 0 and a uniform field loses 2 Ws c per unit
    // time at every node: Ws = 1e-4 m/s up to c = 0.3, then 1e-4 (c/0.3)^1.33.
    struct Case {
        double c;
        double Ws;
    };
    for (const Case k : {Case{0.1, 1.0e-4}, Case{0.3, 1.0e-4}, Case{0.6, 1.0e-4 * std::pow(2.0, 1.33)}}) {
        SCOPED_TRACE(k.c);
        make(square(3, 100.0, [](double, double) { return 4.0; }), 60.0);
        global::CH1.fill(k.c * 4.0);
        step();
        for (int n = 1; n <= mesh::NP; ++n) {
            EXPECT_NEAR(global::soursin(n), -2.0 * k.Ws * k.c, 1.0e-15) << n;
            EXPECT_NEAR(global::CH1(n), k.c * 4.0 - 60.0 * 2.0 * k.Ws * k.c, 1.0e-12) << n;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(Scalar, DepositionBelowAndErosionAboveTheStressThresholds) {
    // A flow of speed u over a bed 1 m deep with tk = 0.001: the bed stress
    // is 1000 u N/m^2. Exactly 0.15 no longer deposits, exactly 0.4 does not
    // yet erode, 0.8 erodes by (0.8 / 0.4 - 1) 1e-5; half way to 0.15 the
    // deposition is halved.
    struct Case {
        double u;
        double source;
    };
    const double c = 0.2, Ws = 1.0e-4;
    for (const Case k : {Case{0.075, -Ws * c}, Case{0.15, 0.0}, Case{0.4, 0.0}, Case{0.8, 1.0e-5}}) {
        SCOPED_TRACE(k.u);
        make(square(3, 100.0, flat), 60.0);
        global::uu1.fill(k.u);
        global::tk.fill(0.001);
        global::CH1.fill(c);
        step();
        EXPECT_NEAR(global::soursin(5), k.source, 1.0e-18);
        // The middle node: a uniform field in a uniform flow is carried
        // through it unchanged, so only the bed exchange acts.
        EXPECT_NEAR(global::CH1(5), c + 60.0 * k.source, 1.0e-14);
        TearDown();
        SetUp();
    }
}

TEST_F(Scalar, WetNodesWithoutActiveElementsKeepTheirValue) {
    // Every element switched off: no node has a lumped mass, and none
    // changes; a dry node keeps its value too while its neighbours settle.
    make(square(3, 100.0, flat), 60.0);
    global::CH1.fill(0.2);
    global::noff.fill(0);
    step();
    for (int n = 1; n <= mesh::NP; ++n) EXPECT_EQ(global::CH1(n), 0.2) << n;

    global::noff.fill(1);
    global::nodecode(1) = 0;
    step();
    EXPECT_EQ(global::CH1(1), 0.2);
    EXPECT_LT(global::CH1(9), 0.2);
}

}  // namespace
