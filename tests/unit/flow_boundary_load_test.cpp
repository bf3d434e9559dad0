// The normal-flow boundary integrals of the continuity load along one
// boundary edge: a wall or specified flux, a radiation boundary (type 30),
// through which a rising surface drives water out at the shallow-water wave
// speed, and a river boundary (type 52), whose radiation part starts after
// the flux settling period. Both radiation types are refused at input in
// this version, so the load is checked here against the integral of the
// linear flux along the edge.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "boundaries/boundaries.hpp"
#include "boundaries/flux_forcing.hpp"
#include "global/global.hpp"
#include "global/records.hpp"
#include "gwce/gwce.hpp"
#include "runtime/arrays.hpp"
#include "support/fresh_state.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"

namespace {

class FlowBoundaryLoad : public testing_support::FreshState {
protected:
    // One edge of 900 m from node 1 to node 2, boundary entries 1 and 2,
    // both of type code; the water 4 m and 9 m deep, its surface at 0.2 m
    // and -0.1 m and rising by 0.03 m and 0.02 m in the last step of 10 s.
    void SetUp() override {
        FreshState::SetUp();
        global::g = 9.81;
        global::ifnlfa = 1;
        global::dt = 10.0;
        gwce::dt2 = 20.0;
        auto two = [](hyloma::Array1<double>& a, const char* name, double first, double second) {
            hyloma::allocate(a, name, 2, 0.0);
            a(1) = first;
            a(2) = second;
        };
        two(mesh::DP, "dp", 4.0, 9.0);
        two(global::eta1, "eta1", 0.2, -0.1);
        two(global::etas, "etas", 0.03, 0.02);
        two(nodalattributes::tau0var, "tau0var", 0.002, 0.005);
        two(global::qn0, "qn0", 0.1, 0.3);
        two(global::qn1, "qn1", 0.2, 0.5);
        two(global::qn2, "qn2", 0.4, 0.6);
        two(global::elevdisc, "elevdisc", 0.05, 0.15);
        two(boundaries::bndlen2o3, "bndlen2o3", 600.0, 600.0);
        hyloma::allocate(global::gwce_lv, "gwce_lv", 2, 0.0);
        hyloma::allocate(global::nodecode, "nodecode", 2, 1);
        hyloma::allocate(boundaries::nbv, "nbv", 2, 0);
        boundaries::nbv(1) = 1;
        boundaries::nbv(2) = 2;
        hyloma::allocate(boundaries::lbcodei, "lbcodei", 2, 0);
        boundaries::NVEL = 2;
    }

    // The load at both nodes with both entries of type code at step it.
    static std::array<double, 2> load(int code, int it) {
        boundaries::lbcodei.fill(code);
        global::gwce_lv.fill(0.0);
        gwce::add_flux_boundary_integrals(it);
        return {global::gwce_lv(1), global::gwce_lv(2)};
    }

};

// Wave speed, tau0, rise, flux change and level above the river's
// captured elevation at each end.
const double C[2] = {std::sqrt(9.81 * 4.2), std::sqrt(9.81 * 8.9)};
const double tau[2] = {0.002, 0.005};
const double rise[2] = {0.003, 0.002};  // etas / dt
const double flux_rate[2] = {(0.4 - 0.1) / 20.0, (0.6 - 0.3) / 20.0};
const double qn1[2] = {0.2, 0.5};
const double above_river[2] = {0.2 - 0.05, -0.1 - 0.15};

TEST_F(FlowBoundaryLoad, EdgeIntegralOfTheNormalFluxByBoundaryType) {
    struct Case {
        const char* what;
        int code;
        int it;
        int fluxsettlingit;
        double q[2];  // the normal flux term at each end
    };
    double wall[2], radiation[2], river[2];
    for (int k = 0; k < 2; ++k) {
        wall[k] = flux_rate[k] + tau[k] * qn1[k];
        radiation[k] = -C[k] * rise[k] - tau[k] * qn1[k];
        river[k] = wall[k] - C[k] * (rise[k] + tau[k] * above_river[k]);
    }
    const Case cases[] = {
        {"specified flux", 2, 5, 0, {wall[0], wall[1]}},
        {"radiation", 30, 5, 0, {radiation[0], radiation[1]}},
        {"river within the settling period", 52, 5, 5, {wall[0], wall[1]}},
        {"river after the settling period", 52, 6, 5, {river[0], river[1]}},
    };
    boundaries::nfluxf = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        global::fluxsettlingit = c.fluxsettlingit;
        const auto lv = load(c.code, c.it);
        // A linear flux against the linear test functions: a third of the
        // edge at its own end and a sixth at the other.
        const double third = 300.0, sixth = 150.0;
        EXPECT_NEAR(lv[0], third * c.q[0] + sixth * c.q[1], 1e-12);
        EXPECT_NEAR(lv[1], sixth * c.q[0] + third * c.q[1], 1e-12);
    }
}

TEST_F(FlowBoundaryLoad, RisingSurfaceAtARadiationBoundaryLetsWaterOut) {
    // No flux of its own in the last step: the rise alone sets the
    // outflow, C times the rate of rise over the edge's length.
    global::qn1.fill(0.0);
    boundaries::nfluxrbc = 1;
    const auto lv = load(30, 1);
    EXPECT_LT(lv[0], 0.0);
    EXPECT_LT(lv[1], 0.0);
    EXPECT_NEAR(lv[0] + lv[1], -450.0 * (C[0] * rise[0] + C[1] * rise[1]), 1e-12);
}

TEST_F(FlowBoundaryLoad, RadiationFluxIsTheCurrentTransportThroughTheNormal) {
    // Normals of 125 and 40 degrees, neither along an axis, and a current
    // with both components: the flux of each radiation entry is the normal
    // velocity times the total depth, or the still-water depth in a linear
    // run.
    const double pi = 3.141592653589793;
    const double angle[2] = {125.0 * pi / 180.0, 40.0 * pi / 180.0};
    const double u[2] = {0.3, -0.2}, v[2] = {0.4, 0.7}, eta[2] = {0.6, -0.4}, depth[2] = {4.0, 9.0};
    for (auto* a : {&boundaries::csii, &boundaries::siii, &global::uu1, &global::vv1, &global::eta2})
        hyloma::allocate(*a, "radiation", 2, 0.0);
    for (int k = 0; k < 2; ++k) {
        boundaries::csii(k + 1) = std::cos(angle[k]);
        boundaries::siii(k + 1) = std::sin(angle[k]);
        global::uu1(k + 1) = u[k];
        global::vv1(k + 1) = v[k];
        global::eta2(k + 1) = eta[k];
    }
    boundaries::lbcodei.fill(30);
    boundaries::nfluxf = 0;
    boundaries::nfluxrbc = 1;
    for (int ifnlfa : {1, 0}) {
        SCOPED_TRACE(ifnlfa);
        global::ifnlfa = ifnlfa;
        global::qn1.fill(0.0);
        boundaries::set_normal_flow_boundary_fluxes(3);
        for (int k = 0; k < 2; ++k) {
            const double normal = u[k] * std::cos(angle[k]) + v[k] * std::sin(angle[k]);
            EXPECT_NEAR(global::qn1(k + 1), normal * (ifnlfa * eta[k] + depth[k]), 1e-14) << k + 1;
        }
    }
}

TEST_F(FlowBoundaryLoad, RiverReferenceElevationIsTakenOnceAtTheEndOfTheSettlingPeriod) {
    // Entry 1 a river of type 52, entry 2 a flux boundary; the surface at
    // the start of the step (eta2) differs from the level before it (eta1)
    // and from the snapshot a hot start restores (etadisc).
    using namespace global;
    hyloma::allocate(eta2, "eta2", 2, 0.0);
    eta2(1) = 0.35;
    eta2(2) = -0.25;
    hyloma::allocate(etadisc, "etadisc", 2, 0.0);
    mesh::NP = 2;
    for (auto* a : {&qnin1, &qnin2}) hyloma::allocate(*a, "qnin", 2, 0.0);
    boundaries::nfluxf = 1;
    boundaries::lbcodei(1) = 52;
    boundaries::lbcodei(2) = 22;
    nffr = 0;
    ftiminc = 1.0e9;
    qtime1 = 0.0;
    qtime2 = 1.0e9;
    TimeLoc = 300.0;
    fluxsettlingit = 5;
    struct Case {
        const char* what;
        int it;
        double expected;  // elevdisc(1) after the step
    };
    const Case cold[] = {{"before the end of the settling period", 4, 0.05},
                         {"its last step", 5, 0.35},
                         {"a later step", 6, 0.35}};
    elevdisc(1) = 0.05;
    etadisc_fill = true;
    for (const Case& c : cold) {
        SCOPED_TRACE(c.what);
        boundaries::set_normal_flow_boundary_fluxes(c.it);
        EXPECT_EQ(elevdisc(1), c.expected);
        EXPECT_EQ(elevdisc(2), 0.15);
        if (c.it == 5) eta2(1) = 0.8;  // the river level moves on after its capture
    }
    EXPECT_EQ(etadisc(1), 0.35);

    // A run that starts after the settling period takes the snapshot that
    // its start kept, at its first step.
    etadisc_fill = true;
    etadisc(1) = -0.45;
    boundaries::set_normal_flow_boundary_fluxes(9);
    EXPECT_EQ(elevdisc(1), -0.45);
    etadisc(1) = 0.7;
    boundaries::set_normal_flow_boundary_fluxes(10);
    EXPECT_EQ(elevdisc(1), -0.45);
}

}  // namespace
