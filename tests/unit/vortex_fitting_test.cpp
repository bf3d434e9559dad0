// Fitting the vortex to isotach radii: the step search (a change of sign, a
// minimum, the 400-step failure), the radius of maximum winds of a Holland
// vortex recovered from the wind it gives at an isotach radius, the
// fallbacks to the profile without Coriolis and to the isotach radius, and
// the generalized fit of Rm, B and phi together.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "global/global.hpp"
#include "io/units.hpp"
#include "support/fresh_state.hpp"
#include "vortex/vortex.hpp"

namespace {

constexpr double kt2ms = 0.5144444444444445;
constexpr double ms2kt = 1.9438444924406046;

class VortexFitting : public testing_support::FreshState {
protected:
    // The gradient wind (kt) of the vortex's quadrant profile at r (nm) for
    // the radius of maximum winds Rm, computed here from its formula: with
    // the Coriolis term, without it, or the generalized profile with phi.
    static double wind_at(double r, double Rm, double B, bool coriolis = true, double phi = 0.0) {
        const double Vm = kt2ms * vortex::vmax;
        const double f = std::fabs(vortex::corio);
        const double h = coriolis ? 1852.0 * r * f / 2.0 : 0.0;
        const double X = std::pow(Rm / r, B);
        if (phi > 0.0)
            return (std::sqrt((Vm * Vm + Vm * 1852.0 * Rm * f) * X * std::exp(phi * (1.0 - X)) + h * h) - h) * ms2kt;
        return (std::sqrt(Vm * Vm * X * std::exp(1.0 - X) + h * h) - h) * ms2kt;
    }
    // The Rm in [1, r] at which a wind rising with Rm reaches Vr, by bisection.
    static double bisect(const std::function<double(double)>& wind, double Vr, double r) {
        double lo = 1.0, hi = r;
        for (int k = 0; k < 200; ++k) {
            const double mid = 0.5 * (lo + hi);
            (wind(mid) < Vr ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    }
    // What a call writes on the screen.
    static std::string screen_of(const std::function<void()>& call) {
        io::units::flush(io::units::screen_unit);
        testing::internal::CaptureStdout();
        call();
        io::units::flush(io::units::screen_unit);
        return testing::internal::GetCapturedStdout();
    }
};

double falling_through_37_4(double x) { return 37.4 - x; }
double smallest_at_12(double x) { return (x - 12.0) * (x - 12.0) + 1.0; }
double never_zero(double x) { return 1000.0 - x; }
double zero_at_the_last_step(double x) { return 400.5 - x; }

// The search stops at the first change of sign (the closer of the two
// points) or at the first growth of |f| (a minimum), and fails at its
// 400th step, also when the sign changes exactly there.
TEST_F(VortexFitting, StepSearch) {
    double a = 0.0, b = 0.0;
    EXPECT_EQ(vortex::findroot(falling_through_37_4, 1.0, 400.0, 1.0, a, b), 37.0);
    EXPECT_EQ(a, 37.0);
    EXPECT_EQ(b, 38.0);
    EXPECT_NEAR(vortex::findroot(falling_through_37_4, a, b, 0.01, a, b), 37.4, 1e-12);
    EXPECT_EQ(vortex::findroot(smallest_at_12, 1.0, 400.0, 1.0, a, b), 12.0);
    EXPECT_EQ(b, 13.0);
    for (const vortex::Residual f : {never_zero, zero_at_the_last_step}) {
        double root = 0.0;
        const std::string said = screen_of([&] { root = vortex::findroot(f, 1.0, 400.0, 1.0, a, b); });
        EXPECT_EQ(root, -99999.0);
        EXPECT_EQ(said, " FUNCTION findRoot: exceeded max # of iterations\n");
    }
}

// A Holland vortex at 30 N with its own radius of maximum winds in each
// quadrant: the fit recovers each from the wind at its isotach radius to
// 1e-4 nm, with the speed given per quadrant or once for all.
TEST_F(VortexFitting, HollandRadiiRecovered) {
    vortex::newvortex(1008.0, 945.0, 30.0, -75.0, 110.0);
    const std::array<double, 4> Rm = {25.3, 37.7, 52.1, 18.9}, r = {80.0, 90.0, 120.0, 60.0};
    std::array<double, 4> Vr{};
    for (int q = 0; q < 4; ++q) Vr[q] = wind_at(r[q], Rm[q], vortex::b);
    vortex::setisotachradii(r);
    vortex::setisotachwindspeeds(Vr);
    vortex::setusequadrantvr(true);
    vortex::calcrmaxes();
    std::array<double, 4> fitted{};
    vortex::getrmaxes(fitted);
    for (int q = 0; q < 4; ++q) EXPECT_NEAR(fitted[q], Rm[q], 1e-4) << q;

    vortex::setisotachradii({70.0, 70.0, 70.0, 70.0});
    vortex::setisotachwindspeed(wind_at(70.0, 33.3, vortex::b));
    vortex::setusequadrantvr(false);
    vortex::calcrmaxes();
    vortex::getrmaxes(fitted);
    for (int q = 0; q < 4; ++q) EXPECT_NEAR(fitted[q], 33.3, 1e-4) << q;
}

// A root within 10 % of the isotach radius is found again on the profile
// without Coriolis (46 nm for a 50 nm isotach); 45 nm stands.
TEST_F(VortexFitting, RootNearTheIsotachTakesTheProfileWithoutCoriolis) {
    vortex::newvortex(1008.0, 945.0, 30.0, -75.0, 110.0);
    const double B = vortex::b;
    const std::array<double, 4> Rm = {46.0, 45.0, 46.0, 45.0};
    std::array<double, 4> Vr{};
    for (int q = 0; q < 4; ++q) Vr[q] = wind_at(50.0, Rm[q], B);
    vortex::setisotachradii({50.0, 50.0, 50.0, 50.0});
    vortex::setisotachwindspeeds(Vr);
    vortex::setusequadrantvr(true);
    vortex::calcrmaxes();
    std::array<double, 4> fitted{};
    vortex::getrmaxes(fitted);
    const double without = bisect([&](double x) { return wind_at(50.0, x, B, false); }, Vr[0], 50.0);
    EXPECT_LT(without, 45.0);
    EXPECT_NEAR(fitted[0], without, 1e-4);
    EXPECT_NEAR(fitted[2], without, 1e-4);
    EXPECT_NEAR(fitted[1], 45.0, 1e-4);
    EXPECT_NEAR(fitted[3], 45.0, 1e-4);
}

// The generalized fit: B and phi settle with Rm on the values the pressure
// drop gives; the wind of the fitted profile at the isotach radius is the
// isotach speed. A quadrant whose search finds no root (an isotach beyond
// the search's reach, faster than the storm) takes the isotach radius and
// says so.
TEST_F(VortexFitting, GeneralizedFit) {
    vortex::newvortexfull(1010.0, 950.0, 35.0, -75.0, 95.0);
    EXPECT_GT(vortex::b, 0.0);
    std::array<double, 4> start{};
    vortex::getphifactors(start);
    EXPECT_EQ(start, (std::array<double, 4>{1.0, 1.0, 1.0, 1.0}));

    const std::array<double, 4> r = {450.0, 80.0, 100.0, 60.0}, Vr = {300.0, 50.0, 40.0, 64.0};
    vortex::setisotachradii(r);
    vortex::setisotachwindspeeds(Vr);
    vortex::setusequadrantvr(true);
    const std::string said = screen_of([] { vortex::calcrmaxesfull(); });
    std::array<double, 4> Rm{}, B{}, phi{};
    vortex::getrmaxes(Rm);
    vortex::getshapeparameters(B);
    vortex::getphifactors(phi);
    EXPECT_EQ(Rm[0], 450.0);
    EXPECT_NE(said.find(" iquad=           1 No root found, return dist. to Isotach\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("iquad=           2"), std::string::npos) << said;

    const double Vm = kt2ms * 95.0, f = std::fabs(vortex::corio);
    for (int q = 1; q < 4; ++q) {
        EXPECT_GT(Rm[q], 5.0) << q;
        EXPECT_LT(Rm[q], r[q]) << q;
        // phi and B of the pressure drop for the fitted radius.
        const double K = Vm * 1852.0 * Rm[q] * f, S = Vm * Vm + K;
        EXPECT_NEAR(phi[q], 1.0 + K / (S * B[q]), 0.01) << q;
        EXPECT_NEAR(B[q], global::rhoair * S * std::exp(phi[q]) / (phi[q] * 6000.0), 0.02) << q;
        // The fitted profile meets the isotach speed.
        EXPECT_NEAR(wind_at(r[q], Rm[q], B[q], true, phi[q]), Vr[q], 0.5) << q;
    }
}

}  // namespace
