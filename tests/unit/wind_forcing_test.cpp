// The meteorological forcing of the node-list inputs: the cold start's two
// levels and their times, the weight of each step, the drag law and the
// ramp, steps longer than the snapshot interval, and the stress of every
// step of NWS 1.
#include <gtest/gtest.h>

#include <string>

#include "global/global.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "support/run.hpp"
#include "wind/wind.hpp"

namespace {

using testing_support::write_file;

class MetForcing : public testing_support::LogCapture {
protected:
    static constexpr double g = 9.81;
    static constexpr double dt_met = 3600.0;  // the snapshot interval
    static constexpr double t0 = 0.5 * 86400.0;

    void SetUp() override {
        LogCapture::SetUp();
        global::g = g;
        mesh::NP = sizes::MNP = 4;
        global::STATIM = 0.5;
        wind::wtiminc = dt_met;
        global::rampmete = 1.0;
        sizes::INPUTDIR = dir.path().string();
        global::alloc_main12();
        wind::initWindModule();
        mark_state();
    }
    void TearDown() override {
        io::units::close(wind::metunit);
        LogCapture::TearDown();
    }

    // Writes fort.22 and runs the cold start of the input type.
    void cold_start(int nws, const std::string& text) {
        io::units::close(wind::metunit);
        write_file(dir / "fort.22", text);
        global::NWS = nws;
        wind::coldStartMeteorologicalForcing(nws);
    }
    void step(double time) {
        wind::getMeteorologicalForcing(global::NWS, global::wsx2, global::wsy2, global::pr2, global::wvnxout,
                                       global::wvnyout, time);
    }
    static double background() { return 101300.0 / (1000.0 * g); }
};

// A nodal set with the same values at every node.
std::string uniform_set(double x, double y, double p) {
    std::string set;
    for (int n = 1; n <= 4; ++n)
        set += std::to_string(n) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(p) + "\n";
    return set;
}

// NWS 2: the cold start puts sets 1 and 2 at t0 and t0 + dt; a step at a
// quarter of the interval takes a quarter of the change.
TEST_F(MetForcing, StressSetsAfterColdStart) {
    cold_start(2, uniform_set(0.0, 0.0, 10.0) + uniform_set(1e-4, -2e-4, 10.4) + uniform_set(5e-4, 0.0, 10.0));
    EXPECT_EQ(wind::wtime1, t0);
    EXPECT_EQ(wind::wtime2, t0 + dt_met);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(wind::wvnx1(n), 0.0);
        EXPECT_EQ(wind::wvnx2(n), 1e-4);
        EXPECT_EQ(global::wsx2(n), 0.0);
        EXPECT_EQ(global::pr2(n), background());
    }

    step(t0 + dt_met / 4.0);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_DOUBLE_EQ(global::wsx2(n), 2.5e-5) << n;
        EXPECT_DOUBLE_EQ(global::wsy2(n), -5e-5) << n;
        EXPECT_DOUBLE_EQ(global::pr2(n), 10.1) << n;
        // The output of a stress input is the stress.
        EXPECT_EQ(global::wvnxout(n), global::wsx2(n));
        EXPECT_EQ(global::wvnyout(n), global::wsy2(n));
    }
    // At the newer level's time exactly, level 2 alone and no read; past it,
    // the third set comes in.
    step(t0 + dt_met);
    EXPECT_EQ(wind::wtime2, t0 + dt_met);
    EXPECT_DOUBLE_EQ(global::wsx2(1), 1e-4);
    step(t0 + 1.5 * dt_met);
    EXPECT_EQ(wind::wtime1, t0 + dt_met);
    EXPECT_EQ(wind::wtime2, t0 + 2.0 * dt_met);
    EXPECT_DOUBLE_EQ(global::wsx2(3), 3e-4);
    EXPECT_DOUBLE_EQ(global::pr2(3), 10.2);
}

// NWS 5: the stress of the wind by capped Garratt, 0.001293 Cd U |W|; the
// ramp scales stress and output wind and moves the pressure from the
// background, the drag coefficient stays unramped.
TEST_F(MetForcing, WindSetsByTheDragLawAndTheRamp) {
    const std::string set = "1 3.0 -4.0 10.0\n2 0.0 0.0 10.2\n3 40.0 30.0 9.8\n4 10.0 0.0 10.0\n";
    cold_start(5, set + set);
    const double W = 5.0, Cd = (0.75 + 0.067 * W) * 0.001;
    struct Case {
        double ramp, share;
    };
    for (const Case c : {Case{1.0, 1.0}, Case{0.5, 0.5}, Case{0.0, 0.0}}) {
        global::rampmete = c.ramp;
        step(t0 + 600.0);
        EXPECT_NEAR(global::wsx2(1), c.share * 0.001293 * Cd * 3.0 * W, 1e-18) << c.ramp;
        EXPECT_NEAR(global::wsy2(1), c.share * 0.001293 * Cd * -4.0 * W, 1e-18) << c.ramp;
        EXPECT_DOUBLE_EQ(global::winddragout(1), Cd);
        EXPECT_DOUBLE_EQ(global::wvnxout(1), c.share * 3.0);
        EXPECT_DOUBLE_EQ(global::pr2(1), background() + c.share * (10.0 - background()));
        EXPECT_EQ(global::wsx2(2), 0.0);
        // A 50 m/s wind meets the drag limit.
        EXPECT_DOUBLE_EQ(global::winddragout(3), 0.0035);
        EXPECT_NEAR(global::wsx2(3), c.share * 0.001293 * 0.0035 * 40.0 * 50.0, 1e-16);
    }
    global::rampmete = 0.0;
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(global::wsx2(n), 0.0);
        EXPECT_EQ(global::wsy2(n), 0.0);
        EXPECT_EQ(global::pr2(n), background());
    }
}

// A step longer than the snapshot interval: every snapshot passed over is
// read, the weight stays in [0, 1] and the forcing follows the file, here a
// stress rising by 1e-5 each interval; one INFO says so.
TEST_F(MetForcing, StepsLongerThanTheSnapshotInterval) {
    std::string file;
    for (int k = 0; k < 12; ++k) file += uniform_set(1e-5 * k, 0.0, 10.0);
    cold_start(-7, file);
    for (int it = 1; it <= 4; ++it) {
        const double time = t0 + it * 2.5 * dt_met;
        step(time);
        const double w = (time - wind::wtime1) / wind::wtiminc;
        EXPECT_GE(w, 0.0);
        EXPECT_LE(w, 1.0);
        EXPECT_NEAR(global::wsx2(2), 1e-5 * it * 2.5, 1e-18) << it;
    }
    const std::string info = "INFO: getMeteorologicalForcing: The time step is longer than the meteorological time "
                             "increment: 2 snapshots of fort.22 were read in one step to reach the model time.\n";
    const std::string text = log();
    EXPECT_NE(text.find(info), std::string::npos) << text;
    EXPECT_EQ(text.find("snapshots of fort.22"), text.rfind("snapshots of fort.22")) << text;
}

// NWS 4: level 1 takes the first dataset's wind but keeps the background
// pressure, so the pressure moves from the background during the first
// interval; the wind is in knots.
TEST_F(MetForcing, ListedNodesStartFromTheBackgroundPressure) {
    cold_start(4, " #\n       1  0.20000E+02  0.00000E+00  0.99000E+03\n"
                  " #\n       1  0.20000E+02  0.00000E+00  0.99000E+03\n #\n");
    EXPECT_EQ(wind::prn1(1), background());
    EXPECT_DOUBLE_EQ(wind::wvnx1(1), 20.0 * 0.5144);
    step(t0 + dt_met / 2.0);
    const double p = 990.0 * 100.0 / (1000.0 * g);
    EXPECT_DOUBLE_EQ(global::pr2(1), background() + 0.5 * (p - background()));
    EXPECT_EQ(global::pr2(2), background());
    const double W = 20.0 * 0.5144;
    EXPECT_DOUBLE_EQ(global::wsx2(1), 0.001293 * (0.75 + 0.067 * W) * 0.001 * W * W);
    EXPECT_EQ(global::wsx2(2), 0.0);
}

// NWS 1: nothing is read at the cold start; every step reads its own set
// and ramps it.
TEST_F(MetForcing, OneStressSetEveryStep) {
    cold_start(1, uniform_set(1e-4, 2e-4, 10.0) + uniform_set(3e-4, 0.0, 10.5));
    EXPECT_EQ(global::wsx2(1), 0.0);
    EXPECT_EQ(global::pr2(1), background());
    EXPECT_EQ(wind::nodal_sets_read, 0);
    global::rampmete = 0.5;
    step(t0 + 30.0);
    EXPECT_DOUBLE_EQ(global::wsx2(4), 0.5e-4);
    EXPECT_DOUBLE_EQ(global::wvnyout(4), 1e-4);
    EXPECT_DOUBLE_EQ(global::pr2(4), background() + 0.5 * (10.0 - background()));
    step(t0 + 60.0);
    EXPECT_DOUBLE_EQ(global::wsx2(4), 1.5e-4);
    EXPECT_EQ(wind::nodal_sets_read, 2);
}

}  // namespace
