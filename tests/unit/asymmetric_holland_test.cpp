// The asymmetric Holland vortex (NWS 19): the storm between two track
// cycles worked by hand at a node on the radius of maximum winds (the
// interpolated maximum wind less its translation term, the translation
// along the later cycle's motion), the quadrant radii, the storm centre and
// eye history, a calm pair, both hemispheres, a storm without wind, and the
// forcing of a hot-start step against the continuous run.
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
#include "wind/asymmetric_holland.hpp"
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

class AsymmetricHolland : public testing_support::VortexNodes {
protected:
    AsymmetricHolland() : VortexNodes(false) {}
    void get(double t) {
        if (!io::units::is_open(wind::trackunit)) wind::open_storm_track_file("fort.22");
        wind::nws19get(WVNX, WVNY, PRN, t);
    }
};

CycleLine cycle(int number, int hour, int lat, int vmax, int pc, int pn, int dir, int speed) {
    CycleLine c;
    c.cycle = number;
    c.hour = hour;
    c.lat = lat;
    c.vmax = vmax;
    c.pc = pc;
    c.pn = pn;
    c.dir = dir;
    c.speed = speed;
    c.rmax = {20, 30, 40, 50};
    return c;
}

// Cycles at hours 0 and 6 with 100 and 80 kt, called at hour 3: 90 kt less
// the translation term 1.5 |(u, v)|^0.63 enters the boundary layer, and the
// translation handed to the vortex points along the later cycle's motion.
// On the radius of maximum winds (due east, between the 20 and 30 nm
// quadrants: 25 nm) the profile factor is 1, so the wind is the reduced
// maximum turned 10 degrees inward plus the whole translation, and the
// pressure pc + (pn - pc)/e; on the north-east and south-west radii (20 and
// 40 nm) the pressure is the same.
TEST_F(AsymmetricHolland, StormBetweenTwoCyclesByHand) {
    struct Case {
        int dir1, dir2;
        double u, v;  // interpolated translation, kt
    };
    for (const Case c : {Case{90, 90, 10.0, 0.0}, Case{90, 0, 5.0, 5.0}}) {
        back_to_mark();
        nodes({place_at(25.5, -80.0, 0.0, 0.0), place_at(25.5, -80.0, 25.0, 90.0), place_at(25.5, -80.0, 20.0, 45.0),
               place_at(25.5, -80.0, 40.0, 225.0)});
        track({cycle(1, 0, 250, 100, 950, 1010, c.dir1, 10), cycle(2, 6, 260, 80, 970, 1012, c.dir2, 10)});
        get(0.0);
        get(10800.0);

        const double S = 1.5 * std::pow(std::hypot(c.u, c.v), 0.63);
        EXPECT_NEAR(vortex::vmax, (90.0 - S) / 0.9, 1e-12) << c.dir2;
        EXPECT_DOUBLE_EQ(vortex::pn, 1011.0);
        EXPECT_DOUBLE_EQ(vortex::pc, 960.0);
        EXPECT_DOUBLE_EQ(vortex::clat, 25.5);
        EXPECT_DOUBLE_EQ(wind::vortexrmw, 35.0);
        EXPECT_DOUBLE_EQ(wind::vortexlat, 25.5);
        EXPECT_DOUBLE_EQ(wind::vortexlon, -80.0);

        // The centre: no wind, the central pressure.
        EXPECT_EQ(WVNX(1), 0.0);
        EXPECT_DOUBLE_EQ(PRN(1), 96000.0 / to_water);

        // Due east on the radius of maximum winds.
        const double V = (90.0 - S) * kt2ms;  // windreduction times the boundary-layer maximum
        const double heading = c.dir2 * deg2rad;
        const double u = global::one2ten * (S * std::sin(heading) * kt2ms - V * std::cos(80.0 * deg2rad));
        const double v = global::one2ten * (S * std::cos(heading) * kt2ms + V * std::sin(80.0 * deg2rad));
        EXPECT_NEAR(WVNX(2), u, 1e-9) << c.dir2;
        EXPECT_NEAR(WVNY(2), v, 1e-9) << c.dir2;
        const double p_rm = 100.0 * (960.0 + 51.0 / std::exp(1.0)) / to_water;
        for (int j = 2; j <= 4; ++j) EXPECT_NEAR(PRN(j), p_rm, 1e-9) << j;
    }
}

// Far from the storm the pressure approaches the outer pressure.
TEST_F(AsymmetricHolland, FarFieldPressure) {
    nodes({place_at(25.0, -80.0, 3000.0, 90.0)});
    track({cycle(1, 0, 250, 100, 950, 1010, 0, 0), cycle(2, 6, 250, 100, 950, 1010, 0, 0)});
    get(0.0);
    EXPECT_NEAR(PRN(1), 101000.0 / to_water, 5e-4);
    EXPECT_LT(PRN(1), 101000.0 / to_water);
}

// A pair with a calm cycle: no wind and the background pressure at every
// node, no radius, and the eye history moves on even though the centre
// stands still.
TEST_F(AsymmetricHolland, CalmPair) {
    for (const int calm : {1, 2}) {
        back_to_mark();
        nodes({place_at(25.0, -80.0, 0.0, 0.0), place_at(25.0, -80.0, 30.0, 90.0)});
        CycleLine a = cycle(1, 0, 250, 100, 950, 1010, 0, 0), b = cycle(2, 6, 250, 100, 950, 1010, 0, 0);
        (calm == 1 ? a : b).type = "CALM";
        track({a, b, cycle(3, 12, 250, 100, 950, 1010, 0, 0)});
        get(0.0);
        get(600.0);
        for (int j = 1; j <= 2; ++j) {
            EXPECT_EQ(WVNX(j), 0.0);
            EXPECT_EQ(WVNY(j), 0.0);
            EXPECT_EQ(PRN(j), 101300.0 / to_water);
        }
        EXPECT_EQ(wind::vortexrmw, 0.0);
        EXPECT_DOUBLE_EQ(wind::vortexlat, 25.0);
        EXPECT_DOUBLE_EQ(wind::eyelat[1], 25.0);
        EXPECT_DOUBLE_EQ(wind::eyelat[2], 25.0);
        EXPECT_TRUE(wind::foundeye);
    }
}

// Outside calm pairs the eye history moves on only when the centre moves.
TEST_F(AsymmetricHolland, EyeHistory) {
    nodes({place_at(25.0, -80.0, 30.0, 90.0)});
    track({cycle(1, 0, 250, 100, 950, 1010, 0, 0), cycle(2, 6, 250, 100, 950, 1010, 0, 0),
           cycle(3, 12, 262, 100, 950, 1010, 0, 0)});
    get(0.0);
    get(3600.0);
    EXPECT_EQ(wind::eyelat[1], 0.0);
    EXPECT_DOUBLE_EQ(wind::eyelat[2], 25.0);
    get(32400.0);
    EXPECT_DOUBLE_EQ(wind::eyelat[1], 25.0);
    EXPECT_DOUBLE_EQ(wind::eyelat[2], 25.6);
    EXPECT_DOUBLE_EQ(wind::eyelon[2], -80.0);
}

// South of the equator the wind turns the other way, as strong; a storm
// whose translation term reaches its maximum wind gives no wind, and every
// value stays finite.
TEST_F(AsymmetricHolland, HemispheresAndAStormWithoutWind) {
    const auto [u, v] = winds_in_both_hemispheres(cycle(1, 0, 200, 100, 950, 1010, 0, 0),
                                                  cycle(2, 6, 200, 100, 950, 1010, 0, 0), 30.0, [this] { get(0.0); });
    EXPECT_GT(v[0], 20.0);
    EXPECT_NEAR(v[1], -v[0], 1e-12 * v[0]);
    EXPECT_LT(u[0], 0.0);  // turned toward the centre in both
    EXPECT_NEAR(u[1], u[0], 1e-12 * v[0]);

    back_to_mark();
    nodes({place_at(25.0, -80.0, 0.0, 0.0), place_at(25.0, -80.0, 30.0, 90.0)});
    track({cycle(1, 0, 250, 5, 1008, 1010, 0, 20), cycle(2, 6, 262, 5, 1008, 1010, 0, 20)});
    get(0.0);
    for (int j = 1; j <= 2; ++j) {
        EXPECT_EQ(WVNX(j), 0.0) << j;
        EXPECT_EQ(WVNY(j), 0.0) << j;
        EXPECT_TRUE(std::isfinite(PRN(j))) << j;
    }
}

// The forcing of a hot-start step (stress, pressure, output wind of the new
// level) in the middle of a cycle and on a cycle's own time equals that of
// the step the continuous run made then, to the last bit; the continued
// run's track counts its hours from the restart.
TEST_F(AsymmetricHolland, HotStartStepMeetsTheContinuousRun) {
    auto lines = [](int shift) {
        std::vector<CycleLine> c;
        const int lat[] = {248, 250, 253, 257}, vmax[] = {100, 90, 70, 60}, dir[] = {10, 20, 35, 40};
        for (int k = 0; k < 4; ++k) {
            c.push_back(cycle(k + 1, 6 * k - shift, lat[k], vmax[k], 950 + 10 * k, 1010, dir[k], 8 + k));
            c.back().lon = 2 + 4 * k;
            c.back().ew = 'E';
            c.back().rmax = {20.0 + k, 30.0, 40.0 - k, 25.0};
        }
        return c;
    };
    expect_hot_start_step_as_continuous(19, lines);
}

}  // namespace
