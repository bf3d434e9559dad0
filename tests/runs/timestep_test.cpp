// The time-step driver: the clocks and the order of one step (the ramps of
// the step's time before the tidal potential, the level shift), the progress
// report every NSCREEN steps, the elevation warning and the end of a run
// that blows up; and a whole run through the step loop.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "gwce/gwce.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "runs/control_case.hpp"
#include "sizes/sizes.hpp"
#include "runtime/stop.hpp"
#include "support/log_capture.hpp"
#include "support/stops.hpp"
#include "timestep/timestep.hpp"
#include "wind/wind.hpp"

namespace {

using testing_support::stop_status;

// Three wet nodes at rest on a flat bed of 10 m, linear friction, no ramp,
// steps of 30 s in a run of 20 steps.
class StepDriver : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        // The alloc_main calls take no arguments, so the sizes have to be set before them: three
        // nodes, one element and one tidal potential constituent.
        sizes::MNP = 3;
        sizes::MNE = 1;
        sizes::MNVEL = 1;
        sizes::MNTIF = 1;
        global::alloc_main1a();
        global::alloc_main3();
        global::alloc_main12();
        mesh::NP = 3;
        hyloma::allocate(mesh::DP, "dp", 3, 10.0);
        hyloma::allocate(nodalattributes::FRIC, "fric", 3, 0.003);
        nodalattributes::iflinbf = 1;
        global::C2DDI = true;
        global::ifnlfa = 1;
        global::dtdp = 30.0;
        global::nt = 20;
        global::WarnElev = 20.0;
        global::errorelev = 1000.0;
        // The background pressure as a height of water in metres: 101300 Pa divided by the density
        // 1000 kg/m^3 and g. The last fixture test expects pr2 to equal exactly this value after a
        // step.
        wind::prbckgrnd_mh2o = 101300.0 / (1000.0 * global::g);
        // The fields are globals that outlive a test, so each test starts again from rest with all
        // nodes wet and then overwrites only the values it is about.
        for (auto* a : {&global::eta2, &global::uu2, &global::vv2, &global::qx2, &global::qy2}) a->fill(0.0);
        global::nodecode.fill(1);
    }
    // Runs steps first..last; the status of the stop that ended them, -1
    // when none did.
    static int run_steps(int first, int last) {
        // A stop inside timestep ends the loop, so the steps after it are not run and the output
        // of the stopping step is the last.
        return stop_status([&] {
            for (int it = first; it <= last; ++it) timestep(it);
        });
    }
};

// The levels set here are still there at step 10, since nothing in these steps changes them, so
// both reports show the same extremes. Comparing the whole screen text also proves that the steps
// between print nothing.
TEST_F(StepDriver, ProgressEveryNscreenStepsWithTheSignedLargestElevation) {
    global::NSCREEN = 5;
    global::eta2(1) = 0.5;
    global::eta2(2) = -1.5;  // the largest magnitude is a trough
    global::eta2(3) = 7.0;
    global::nodecode(3) = 0;  // and a dry node does not count
    // The dry node is left out of the elevation but not of the speed: sqrt(0.6^2 + 0.8^2) = 1.0 at
    // node 3.
    global::uu2(3) = 0.6;
    global::vv2(3) = 0.8;
    ASSERT_EQ(run_steps(1, 10), -1) << log();
    // Step 5 of 20 is 25% and 5 * 30 s = 150 s. The elevation keeps its sign although it is chosen
    // by magnitude.
    EXPECT_EQ(screen(),
              " TIME STEP =       5  25.00% COMPLETE     ITERATIONS =    0     TIME =  0.15000000E+03\n"
              "  ELMAX = -1.5000E+000 AT NODE        2  SPEEDMAX =  1.0000E+000 AT NODE        3\n"
              " TIME STEP =      10  50.00% COMPLETE     ITERATIONS =    0     TIME =  0.30000000E+03\n"
              "  ELMAX = -1.5000E+000 AT NODE        2  SPEEDMAX =  1.0000E+000 AT NODE        3\n");
}

TEST_F(StepDriver, ElevationAtTheWarningLimitPrintsNothing) {
    global::NSCREEN = 1;
    // Exactly WarnElev, so the comparison has to be strict. The empty screen and log also mean
    // that no progress line is expected here with an NSCREEN of 1.
    global::eta2(2) = 20.0;
    ASSERT_EQ(run_steps(1, 1), -1);
    EXPECT_EQ(screen(), "");
    EXPECT_EQ(log(), "");
}

TEST_F(StepDriver, ElevationAboveTheWarningLimitIsReportedEveryStep) {
    // Steps 1 and 2 are not multiples of 5, so every line expected below comes from the warning
    // alone; its heading has no percentage.
    global::NSCREEN = 5;
    global::eta2(3) = 25.0;
    ASSERT_EQ(run_steps(1, 2), -1);
    // Node 0 stands for no node found: with all velocities zero, no speed exceeds the starting
    // maximum.
    const std::string warning =
        "  ELMAX =  2.5000E+001 AT NODE        3  SPEEDMAX =  0.0000E+000 AT NODE        0  ** WARNING: "
        "Elevation.gt.WarnElev **\n";
    const std::string expected = " TIME STEP =       1     ITERATIONS =    0     TIME =  0.30000000E+02\n" + warning +
                                 " TIME STEP =       2     ITERATIONS =    0     TIME =  0.60000000E+02\n" + warning;
    EXPECT_EQ(screen(), expected);
    EXPECT_EQ(log(), expected);
}

TEST_F(StepDriver, ElevationAboveTheErrorLimitEndsTheRun) {
    global::NSCREEN = 1;
    global::eta2(1) = 1500.0;
    testing::internal::CaptureStdout();
    const int status = run_steps(1, 3);
    // Unit 6 is flushed while stdout is still captured, so that text held in its buffer reaches
    // the capture.
    io::units::flush(6);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(global::flag_eleverror);
    const std::string head = " TIME STEP =       1     ITERATIONS =    0     TIME =  0.30000000E+02\n"
                             "  ELMAX =  1.5000E+003 AT NODE        1  SPEEDMAX =  0.0000E+000 AT NODE        0";
    // 1500 m is above both limits, so the same heading appears twice, first with the warning and
    // then with the error. No heading for step 2 follows, as the run ends within step 1.
    const std::string lines = head + "  ** WARNING: Elevation.gt.WarnElev **\n" + head +
                              "\n  ** ERROR: Elevation.gt.ErrorElev, HYLOMA stopping. **\n";
    EXPECT_EQ(screen(), lines + "INFO: HYLOMA_Terminate: HYLOMA Terminating.\n");
    EXPECT_EQ(log(), lines + "INFO: HYLOMA_Terminate: HYLOMA Terminating.\n");
    EXPECT_EQ(out, " elmax, errorelev   1500.0000000000000        1000.0000000000000     \n");
}

TEST_F(StepDriver, NanElevationAtAWetNodeEndsARunWithoutScreenOutput) {
    global::NSCREEN = 0;
    // Above both limits but on a node made dry in the next line, so it must not be the reported
    // maximum.
    global::eta2(1) = 5000.0;
    global::nodecode(1) = 0;
    // A NaN compares false with every number, so a plain test for a larger value would pass over
    // it; the run must still report it at node 2 and stop.
    global::eta2(2) = std::numeric_limits<double>::quiet_NaN();
    testing::internal::CaptureStdout();
    const int status = run_steps(1, 3);
    io::units::flush(6);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(screen(), "");
    const std::string head = " TIME STEP =       1     ITERATIONS =    0     TIME =  0.30000000E+02\n"
                             "  ELMAX =          NaN AT NODE        2  SPEEDMAX =  0.0000E+000 AT NODE        0";
    EXPECT_EQ(log(), head + "  ** WARNING: Elevation.gt.WarnElev **\n" + head +
                         "\n  ** ERROR: Elevation.gt.ErrorElev, HYLOMA stopping. **\n"
                         "INFO: HYLOMA_Terminate: HYLOMA Terminating.\n");
}

TEST_F(StepDriver, StepFormsTheForcingOfItsOwnTime) {
    // A semidiurnal constituent at the equator under a one-day ramp, the
    // clock starting a day after the harmonic reference time.
    global::NSCREEN = 0;
    global::CTIP = true;
    global::ntif = 1;
    global::alloc_main4a();
    global::alloc_main4b();
    hyloma::allocate(mesh::slam, "slam", 3, 0.0);
    hyloma::allocate(mesh::sfea, "sfea", 3, 0.0);
    global::l_n.fill(1.0);
    global::tpk(1) = 0.2;
    global::amigt(1) = 1.4e-4;
    global::etrf(1) = 0.5;
    global::fft(1) = 1.0;
    // One whole period of the constituent, 2 pi / amigt.
    global::pert(1) = 6.283185307179586 / 1.4e-4;
    global::NRAMP = 1;
    global::dramp = 1.0;
    global::STATIM = 2.0;
    global::reftim = 1.0;
    global::uu2(1) = 0.25;

    // The amplitude is tpk * etrf = 0.2 * 0.5 = 0.1. The ramp runs on the model time from STATIM,
    // the phase on the time since reftim, one day less. A ramp left from the previous step would
    // change the result by about 8e-8, far more than the 1e-14 allowed below.
    auto potential = [](int it) {
        const double time_loc = 2.0 * 86400.0 + it * 30.0;
        const double time_h = time_loc - 86400.0;
        return 0.1 * std::tanh(2.0 * time_loc / 86400.0) * std::cos(1.4e-4 * time_h);
    };
    ASSERT_EQ(run_steps(1, 2), -1) << log();
    // Whole seconds of this size are exact in a double, so the clocks can be compared for
    // equality.
    EXPECT_EQ(global::TimeLoc, 2.0 * 86400.0 + 60.0);
    EXPECT_EQ(global::TimeH, 86400.0 + 60.0);
    EXPECT_EQ(global::ramptip, std::tanh(2.0 * global::TimeLoc / 86400.0));
    // After two steps the older level holds the potential of step 1 and the newer one that of step
    // 2, which shows that the levels are shifted once per step.
    EXPECT_NEAR(global::tip1(1), potential(1), 1e-14);
    EXPECT_NEAR(global::tip2(1), potential(2), 1e-14);
    // The new velocity level moved back; the new pressure level is the
    // background; the friction follows the linear law.
    EXPECT_EQ(global::uu1(1), 0.25);
    EXPECT_EQ(global::pr2(2), wind::prbckgrnd_mh2o);
    EXPECT_EQ(global::tk(1), 0.003);
    EXPECT_EQ(global::tkm(1, 1), 0.003);
}

TEST(StepLoop, WholeRunReportsItsProgressEveryNscreenSteps) {
    // Twenty steps of 0.05 days.
    const auto rows = control_case::rows_with([](control_case::Rows& r) {
        r.nscreen = "5";
        r.dtdp = "4320.0";
        r.rnday = "1.0";
    });
    const auto run = control_case::run_control(control_case::control_file(rows));
    ASSERT_EQ(run.status, 0) << run.log << run.err;
    const std::string at_rest = "  ELMAX =  0.0000E+000 AT NODE        0  SPEEDMAX =  0.0000E+000 AT NODE        0\n";
    EXPECT_NE(run.out.find(" TIME STEP =      10  50.00% COMPLETE     ITERATIONS =    0     TIME =  "
                           "0.43200000E+05\n" +
                           at_rest),
              std::string::npos)
        << run.out;
    // Step 9 is not a multiple of 5. The trailing space keeps the pattern to the whole step
    // number.
    EXPECT_EQ(run.out.find(" TIME STEP =       9 "), std::string::npos);
    EXPECT_NE(run.out.find(" TIME STEP =      20 100.00% COMPLETE"), std::string::npos);
    EXPECT_NE(run.log.find("INFO: HYLOMA_Run: Begin timestepping.\n"), std::string::npos);
}

}  // namespace
