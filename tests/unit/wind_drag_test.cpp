// The wind drag laws: Garratt's law with its cap, Powell's sector law
// around a moving storm, and the two laws over sea ice.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "global/global.hpp"
#include "runtime/arrays.hpp"
#include "mesh/mesh.hpp"
#include "support/log_capture.hpp"
#include "support/stops.hpp"
#include "wind/wind.hpp"

namespace {

constexpr double deg2rad = 0.017453292519943295;

class WindDrag : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        mesh::NP = 1;
        hyloma::allocate(mesh::slam, "slam", 1, 0.0);
        hyloma::allocate(mesh::sfea, "sfea", 1, 0.0);
    }

    // A storm whose last two moves turn from 15 degrees left of the heading
    // (degrees clockwise from north) to 15 degrees right of it, the newest
    // eye at (lon, lat): their mean direction is the heading.
    static void storm(double heading, double lon = -80.0, double lat = 25.0) {
        const double first = (90.0 - (heading - 15.0)) * deg2rad, second = (90.0 - (heading + 15.0)) * deg2rad;
        wind::eyelon[2] = lon;
        wind::eyelat[2] = lat;
        wind::eyelon[1] = lon - 0.5 * std::cos(second);
        wind::eyelat[1] = lat - 0.5 * std::sin(second);
        wind::eyelon[0] = wind::eyelon[1] - 0.5 * std::cos(first);
        wind::eyelat[0] = wind::eyelat[1] - 0.5 * std::sin(first);
        wind::foundeye = true;
    }

    // Node 1 at the given bearing from the newest eye, one degree away.
    static void node_at(double bearing) {
        mesh::slam(1) = (wind::eyelon[2] + std::sin(bearing * deg2rad)) * deg2rad;
        mesh::sfea(1) = (wind::eyelat[2] + std::cos(bearing * deg2rad)) * deg2rad;
    }

    static double powell(double W, double bearing) {
        node_at(bearing);
        return wind::powellWindDrag(W, 1);
    }
};

// Powell's three speed laws, written out by hand for W above 30 m/s.
double law_right(double W) { return W <= 45.0 ? 0.002 + 0.0001 * (W - 35.0) : 0.003; }
double law_rear(double W) { return W <= 45.0 ? 0.002 - 0.0001 * (W - 35.0) : 0.001; }
double law_left_front(double W) { return W <= 45.0 ? 0.0045 - 0.0002333333333333333 * (W - 30.0) : 0.001; }

TEST_F(WindDrag, GarrattIsCappedAtTheLimit) {
    struct Case {
        double W, limit, expected;
    };
    const Case cases[] = {
        {0.0, 0.0035, 0.00075},
        {10.0, 0.0035, 0.00142},
        {40.0, 0.0035, 0.00343},
        {50.0, 0.0035, 0.0035},  // 0.0041 uncapped
        {50.0, 0.005, 0.0041},
        {30.0, 0.002, 0.002},
        {std::numeric_limits<double>::quiet_NaN(), 0.0035, 0.0035},
    };
    for (const Case& c : cases) {
        wind::WindDragLimit = c.limit;
        EXPECT_NEAR(wind::cappedGarrattWindDrag(c.W, 1), c.expected, 1e-15) << c.W << " " << c.limit;
    }
    EXPECT_NEAR(wind::garrattwinddrag(50.0), 0.0041, 1e-15);
}

TEST_F(WindDrag, PowellFallsBackOnGarrattWithoutAStormEye) {
    // No eye positions yet: Garratt, and no eye is taken as found.
    wind::foundeye = true;
    EXPECT_NEAR(wind::powellWindDrag(40.0, 1), 0.00343, 1e-15);
    EXPECT_FALSE(wind::foundeye);

    // One position exactly 0 is as good as none.
    storm(0.0);
    wind::eyelon[0] = 0.0;
    EXPECT_NEAR(powell(40.0, 90.0), 0.00343, 1e-15);
    EXPECT_FALSE(wind::foundeye);

    // Three positions, but no writer has found an eye.
    storm(0.0);
    wind::foundeye = false;
    EXPECT_NEAR(powell(40.0, 90.0), 0.00343, 1e-15);
}

// By the sector of the node's bearing relative to the storm's heading: right
// of the track law A, behind it law B, left front law C, and linear blends
// between them. The values are not capped.
TEST_F(WindDrag, PowellTakesTheLawOfTheSector) {
    struct Case {
        double heading, bearing, W, expected;
    };
    const double W = 40.0;
    const Case cases[] = {
        {0.0, 90.0, W, 0.0025},
        {0.0, 180.0, W, 0.0015},
        {0.0, 270.0, W, 0.0045 - 0.0002333333333333333 * 10.0},
        {0.0, 20.0, W, 0.5 * law_left_front(W) + 0.5 * law_right(W)},
        {0.0, 150.0, W, 0.5 * law_right(W) + 0.5 * law_rear(W)},
        {0.0, 240.0, W, 0.5 * law_rear(W) + 0.5 * law_left_front(W)},
        {0.0, 300.0, 30.0, 0.0045},  // above the cap of Garratt's law
        {0.0, 300.0, 10.0, 0.00142},
        {0.0, 100.0, 10.0, 0.00142},
        {0.0, 100.0, 30.0, 0.002},
        // Sector 1 runs from 350 across north to 30.
        {350.0, 10.0, W, 0.5 * law_left_front(W) + 0.5 * law_right(W)},
        {350.0, 355.0, W, 0.875 * law_left_front(W) + 0.125 * law_right(W)},
        {350.0, 80.0, W, law_right(W)},
        {350.0, 170.0, W, law_rear(W)},
        {350.0, 300.0, W, law_left_front(W)},
        {90.0, 180.0, W, law_right(W)},
        {90.0, 0.0, W, law_left_front(W)},
    };
    for (const Case& c : cases) {
        storm(c.heading);
        EXPECT_NEAR(powell(c.W, c.bearing), c.expected, 1e-12) << c.heading << " " << c.bearing << " " << c.W;
    }
}

// Sampled every 0.1 degree of bearing, Cd never jumps: the blends meet the
// pure sectors at their bounds, also across north.
TEST_F(WindDrag, PowellIsContinuousInBearing) {
    for (double heading : {0.0, 350.0, 123.4}) {
        storm(heading);
        for (double W : {20.0, 30.0, 40.0, 50.0}) {
            double before = powell(W, 0.0);
            for (int k = 1; k <= 3600; ++k) {
                const double Cd = powell(W, (k % 3600) * 0.1);
                // The steepest blend changes Cd by 0.0025 over 40 degrees.
                ASSERT_LT(std::fabs(Cd - before), 1e-5) << heading << " " << W << " " << k * 0.1;
                before = Cd;
            }
        }
    }
}

// Across each speed bound of the three laws, in each sector and blend.
TEST_F(WindDrag, PowellIsContinuousInSpeed) {
    storm(0.0);
    const double garratt_at_0018 = (1.8 - 0.75) / 0.067;
    for (double bearing : {20.0, 90.0, 150.0, 180.0, 240.0, 270.0}) {
        for (double bound : {garratt_at_0018, 25.0, 30.0, 35.0, 45.0}) {
            const double below = powell(bound - 1e-7, bearing), at = powell(bound, bearing);
            const double above = powell(bound + 1e-7, bearing);
            EXPECT_NEAR(below, at, 1e-9) << bearing << " " << bound;
            EXPECT_NEAR(above, at, 1e-9) << bearing << " " << bound;
        }
    }
}

// Both ice laws peak at 0.0025 at half cover; the drag is the larger of
// the wind's and the ice's, and never above the limit.
TEST_F(WindDrag, IceLawsRaiseTheDragToTheIceValue) {
    struct Case {
        const char* law;
        double Cd, C, expected;
    };
    const Case cases[] = {
        {"IceCube", 0.0005, 0.0, 0.00075},
        {"IceCube", 0.001, 0.0, 0.001},
        {"IceCube", 0.001, 50.0, 0.0025},
        {"IceCube", 0.0005, 100.0, 0.00125},
        {"IceCube", 0.0005, -1.0, 0.0005},
        {"IceCube", 0.0045, -1.0, 0.0035},  // limited even without ice
        {"default", 0.001, 50.0, 0.0025},
        {"RaysIce", 0.0005, 0.5, 0.0005},
        {"RaysIce", 0.0005, 1.0, 0.01 * (0.125 + 0.5 * 0.01 * 0.99)},
        {"RaysIce", 0.001, 50.0, 0.0025},
        {"RaysIce", 0.0005, 100.0, 0.00125},
        {"RaysIce", 0.003, 50.0, 0.003},
        {"RaysIce", 0.0045, 50.0, 0.0035},
    };
    for (const Case& c : cases) {
        wind::draglawstring = c.law;
        EXPECT_NEAR(wind::windIceDrag(c.Cd, c.C), c.expected, 1e-15) << c.law << " " << c.Cd << " " << c.C;
    }
    for (const char* law : {"IceCube", "RaysIce"}) {
        wind::draglawstring = law;
        const double peak = wind::windIceDrag(0.0, 50.0);
        EXPECT_LT(wind::windIceDrag(0.0, 49.0), peak) << law;
        EXPECT_LT(wind::windIceDrag(0.0, 51.0), peak) << law;
    }
}

// The ice law is named exactly; any other name stops the run at the first
// ice drag, with three records in the log and nothing on the screen.
TEST_F(WindDrag, UnknownIceLawStopsTheRun) {
    for (const char* law : {"icecube", "garratt", "Powell"}) {
        const std::size_t log_before = log().size();
        wind::draglawstring = law;
        EXPECT_EQ(testing_support::stop_status([] { wind::windIceDrag(0.001, 50.0); }), 1) << law;
        std::string padded(law);
        padded.resize(10, ' ');
        EXPECT_EQ(log().substr(log_before),
                  " ERROR: Ice drag law not recognized:\n" + padded + "\n Execution will now be terminated.\n");
    }
    EXPECT_EQ(screen(), "");
}

TEST_F(WindDrag, WindDragRecordsTheCoefficientOfTheNode) {
    hyloma::allocate(global::winddragout, "winddragout", 1, 0.0);
    wind::draglawstring = "powell";
    wind::checkWindDragType();
    wind::mapWindDragFunctionPointer();
    storm(0.0);
    node_at(180.0);
    EXPECT_NEAR(wind::winddrag(40.0, 1), 0.0015, 1e-15);
    EXPECT_NEAR(global::winddragout(1), 0.0015, 1e-15);
}

}  // namespace
