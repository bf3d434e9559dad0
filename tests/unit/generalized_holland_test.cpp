// The generalized asymmetric Holland vortex (NWS 20): where a node lies
// from the storm centre, the profile's maximum at the radius of maximum
// winds, the translation along the interpolated motion, the inflow angle of
// the true radius of maximum winds, the radius of the
// storm-centre record, quadrant tables without entries, the calm pair, and
// the forcing of a hot-start step against the continuous run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "runtime/arrays.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/storm_track.hpp"
#include "support/vortex_nodes.hpp"
#include "wind/generalized_holland.hpp"
#include "vortex/vortex.hpp"
#include "wind/wind.hpp"

namespace {

using testing_support::cycle_line;
using testing_support::CycleLine;
using testing_support::Place;
using testing_support::deg2m;
using testing_support::deg2rad;
using testing_support::kt2ms;
using testing_support::place_at;

// A cycle of one isotach line flagged in every quadrant: centre (tenths of a
// degree, west), radius of maximum winds, B and boundary-layer Vmax alike in
// all quadrants.
CycleLine cycle(int number, int hour, int lat, int lon, double rmax, double B, double vmax, int dir = 0,
                int speed = 0) {
    CycleLine c;
    c.cycle = number;
    c.hour = hour;
    c.lat = lat;
    c.lon = lon;
    c.pc = 950;
    c.pn = 1012;
    c.vmax = 140;  // the track's maximum wind, not used by this model
    c.dir = dir;
    c.speed = speed;
    c.ir = {90, 90, 90, 90};
    c.rmax = {rmax, rmax, rmax, rmax};
    c.gahm = {B, B, B, B, vmax, vmax, vmax, vmax};
    return c;
}

class GeneralizedHolland : public testing_support::VortexNodes {
protected:
    GeneralizedHolland() : VortexNodes(true) {}
    void get(double t) {
        if (!io::units::is_open(wind::trackunit)) wind::open_storm_track_file("fort.22");
        wind::nws20get(WVNX, WVNY, PRN, t);
    }
    double speed(int j) const { return std::hypot(WVNX(j), WVNY(j)); }
};

// Distance and azimuth from a centre on the equator: due north is 360, east
// 90, south 180, and one degree of latitude is 111320.70205177447 m, about
// 60.108 nautical miles.
TEST_F(GeneralizedHolland, DistanceAndAzimuth) {
    nodes({{1.0, 0.0}, {0.0, 0.5}, {-0.5, 0.0}, {0.0, -0.5}, {0.3, 0.3}});
    track({cycle(1, 0, 0, 0, 30, 1.3, 90), cycle(2, 6, 0, 0, 30, 1.3, 90)});
    get(0.0);
    EXPECT_EQ(wind::nws20_aziangle(1), 360.0);
    EXPECT_EQ(wind::nws20_aziangle(2), 90.0);
    EXPECT_EQ(wind::nws20_aziangle(3), 180.0);
    EXPECT_EQ(wind::nws20_aziangle(4), 270.0);
    EXPECT_NEAR(wind::nws20_aziangle(5), 45.0, 1e-12);
    EXPECT_NEAR(wind::nws20_dist(1), 111320.70205177447 * 0.0005399568034557236, 1e-9);
    EXPECT_NEAR(wind::nws20_dist(1), 60.108, 5e-4);
    EXPECT_NEAR(wind::nws20_dist(2), 0.5 * 60.108, 5e-4);
    // On the equator there is no Coriolis force: phi is exactly 1.
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(wind::nws20_cphifactor(j), 1.0) << j;
}

// Along a radius, without translation, the wind peaks at the radius of
// maximum winds (to the sampling step of 0.05 nm) with windreduction one2ten
// Vm: the phi factor makes the profile with Coriolis terms peak there. The
// pressure there is pc + (pn - pc) exp(-phi). Without the Coriolis
// profile (geofactor 0) the same phi is passed and the wind is weaker.
TEST_F(GeneralizedHolland, ProfilePeaksAtTheRadiusOfMaximumWinds) {
    std::vector<Place> line;
    for (int k = 0; k <= 400; ++k) line.push_back(place_at(40.0, -70.0, 20.0 + 0.05 * k, 100.0));
    std::vector<double> coriolis_profile;
    for (const int geof : {1, 0}) {
        back_to_mark();
        wind::geofactor = geof;
        nodes(line);
        track({cycle(1, 0, 400, 700, 30.0, 1.4, 60.0), cycle(2, 6, 400, 700, 30.0, 1.4, 60.0)});
        get(0.0);
        int peak = 1;
        for (int j = 1; j <= mesh::NP; ++j)
            if (speed(j) > speed(peak)) peak = j;
        const double Vm = 60.0 * kt2ms;
        const double f = 0.00014584213181761304 * std::sin(40.0 * deg2rad);
        const double K = Vm * 30.0 * 1852.0 * f;
        const double phi = 1.0 + K / (1.4 * (Vm * Vm + K));
        EXPECT_NEAR(wind::nws20_cphifactor(peak), phi, 1e-12) << geof;
        if (geof == 1) {
            EXPECT_NEAR(wind::nws20_dist(peak), 30.0, 0.05);
            EXPECT_NEAR(speed(peak), global::windreduction * global::one2ten * Vm, 1e-6);
            EXPECT_NEAR(PRN(201), 100.0 * (950.0 + 62.0 * std::exp(-phi)) / to_water, 1e-9);
            for (int j = 1; j <= mesh::NP; ++j) coriolis_profile.push_back(speed(j));
        } else {
            for (int j = 1; j <= mesh::NP; ++j) EXPECT_LT(speed(j), coriolis_profile[j - 1]) << j;
            EXPECT_NEAR(PRN(201), 100.0 * (950.0 + 62.0 / std::exp(1.0)) / to_water, 1e-9);
        }
    }
}

// The translation handed to the vortex follows the interpolated motion
// vector: southward for a track moving south, and north-east halfway
// between a cycle moving east and one moving north, with the magnitude
// 1.5 |(u, v)|^0.63. On the radius of maximum winds the profile's share of
// the translation is 1 and the rotational wind is windreduction Vm, turned
// 10 degrees inward.
TEST_F(GeneralizedHolland, TranslationAlongTheInterpolatedMotion) {
    struct Case {
        int dir1, dir2;
        double u, v;  // interpolated motion at hour 3, kt
    };
    for (const Case c : {Case{180, 180, 0.0, -10.0}, Case{90, 0, 5.0, 5.0}}) {
        back_to_mark();
        nodes({place_at(25.0, -80.0, 30.0, 90.0)});
        track({cycle(1, 0, 250, 800, 30.0, 1.4, 90.0, c.dir1, 10), cycle(2, 6, 250, 800, 30.0, 1.4, 90.0, c.dir2, 10)});
        get(0.0);
        get(10800.0);
        const double S = 1.5 * std::pow(std::hypot(c.u, c.v), 0.63) * kt2ms;
        const double heading = std::atan2(c.u, c.v);
        const double V = global::windreduction * 90.0 * kt2ms;
        const double u = global::one2ten * (S * std::sin(heading) - V * std::cos(80.0 * deg2rad));
        const double v = global::one2ten * (S * std::cos(heading) + V * std::sin(80.0 * deg2rad));
        EXPECT_NEAR(WVNX(1), u, 1e-6) << c.dir1;
        EXPECT_NEAR(WVNY(1), v, 1e-6) << c.dir1;
    }
}

// Two isotachs of different radius in every quadrant: the profile takes the
// radius of maximum winds between them at the node's distance, but the
// inflow angle is measured against the true radius of maximum winds, that
// of the innermost isotach (15 nm): 10 r / 15 degrees at 12 nm, and the
// full 25 degrees at 80 nm, where the radius of the profile (73.3 nm)
// would give only 16.8 degrees.
TEST_F(GeneralizedHolland, InflowAngleOfTheTrueRadiusOfMaximumWinds) {
    nodes({place_at(25.0, -80.0, 12.0, 90.0), place_at(25.0, -80.0, 80.0, 90.0)});
    std::vector<CycleLine> lines;
    for (const int k : {1, 2}) {
        CycleLine outer = cycle(k, 6 * (k - 1), 250, 800, 85.0, 1.3, 90.0);
        CycleLine inner = outer;
        inner.ir = {30, 30, 30, 30};
        inner.rmax = {15.0, 15.0, 15.0, 15.0};
        lines.push_back(outer);
        lines.push_back(inner);
    }
    track(lines);
    get(0.0);
    EXPECT_NEAR(wind::nws20_crmaxw(2), 15.0 + (wind::nws20_dist(2) - 30.0) / 60.0 * 70.0, 1e-9);
    EXPECT_EQ(wind::nws20_crmaxwtrue(2), 15.0);
    const double inflow[] = {10.0 * wind::nws20_dist(1) / 15.0, 25.0};
    for (int j = 1; j <= 2; ++j) {
        EXPECT_GT(speed(j), 1.0) << j;
        EXPECT_NEAR(std::atan2(-WVNX(j), WVNY(j)) / deg2rad, inflow[j - 1], 1e-9) << j;
    }
}

// The radius of the storm-centre record is the mean radius of maximum winds
// of each cycle's flagged entries, linear in time: 25 and 35 nm give 30 at
// the middle. A cycle without a flagged entry takes the other's mean, and
// with neither it is 0; tables without entries still give finite winds
// everywhere (no wind from an empty quadrant, the outer pressure).
TEST_F(GeneralizedHolland, RadiusOfTheRecordAndEmptyTables) {
    std::vector<Place> around;
    for (int k = 0; k < 16; ++k) around.push_back(place_at(25.0, -80.0, 5.0 + 7.0 * k, 22.5 * k));
    around.push_back(place_at(25.0, -80.0, 0.2, 10.0));

    nodes(around);
    CycleLine a = cycle(1, 0, 250, 800, 25.0, 1.3, 90.0), b = cycle(2, 6, 250, 800, 35.0, 1.3, 90.0);
    CycleLine b2 = b;  // a second isotach of cycle 2 flagged in two quadrants
    b2.flags = {0, 1, 1, 0};
    b2.ir = {0, 50, 50, 0};
    b2.rmax = {0.0, 35.0, 35.0, 0.0};
    track({a, b, b2, cycle(3, 12, 250, 800, 35.0, 1.3, 90.0)});
    get(0.0);
    get(10800.0);
    EXPECT_DOUBLE_EQ(wind::vortexrmw, 30.0);

    struct Case {
        std::array<int, 4> flags1, flags2;
        double rmw;
    };
    for (const Case c : {Case{{0, 0, 0, 0}, {1, 1, 1, 1}, 35.0}, Case{{1, 1, 1, 1}, {0, 0, 0, 0}, 25.0},
                         Case{{0, 0, 0, 0}, {0, 0, 0, 0}, 0.0}, Case{{1, 1, 0, 1}, {1, 0, 1, 1}, 30.0}}) {
        back_to_mark();
        nodes(around);
        a.flags = c.flags1;
        b.flags = c.flags2;
        track({a, b});
        get(0.0);
        get(10800.0);
        EXPECT_DOUBLE_EQ(wind::vortexrmw, c.rmw);
        for (int j = 1; j <= mesh::NP; ++j) {
            EXPECT_TRUE(std::isfinite(WVNX(j)) && std::isfinite(WVNY(j)) && std::isfinite(PRN(j))) << j;
            EXPECT_TRUE(std::isfinite(wind::nws20_cphifactor(j))) << j;
        }
        if (c.rmw == 0.0)
            for (int j = 1; j <= 16; ++j) {
                EXPECT_EQ(speed(j), 0.0) << j;
                EXPECT_NEAR(PRN(j), 101200.0 / to_water, 1e-9) << j;
            }
    }
}

// A calm pair: no wind, the background pressure, no radius, the centre
// recorded and the eye history moved on; south of the equator the wind
// turns the other way, as strong.
TEST_F(GeneralizedHolland, CalmPairAndHemispheres) {
    nodes({place_at(25.0, -80.0, 0.0, 0.0), place_at(25.0, -80.0, 30.0, 90.0)});
    CycleLine calm = cycle(2, 6, 250, 800, 30.0, 1.3, 90.0);
    calm.type = "CALM";
    track({cycle(1, 0, 250, 800, 30.0, 1.3, 90.0), calm});
    get(600.0);
    for (int j = 1; j <= 2; ++j) {
        EXPECT_EQ(speed(j), 0.0);
        EXPECT_EQ(PRN(j), 101300.0 / to_water);
    }
    EXPECT_EQ(wind::vortexrmw, 0.0);
    EXPECT_DOUBLE_EQ(wind::vortexlat, 25.0);
    EXPECT_TRUE(wind::foundeye);

    const auto [u, v] = winds_in_both_hemispheres(cycle(1, 0, 200, 800, 30.0, 1.3, 90.0),
                                                  cycle(2, 6, 200, 800, 30.0, 1.3, 90.0), 40.0, [this] { get(0.0); });
    EXPECT_GT(v[0], 20.0);
    EXPECT_NEAR(v[1], -v[0], 1e-9 * v[0]);
    EXPECT_LT(u[0], 0.0);  // turned toward the centre in both
    EXPECT_NEAR(u[1], u[0], 1e-9 * v[0]);
}

// The forcing of a hot-start step (stress, pressure, output wind of the new
// level) in the middle of a cycle and on a cycle's own time equals that of
// the step the continuous run made then, to the last bit; the continued
// run's track counts its hours from the restart.
TEST_F(GeneralizedHolland, HotStartStepMeetsTheContinuousRun) {
    auto lines = [](int shift) {
        std::vector<CycleLine> c;
        const int lat[] = {248, 250, 253, 257}, dir[] = {10, 20, 35, 40};
        for (int k = 0; k < 4; ++k) {
            CycleLine l = cycle(k + 1, 6 * k - shift, lat[k], 2 + 4 * k, 25.0 + k, 1.2 + 0.1 * k, 90.0 - 5 * k,
                                dir[k], 8 + k);
            l.ew = 'E';
            l.rmax = {20.0 + k, 30.0, 40.0 - k, 25.0};
            c.push_back(l);
            l.flags = {1, 1, 0, 1};
            l.ir = {50, 45, 0, 40};
            l.rmax = {18.0 + k, 28.0, 0.0, 22.0};
            c.push_back(l);
        }
        return c;
    };
    expect_hot_start_step_as_continuous(20, lines);
}

}  // namespace
