// A restart at another time step than the writing run's: the number of
// steps, the moved output steps, the rescaled older surface and the log
// lines, and a writing run with a non-zero start time whose step is the
// run's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "global/global.hpp"
#include "hstart/hstart.hpp"
#include "mesh/mesh.hpp"
#include "support/log_capture.hpp"

namespace {

class ChangedStep : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        mesh::NP = 1;
        hyloma::allocate(global::eta1, "eta1", 1, 1.0);
        hyloma::allocate(global::eta2, "eta2", 1, 1.2);
        // Ten days; a file of day 5, step 21600.
        global::RNDAY = 10.0;
        global::nt = 43200;
        global::iths = 21600;
        hstart::TIMEHS = 432000.0;
        // Station elevations from day 6 to the end, velocities from day 4.
        global::toutse = 6.0;
        global::toutfe = 10.0;
        global::ntcyse = 25920;
        global::ntcyfe = 43200;
        global::toutsv = 4.0;
        global::toutfv = 4.5;
        global::ntcysv = 17280;
        global::ntcyfv = 19440;
        mark_state();
    }
};

TEST_F(ChangedStep, StepsOutputStepsAndSurfaceFollowTheNewStep) {
    struct Case {
        const char* what;
        double statim, timehs, dtdp;
        bool choths;
        int nt, ntcyse, ntcyfe;
        double eta1;
        bool messages;
        double toutse = 6.0;
    };
    const Case cases[] = {
        // 20 s in the file, 10 s now: 43200 steps of 10 s are left; day 6 is
        // 8640 new steps after the restart; the velocity window before the
        // restart keeps its steps; the surface changes by half as much in a
        // step.
        {"20 s to 10 s", 0.0, 432000.0, 10.0, true, 64800, 30240, 64800, 1.1, true},
        {"the same step", 0.0, 432000.0, 20.0, false, 43200, 25920, 43200, 1.0, false},
        {"within the tolerance", 0.0, 432000.0, 20.0 + 1.0e-11, false, 43200, 25920, 43200, 1.0, false},
        // A writing run that started at day 1: its step is (TIMEHS - STATIM
        // 86400) / ITHS, the run's own 20 s, and nothing changes.
        {"a start time, the same step", 1.0, 518400.0, 20.0, false, 43200, 25920, 43200, 1.0, false},
        // The same start time at a new step: the days left and the output
        // days count from the start time.
        {"a start time, 10 s", 1.0, 518400.0, 10.0, true, 64800, 30240, 64800, 1.1, true},
        // 11 s: the 432000 s left are 39272.73 new steps, rounded to 39273;
        // the elevation output starts 7853.98 steps after the restart,
        // half a second short of step 7854, which it takes; the end at day
        // 10 is 39272.77 steps after the restart, truncated.
        {"20 s to 11 s", 0.0, 432000.0, 11.0, true, 60873, 29454, 60872, 1.09, true,
         5.0 + (11.0 * 7854 - 0.25) / 86400.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        back_to_mark();
        global::eta1(1) = 1.0;
        global::eta2(1) = 1.2;
        const std::string before = log();
        global::toutse = c.toutse;
        global::STATIM = c.statim;
        hstart::TIMEHS = c.timehs;
        global::dtdp = c.dtdp;
        if (c.statim != 0.0) {
            global::toutse += c.statim;
            global::toutfe += c.statim;
            global::toutsv += c.statim;
            global::toutfv += c.statim;
        }
        hstart::adaptToChangedTimeStep();
        EXPECT_DOUBLE_EQ(global::dtdphs, 20.0);
        EXPECT_EQ(global::choths, c.choths);
        EXPECT_EQ(global::nt, c.nt);
        EXPECT_EQ(global::ntcyse, c.ntcyse);
        EXPECT_EQ(global::ntcyfe, c.ntcyfe);
        EXPECT_EQ(global::ntcysv, 17280) << "a start before the restart";
        EXPECT_EQ(global::ntcyfv, 19440);
        EXPECT_NEAR(global::eta1(1), c.eta1, 1e-15);
        char last[64];
        std::snprintf(last, sizeof last, "%9d.", c.nt);
        const std::string lines =
            "INFO: caller: The time step size is different from the time step size listed in the hotstart file. The "
            "total number of time steps in this run has been recalculated accordingly.\n"
            "INFO: caller: The ending time step number is now" + std::string(last) + "\n";
        EXPECT_EQ(log().substr(before.size()), c.messages ? lines : "");
    }
}

}  // namespace
