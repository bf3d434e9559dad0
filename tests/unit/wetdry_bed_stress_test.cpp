// Wetting in a run with vertical levels: a dry node wets from its higher
// neighbour when the mean velocity of the log-law profile that the head
// drives exceeds velmin, and both take the bed stress of the supplying
// node by the run's bottom condition; while the bed changes, each wetted
// node's own bed stress goes to it and to the node before it in the
// element. The 2D friction is left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "global/global.hpp"
#include "global/records.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"
#include "support/columns_setup.hpp"
#include "wetdry/wetdry.hpp"

namespace {

using Complex = std::complex<double>;
using testing_support::MeshNode;

const std::vector<MeshNode> triangle = {{0.0, 0.0, 10.0}, {100.0, 0.0, 10.0}, {0.0, 100.0, 10.0}};
constexpr double kappa = 0.41;

class WetDry3D : public testing_support::ColumnsState {
protected:
    // Three levels at sigma -1, 0, 1 on the triangle, h0 = 0.5 m (wetting
    // depth 0.6 m), roughness 0.05 m, and distinct bed velocities.
    void start() {
        global::h0 = 0.5;
        build_columns(triangle, {{1, 2, 3}}, 3, 0.0);
        ASSERT_FALSE(HasFatalFailure());
        global::C2DDI = false;
        global::C3D = true;
        global::NOLIFA = 2;
        global::ifnlfa = 1;
        wetdry::initializewettinganddrying();
        wetdry::velmin = 0.01;
        global::ncchange = 0;
        using namespace global_3dvs;
        Z0B = 0.05;
        KP = 0.004;
        evtot(1) = 0.02;
        for (int n = 1; n <= 3; ++n) {
            q(n, 1) = Complex(0.1 * n, -0.05 * n);
            q(n, 2) = Complex(0.3 * n, 0.1 * n);
            q(n, 3) = Complex(0.4 * n, 0.2 * n);
            global::tk(n) = 0.001 * n;
        }
    }
    static void set_node(int n, double d, double e) {
        mesh::DP(n) = d;
        global::eta2(n) = e;
    }
    static Complex stored(int n) { return {global::bsx1(n), global::bsy1(n)}; }

    // The bed stress of node n at total depth H by the bottom condition.
    static Complex bed_stress(int n, double H) {
        using namespace global_3dvs;
        const Complex q1 = q(n, 1), q2 = q(n, 2);
        switch (ISlip) {
        case 0:
            return evtot(1) * (q2 - q1) / (H / 2.0);  // the lowest layer spans 1 in sigma
        case 1:
            return KP * q1;
        case 2: {
            const double Cd = std::pow(kappa / std::log((H / 2.0 + Z0B) / Z0B), 2);
            return std::abs(q1) * std::max(0.0025, std::min(1.0, Cd)) * q1;
        }
        default:
            return global::tk(n) * q1;
        }
    }
};

TEST_F(WetDry3D, DryNodeWetsFromItsHigherNeighbourWithTheBedStressOfTheBottomCondition) {
    // Node 1 dry on a beach, node 3 the higher wet node, 100 m away: the
    // head 0.2 m over a column of 11.7 m drives the depth mean of a log
    // profile, U = ((z0 + H) ln((z0 + H)/z0) - H) sqrt(g H dE/L) / (0.41 H).
    const double H = 11.7, z0 = 0.05;
    const double U = ((z0 + H) * std::log((z0 + H) / z0) - H) * std::sqrt(global::g * H * 0.2 / 100.0) / (kappa * H);
    struct Case {
        int islip;
        double velmin_over_U;
    };
    for (const Case& c : {Case{0, 0.99}, Case{1, 0.99}, Case{2, 0.99}, Case{3, 0.99}, Case{1, 1.01}}) {
        SCOPED_TRACE(testing::Message() << "ISlip " << c.islip << ", velmin/U " << c.velmin_over_U);
        start();
        global_3dvs::ISlip = c.islip;
        wetdry::velmin = c.velmin_over_U * U;
        set_node(1, -1.0, 1.5);
        set_node(2, 10.0, 1.6);
        set_node(3, 10.0, 1.7);
        global::nodecode(1) = global::nnodecode(1) = 0;
        wetdry::computewettinganddrying(1);

        const bool wets = c.velmin_over_U < 1.0;
        EXPECT_EQ(global::nodecode(1), wets ? 1 : 0);
        const Complex B = wets ? bed_stress(3, H) : Complex{};
        EXPECT_NE(bed_stress(3, H), Complex{});
        for (const int n : {1, 3}) {
            EXPECT_NEAR(global::bsx1(n), B.real(), 1e-13) << n;
            EXPECT_NEAR(global::bsy1(n), B.imag(), 1e-13) << n;
        }
        EXPECT_EQ(stored(2), Complex{});
        for (int n = 1; n <= 3; ++n) EXPECT_EQ(global::tk(n), 0.001 * n) << n;
        TearDown();
        SetUp();
    }
}

TEST_F(WetDry3D, WhileTheBedChangesEachWettedNodePassesItsBedStressBack) {
    // Nodes 1 and 2 dry, all three 10 m deep at rest: both wet without a
    // velocity test. Node 1 stores its stress at 1 and 3, then node 2 at 2
    // and 1, over node 1's.
    start();
    global_3dvs::ISlip = 1;
    global::NDDT = 1;
    global::btime_end = 100.0;
    global::TimeLoc = 100.0;
    for (int n = 1; n <= 3; ++n) set_node(n, 10.0, 0.0);
    for (const int n : {1, 2}) global::nodecode(n) = global::nnodecode(n) = 0;
    wetdry::computewettinganddrying(1);
    EXPECT_EQ(global::nodecode(1), 1);
    EXPECT_EQ(global::nodecode(2), 1);
    const Complex B1 = bed_stress(1, 10.0), B2 = bed_stress(2, 10.0);
    EXPECT_EQ(stored(1), B2);
    EXPECT_EQ(stored(2), B2);
    EXPECT_EQ(stored(3), B1);
}

}  // namespace
