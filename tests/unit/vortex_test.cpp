// The parametric vortex: the Holland profile's pressure and gradient wind,
// the turning of the wind about the centre and toward it in both
// hemispheres, the radius of maximum winds between quadrants, the
// interpolation over isotachs, Holland's B, the translation velocity
// between track points, and finite values where the formulas divide by 0.
#include <gtest/gtest.h>

#include <cmath>

#include "global/global.hpp"
#include "support/fresh_state.hpp"
#include "vortex/vortex.hpp"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double kt = 0.5144444444444445;  // m/s per knot

class Vortex : public testing_support::FreshState {
protected:
    // A storm of 950 mb in 1010 mb ambient with 100 kt and a 20 nm radius of
    // maximum winds in every quadrant, centred at (lat, 0).
    void storm_at(double lat) {
        vortex::newvortex(1010.0, 950.0, lat, 0.0, 100.0);
        vortex::setrmaxes({20.0, 20.0, 20.0, 20.0});
        vortex::fitrmaxes();
    }
    // The point r nautical miles from the centre at the azimuth (degrees
    // clockwise from north), on the module's local plane.
    void point(double r, double azimuth, double& lat, double& lon) const {
        const double d = r * 1852.0;
        lat = vortex::clat + d * std::cos(azimuth * pi / 180.0) / vortex::deg2m;
        lon = vortex::clon + d * std::sin(azimuth * pi / 180.0) / (vortex::deg2m * std::cos(vortex::clat * pi / 180.0));
    }
    struct Wind {
        double u = 0.0, v = 0.0, p = 0.0;
    };
    Wind at(double r, double azimuth, double utrans = 0.0, double vtrans = 0.0) const {
        double lat = 0.0, lon = 0.0;
        point(r, azimuth, lat, lon);
        Wind w;
        vortex::uvp(lat, lon, utrans, vtrans, w.u, w.v, w.p);
        return w;
    }
};

// On the equator (f = 0) the pressure is pc + dp/e at Rm and tends to pn
// far away, and the gradient wind, sampled along a radius, peaks at Rm with
// the value Vmax (before the reductions to the surface).
TEST_F(Vortex, HollandProfileOnTheEquator) {
    storm_at(0.0);
    EXPECT_NEAR(at(20.0, 90.0).p, 100.0 * (950.0 + 60.0 / std::exp(1.0)), 1e-6);
    EXPECT_NEAR(at(200.0, 90.0).p, 100.0 * (950.0 + 60.0 * std::exp(-std::pow(0.1, vortex::b))), 1e-6);
    EXPECT_NEAR(at(3000.0, 90.0).p, 100.0 * (950.0 + 60.0 * std::exp(-std::pow(20.0 / 3000.0, vortex::b))), 1e-6);
    EXPECT_NEAR(at(3000.0, 90.0).p, 101000.0, 10.0);
    EXPECT_NEAR(at(2.0, 90.0).p, 95000.0, 1.0);

    const double surface = global::windreduction * global::one2ten;
    double peak = 0.0, where = 0.0;
    for (double r = 5.0; r <= 60.0; r += 0.05) {
        const Wind w = at(r, 90.0);
        const double speed = std::hypot(w.u, w.v) / surface;
        if (speed > peak) {
            peak = speed;
            where = r;
        }
    }
    EXPECT_NEAR(where, 20.0, 0.051);
    EXPECT_NEAR(peak, 100.0 * kt, 1e-6 * 100.0 * kt);
}

// North of the equator the wind east of the centre blows north, turned
// toward the centre by 10 degrees at Rm, 17.5 at 1.1 Rm and 25 beyond
// 1.2 Rm; south of it the mirror image: south, turned toward the centre.
// The Coriolis term lowers the wind alike in both hemispheres.
TEST_F(Vortex, TurningAndInflowInBothHemispheres) {
    struct Case {
        double lat, r, inflow;
    };
    for (const Case c : {Case{25.0, 20.0, 10.0}, Case{25.0, 22.0, 17.5}, Case{25.0, 30.0, 25.0},
                         Case{25.0, 10.0, 5.0}, Case{-25.0, 20.0, 10.0}, Case{-25.0, 30.0, 25.0}}) {
        storm_at(c.lat);
        const Wind w = at(c.r, 90.0);
        const double toward_pole = c.lat > 0 ? w.v : -w.v;
        // Toward the centre (west), by the inflow angle off the tangent.
        EXPECT_GT(toward_pole, 0.0) << c.lat << " " << c.r;
        EXPECT_LT(w.u, 0.0) << c.lat << " " << c.r;
        EXPECT_NEAR(std::atan2(-w.u, toward_pole) * 180.0 / pi, c.inflow, 1e-9) << c.lat << " " << c.r;
    }
    auto speed = [&](double r) { return std::hypot(at(r, 90.0).u, at(r, 90.0).v); };
    storm_at(25.0);
    const double north = speed(30.0);
    storm_at(-25.0);
    EXPECT_NEAR(speed(30.0), north, 1e-12 * north);
    storm_at(0.0);
    EXPECT_GT(speed(30.0), north * 1.001);
}

// The translation is added in proportion to the profile: in full at Rm on
// the equator, where the profile equals the reference.
TEST_F(Vortex, TranslationShare) {
    storm_at(0.0);
    const Wind still = at(20.0, 90.0), moving = at(20.0, 90.0, 10.0, -4.0);
    EXPECT_NEAR((moving.u - still.u) / global::one2ten, 10.0 * kt, 1e-9);
    EXPECT_NEAR((moving.v - still.v) / global::one2ten, -4.0 * kt, 1e-9);
    const Wind far = at(200.0, 90.0, 10.0, 0.0), far_still = at(200.0, 90.0);
    EXPECT_LT((far.u - far_still.u) / global::one2ten, 0.5 * 10.0 * kt);
}

// The radius of maximum winds between quadrants NE 10, SE 20, SW 30, NW 40.
TEST_F(Vortex, RadiusOfMaximumWindsByAzimuth) {
    vortex::setrmaxes({10.0, 20.0, 30.0, 40.0});
    vortex::fitrmaxes();
    struct Case {
        double azimuth, rmax;
    };
    for (const Case c : {Case{45.5, 10.0}, Case{44.5, 10.0}, Case{90.0, 15.0}, Case{360.0, 25.0},
                         Case{100.0, 17.11764705882353}, Case{225.0, 30.0}, Case{314.5, 40.0}}) {
        EXPECT_NEAR(vortex::rmw(c.azimuth), c.rmax, 1e-12) << c.azimuth;
    }
}

// Interpolation over the isotachs of a quadrant, held outside the outermost
// and innermost radii; a single isotach in any slot gives its value.
TEST_F(Vortex, IsotachInterpolation) {
    vortex::quadflag4[1] = {1, 1, 0, 0};
    vortex::quadir4[1] = {100.0, 50.0, 0.0, 0.0};
    vortex::vmbl4[1] = {40.0, 30.0, 0.0, 0.0};
    for (const auto& [r, value] : {std::pair{120.0, 40.0}, {100.0, 40.0}, {75.0, 35.0}, {50.0, 30.0}, {20.0, 30.0}})
        EXPECT_DOUBLE_EQ(vortex::interpr(vortex::vmbl4, 1, r), value) << r;

    vortex::quadflag4[2] = {0, 0, 1, 0};
    vortex::quadir4[2] = {0.0, 0.0, 64.0, 0.0};
    vortex::vmbl4[2] = {0.0, 0.0, 77.0, 0.0};
    for (const double r : {200.0, 64.0, 10.0}) EXPECT_EQ(vortex::interpr(vortex::vmbl4, 2, r), 77.0);

    // Between quadrants 1 and 2 (azimuth 90) the mean of the two.
    vortex::fitrmaxes4();
    EXPECT_DOUBLE_EQ(vortex::spinterp(90.0, 75.0, vortex::select_vmax), (35.0 + 77.0) / 2.0);
    EXPECT_EQ(vortex::spinterp(90.0, 75.0, 7), 0.0);
}

// Holland's B from the wind and the pressure drop, limited to 1 to 2.5.
TEST_F(Vortex, HollandB) {
    struct Case {
        double pn, pc, vmax, b;
    };
    for (const Case c : {Case{1010.0, 950.0, 100.0, 1.3788532116824646}, Case{1010.0, 950.0, 0.0, 1.0},
                         Case{1010.0, 1000.0, 150.0, 2.5}, Case{1010.0, 1010.0, 0.0, 2.5},
                         Case{1000.0, 1010.0, 50.0, 1.0}}) {
        vortex::newvortex(c.pn, c.pc, 10.0, 0.0, c.vmax);
        EXPECT_NEAR(vortex::b, c.b, 1e-12) << c.pn << " " << c.pc << " " << c.vmax;
        EXPECT_EQ(vortex::bs[0], vortex::b);
        EXPECT_EQ(vortex::bs[5], vortex::b);
        EXPECT_EQ(vortex::vmbl[3], c.vmax);
    }
    EXPECT_NEAR(vortex::corio, 0.00014584213181761304 * std::sin(10.0 * pi / 180.0), 1e-18);
}

// The translation velocity is the east-west distance at the mean latitude
// and the north-south distance over the time between two points, signed by
// the direction of travel; two points at the same time give none.
TEST_F(Vortex, TranslationVelocityFromTheHaversineDistance) {
    const double R = 6378206.4, rad = pi / 180.0;
    double u = 0.0, v = 0.0;
    vortex::uvtrans(25.0, -80.0, 26.0, -81.5, 0.0, 21600.0, u, v);
    const double dx = 2.0 * R * std::asin(std::cos(25.5 * rad) * std::sin(0.75 * rad));
    EXPECT_NEAR(u, -dx / 21600.0, 1e-9);
    EXPECT_NEAR(v, R * rad / 21600.0, 1e-9);
    EXPECT_NEAR(v, 5.153, 0.001);
    vortex::uvtrans(-20.0, 150.0, -20.5, 151.0, 3600.0, 0.0, u, v);
    EXPECT_GT(u, 0.0);
    EXPECT_LT(v, 0.0);
    vortex::uvtrans(25.0, -80.0, 26.0, -81.0, 600.0, 600.0, u, v);
    EXPECT_EQ(u, 0.0);
    EXPECT_EQ(v, 0.0);
}

// At the centre: no wind and the central pressure, the latest angle and
// radius kept. A vortex without wind, a zero radius, an inflow radius of 0:
// finite values.
TEST_F(Vortex, NothingUndefinedLeavesTheVortex) {
    storm_at(25.0);
    (void)at(30.0, 200.0);
    const double angle = vortex::getlatestangle();
    EXPECT_NEAR(angle, 200.0, 1e-9);
    EXPECT_EQ(vortex::getlatestrmax(), 20.0);
    const Wind centre = at(0.0, 0.0);
    EXPECT_EQ(centre.u, 0.0);
    EXPECT_EQ(centre.v, 0.0);
    EXPECT_EQ(centre.p, 95000.0);
    EXPECT_EQ(vortex::getlatestangle(), angle);

    for (const double lat : {25.0, 0.0, -25.0}) {
        vortex::newvortex(1010.0, 1010.0, lat, 0.0, 0.0);
        vortex::setrmaxes({0.0, 20.0, 20.0, 20.0});
        vortex::fitrmaxes();
        for (const double az : {45.0, 135.0}) {
            const Wind w = at(10.0, az, 5.0, 5.0);
            EXPECT_EQ(w.u, 0.0) << lat << " " << az;
            EXPECT_EQ(w.v, 0.0) << lat << " " << az;
            EXPECT_EQ(w.p, 101000.0) << lat << " " << az;
        }
        double u = 1.0, v = 1.0, p = 0.0;
        vortex::uvpr(10.0, 90.0, 20.0, 20.0, 1.5, 0.0, 1.0, 5.0, 5.0, 1, u, v, p);
        EXPECT_EQ(u, 0.0);
        EXPECT_EQ(v, 0.0);
        EXPECT_TRUE(std::isfinite(p));
    }
    EXPECT_EQ(vortex::fang(0.0, 0.0), 25.0);
    EXPECT_EQ(vortex::fang(1.2, 1.0), 25.0);
    EXPECT_EQ(vortex::fang(1.0, 1.0), 10.0);
}

// The generalized model with phi 1 and no Coriolis profile is the Holland
// profile of uvp at the same radius.
TEST_F(Vortex, GeneralizedModelMeetsTheHollandProfile) {
    storm_at(25.0);
    const Wind w = at(30.0, 90.0);
    double u = 0.0, v = 0.0, p = 0.0;
    vortex::uvpr(30.0, 90.0, 20.0, 20.0, vortex::b, 100.0, 1.0, 0.0, 0.0, 0, u, v, p);
    EXPECT_NEAR(p, w.p, 1e-6);
    // uvp scales by Vm / Vref, the generalized model does not.
    const double h = 1852.0 * 30.0 * vortex::corio * 0.5, Vm = 100.0 * kt;
    const double Vref = std::sqrt(Vm * Vm + h * h) - h;
    EXPECT_NEAR(std::hypot(u, v) * Vm / Vref, std::hypot(w.u, w.v), 1e-9);
    EXPECT_NEAR(std::atan2(u, v), std::atan2(w.u, w.v), 1e-12);

    // The translation comes in the share of the profile to Vmax: at ten
    // radii of maximum winds, 25 degrees north, the rotation is 0.18 of
    // Vmax and so is the share of the translation.
    double us = 0.0, vs = 0.0, um = 0.0, vm = 0.0;
    vortex::uvpr(200.0, 90.0, 20.0, 20.0, vortex::b, 100.0, 1.0, 0.0, 0.0, 0, us, vs, p);
    vortex::uvpr(200.0, 90.0, 20.0, 20.0, vortex::b, 100.0, 1.0, 10.0, -4.0, 0, um, vm, p);
    const double share = std::hypot(us, vs) / (global::one2ten * global::windreduction * Vm);
    EXPECT_GT(share, 0.1);
    EXPECT_LT(share, 0.3);
    EXPECT_NEAR((um - us) / global::one2ten, share * 10.0 * kt, 1e-9);
    EXPECT_NEAR((vm - vs) / global::one2ten, share * -4.0 * kt, 1e-9);
}

}  // namespace
