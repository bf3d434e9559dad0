// A hurricane blended into a gridded background (NWS 29 and 30) over the
// closed storm basin: the vortex of the track ("NWS_19_fort.22" or
// "NWS_20_fort.22") near the storm, a light gridded wind and pressure far
// from it. The storm piles the water on the coast right of its track as
// the vortex alone does; the blend stopped by its hot start file in
// mid-track and continued goes on as the run in one go, its wind and
// pressure to the last bit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"
#include "runs/storm_case.hpp"

namespace {

// The storm rows with the blend's met line: the vortex alone within 3 RMW
// of the centre, the background alone from 6 RMW on.
control_case::Rows rows(const std::string& nws) {
    control_case::Rows r = storm_case::storm_rows(nws);
    r.met = std::abs(std::stoi(nws)) == 30
                ? "2005 8 28 0 1 0.9 1 10800.0 3.0 6.0     ! YYYY MM DD HH StormNumber BLAdj geofactor WTIMINC "
                  "PureVortex PureBackground\n"
                : "2005 8 28 0 1 0.9 10800.0 3.0 6.0     ! YYYY MM DD HH StormNumber BLAdj WTIMINC PureVortex "
                  "PureBackground\n";
    return r;
}

std::vector<std::pair<std::string, std::string>> files(const std::string& nws, int first_hour = 0) {
    auto f = storm_case::blend_background();
    const bool generalized = std::abs(std::stoi(nws)) == 30;
    f.emplace_back(generalized ? "NWS_20_fort.22" : "NWS_19_fort.22",
                   storm_case::equal_radii_track(generalized, first_hour));
    return f;
}

TEST(VortexBlendRun, SurgeOnTheCoastRightOfTheTrack) {
    const basin_case::Basin b = storm_case::storm_basin();
    for (const std::string nws : {"29", "30"}) {
        testing_support::TempDir dir;
        testing_support::write_file(dir / "fort.14", basin_case::mesh_text(b));
        testing_support::write_file(dir / "fort.15", control_case::control_file(rows(nws)));
        for (const auto& [name, text] : files(nws)) testing_support::write_file(dir / name, text);
        const auto run = testing_support::run_program(dir.path(), {});
        const std::string log = testing_support::read_file(dir / "fort.16");
        ASSERT_EQ(run.status, 0) << nws << log.substr(log.size() > 3000 ? log.size() - 3000 : 0) << run.err;
        const storm_case::CoastSurge s = storm_case::north_coast_surge(
            b, storm_case::maxima(testing_support::read_file(dir / "maxele.63"), b.nx * b.ny));
        storm_case::expect_surge_right_of_track(s, nws);
    }
}

// Stopped at 10 hours, between two background snapshots, and continued (the
// background replayed from the start time, the track counting its hours
// from the restart): the water follows the run in one go to rounding, the
// wind and pressure it wrote are the run in one go's to the last bit.
TEST(VortexBlendRun, ContinuedAtMidTrackAsTheRunInOneGo) {
    const basin_case::Basin b = storm_case::storm_basin();
    for (const std::string nws : {"30", "29"}) {
        control_case::Rows r = rows(nws);
        r.rnday = "0.5";
        r.outputs = storm_case::hourly_met_outputs();
        const int P = b.node(24, b.ny - 1);
        const auto rebased = files(nws, -10);
        const auto runs = basin_case::run_split(b, r, 600, P, files(nws), &rebased);
        storm_case::expect_continued_as_in_one_go(runs, 600, "NWS " + nws + " ");
        if (HasFatalFailure()) return;
        EXPECT_GT(runs.straight.steps.back().eta - runs.straight.steps[600].eta, 0.05) << nws;
    }
}

}  // namespace
