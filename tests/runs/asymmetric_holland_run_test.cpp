// A hurricane from the asymmetric vortex models' track file (NWS 19)
// crossing a closed basin 200 km by 100 km and 20 m deep, northward over its
// middle, with larger radii of maximum winds on its right: the water piles
// against the north coast east of the track and is drawn away west of it;
// the highest water is finite and of a storm surge's size. NWS -19 runs the
// same from a cold start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"
#include "runs/storm_case.hpp"
#include "support/storm_track.hpp"

namespace {

using testing_support::CycleLine;

// A 100 kt, 950 mb storm moving north along 79 W at 10 kt (one degree in 6
// hours), each cycle of two isotach lines, the radii of maximum winds 25 nm
// on the right and 15 nm on the left. The forecast hours count from
// first_hour: a track re-based for a run continued later starts before 0.
std::string track(int first_hour = 0) {
    std::string t;
    for (int k = 0; k < 5; ++k) {
        CycleLine c;
        c.cycle = k + 1;
        c.hour = first_hour + 6 * k;
        c.lat = 265 + 10 * k;
        c.lon = 790;
        c.vmax = 100;
        c.pc = 950;
        c.pn = 1012;
        c.dir = 0;
        c.speed = 10;
        c.flags = {1, 1, 0, 0};
        c.rmax = {25, 25, 0, 0};
        t += testing_support::cycle_line(c);
        c.flags = {0, 0, 1, 1};
        c.rmax = {0, 0, 15, 15};
        t += testing_support::cycle_line(c);
    }
    return t;
}

TEST(AsymmetricHollandRun, SurgeOnTheCoastRightOfTheTrack) {
    const basin_case::Basin b = storm_case::storm_basin();
    std::vector<std::string> files;
    for (const std::string nws : {"19", "-19"}) {
        const storm_case::StormRun run = storm_case::run_storm(nws, track());
        ASSERT_EQ(run.status, 0) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0) << run.err;
        EXPECT_NE(run.log.find("INFO: nws19get: There are  5 cycles in the fort.22 input file\n"), std::string::npos);
        files.push_back(run.maxele);
    }
    EXPECT_EQ(files[0], files[1]);

    const storm_case::CoastSurge s = storm_case::north_coast_surge(b, storm_case::maxima(files[0], b.nx * b.ny));
    storm_case::expect_surge_right_of_track(s);
    EXPECT_TRUE(std::isfinite(s.highest));
    EXPECT_EQ(s.highest, s.east);
}

// Stopped by its hot start file at 10 hours, the storm centre in the basin,
// and continued with the track re-based to the restart (its hours counted
// from there): the storm of every later step is the one of the run in one
// go, and the water follows it to rounding (the restart rebuilds the last
// surface change from the two surfaces it holds).
TEST(AsymmetricHollandRun, ContinuedAtMidCycleAsTheRunInOneGo) {
    const basin_case::Basin b = storm_case::storm_basin();
    control_case::Rows rows = storm_case::storm_rows("19");
    rows.rnday = "0.5";
    const int P = b.node(24, b.ny - 1);  // on the north coast east of the track
    const std::vector<std::pair<std::string, std::string>> rebased{{"fort.22", track(-10)}};
    const auto runs = basin_case::run_split(b, rows, 600, P, {{"fort.22", track()}}, &rebased);
    ASSERT_EQ(runs.straight.steps.size(), 721u);
    storm_case::expect_water_continued_as_in_one_go(runs, 600);
    if (HasFatalFailure()) return;
    EXPECT_GT(runs.straight.steps.back().eta - runs.straight.steps[600].eta, 0.05);

    // The track not re-based puts the storm 10 hours back: another surge.
    const auto stale = basin_case::run_split(b, rows, 600, P, {{"fort.22", track()}});
    ASSERT_EQ(stale.continued.status, 0) << stale.continued.log;
    EXPECT_GT(std::fabs(stale.continued.steps.back().eta - runs.straight.steps.back().eta), 1e-3);
}

// A track that ends before the run is refused before any step.
TEST(AsymmetricHollandRun, TrackShorterThanTheRun) {
    std::string shortened = track();
    shortened.resize(shortened.size() * 3 / 5);  // cycles at hours 0, 6 and 12 of an 18-hour run
    const storm_case::StormRun run = storm_case::run_storm("19", shortened);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.log.find("ERROR: nws19get: There aren't enough data in the fort.22 file to cover the entire run "
                           "time.\n"),
              std::string::npos)
        << run.log;
    EXPECT_NE(run.log.find("ERROR: windTerminate: HYLOMA terminating."), std::string::npos);
}

}  // namespace
