// A hurricane from a best-track file (NWS 8) crossing a closed basin 200 km
// by 100 km and 20 m deep, northward over its middle: the wind ahead of and
// to the right of the storm piles the water against the north coast east
// of the track and draws it away west of it; the highest water is finite
// and of a storm surge's size. NWS -8 runs the same from a cold start.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"
#include "runs/storm_case.hpp"
#include "support/storm_track.hpp"

namespace {

using basin_case::Basin;
using storm_case::control;
using storm_case::maxima;
using storm_case::storm_basin;
using storm_case::storm_rows;
using testing_support::TrackLine;

// A 100 kt, 950 mb storm moving north along 79 W at one degree in 6 hours,
// its centre in the basin from about 9 to 14 hours.
std::string track() {
    std::string t;
    const char* dates[] = {"2005082800", "2005082806", "2005082812", "2005082818", "2005082900"};
    for (int k = 0; k < 5; ++k)
        t += testing_support::track_line(TrackLine{"BEST", dates[k], 0, 265 + 10 * k, 'N', 790, 'W', 100, 950, 150, 20});
    return t;
}

TEST(HollandStormRun, SurgeOnTheCoastRightOfTheTrack) {
    const Basin b = storm_basin();
    const int np = b.nx * b.ny;
    std::vector<std::string> files;
    for (const std::string nws : {"8", "-8"}) {
        const storm_case::StormRun run = storm_case::run_storm(nws, track());
        ASSERT_EQ(run.status, 0) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0) << run.err;
        files.push_back(run.maxele);
    }
    EXPECT_EQ(files[0], files[1]);

    // Along the north coast: east of the track the surge, west of it far
    // less; the highest water of the basin stands on that coast.
    const storm_case::CoastSurge s = storm_case::north_coast_surge(b, maxima(files[0], np));
    storm_case::expect_surge_right_of_track(s);
    EXPECT_TRUE(std::isfinite(s.highest));
    EXPECT_EQ(s.highest, s.east);
}

// Stopped by its hot start file at 10 hours, the storm centre in the basin,
// and continued: the storm of every later step is the one of the run in
// one go, and the water follows it to rounding (the restart rebuilds the
// last surface change from the two surfaces it holds).
TEST(HollandStormRun, ContinuedAtMidTrackAsTheRunInOneGo) {
    const Basin b = storm_basin();
    control_case::Rows rows = storm_rows("8");
    rows.rnday = "0.5";
    const int P = b.node(24, b.ny - 1);  // on the north coast east of the track
    const auto runs = basin_case::run_split(b, rows, 600, P, {{"fort.22", track()}});
    ASSERT_EQ(runs.straight.steps.size(), 721u);
    storm_case::expect_water_continued_as_in_one_go(runs, 600);
    if (HasFatalFailure()) return;
    // The storm raised the water there while the continued run ran.
    EXPECT_GT(runs.straight.steps.back().eta - runs.straight.steps[600].eta, 0.05);
}

}  // namespace
