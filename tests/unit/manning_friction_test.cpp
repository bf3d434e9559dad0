// Bottom friction from Manning's n over a range of total depths: the drag
// coefficient g n^2 / H^(1/3), never below its lower limit, and with the
// quadratic law the friction factor g n^2 |U| / H^(4/3), the depth being
// the still-water depth plus the surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "global/global.hpp"
#include "runtime/arrays.hpp"
#include "support/fresh_state.hpp"
#include "nodalattr/nodalattr.hpp"

namespace na = nodalattributes;

namespace {

class ManningFriction : public testing_support::FreshState {
protected:
    hyloma::Array1<double> uu, vv, dp, eta, tk;
};

TEST_F(ManningFriction, CoefficientFallsWithTheCubeRootOfTheTotalDepth) {
    // Total depths of 1/8, 1, 8, 27 and 64 m (bed plus surface), whose cube
    // roots are 1/2, 1, 2, 3 and 4; n = 0.02 and 0.03, speed 0.5 m/s; the
    // lower limit 0.001 binds at the deepest node only.
    const double g = 9.81, limit = 0.001;
    const double depth[5] = {0.375, 1.25, 7.5, 28.0, 63.0};
    const double surface[5] = {-0.25, -0.25, 0.5, -1.0, 1.0};
    const double root[5] = {0.5, 1.0, 2.0, 3.0, 4.0};
    const double n[5] = {0.02, 0.03, 0.02, 0.03, 0.02};
    const int np = 5;
    hyloma::allocate(na::FRIC, "fric", np, 0.0);
    hyloma::allocate(na::manningsn, "manningsn", np, 0.0);
    for (auto* a : {&uu, &vv, &dp, &eta, &tk}) hyloma::allocate(*a, "field", np, 0.0);
    for (int i = 1; i <= np; ++i) {
        na::manningsn(i) = n[i - 1];
        uu(i) = 0.3;
        vv(i) = -0.4;
        dp(i) = depth[i - 1];
        eta(i) = surface[i - 1];
    }
    na::loadmanningsn = true;
    na::bfcdllimit = limit;

    for (int quadratic : {0, 1}) {
        SCOPED_TRACE(quadratic ? "quadratic law" : "linear law");
        na::iflinbf = 1 - quadratic;
        na::ifnlbf = quadratic;
        na::apply2dbottomfriction(uu, vv, dp, eta, g, 1, np, tk);
        for (int i = 1; i <= np; ++i) {
            SCOPED_TRACE(i);
            const double H = root[i - 1] * root[i - 1] * root[i - 1];
            const double cf = std::max(limit, g * n[i - 1] * n[i - 1] / root[i - 1]);
            EXPECT_NEAR(na::FRIC(i), cf, 1e-14 * cf);
            const double expected = quadratic ? cf * 0.5 / H : cf;
            EXPECT_NEAR(tk(i), expected, 1e-14 * expected);
        }
    }
    EXPECT_EQ(na::FRIC(5), limit);
}

}  // namespace
