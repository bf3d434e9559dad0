// An intense hurricane with the same radius of maximum winds in every
// quadrant crossing the closed storm basin, written in both track layouts:
// the asymmetric Holland vortex (NWS 19) and the generalized one (NWS 20)
// both tend to Holland's profile there, so their surges agree closely. The
// NWS 20 run stopped by its hot start file in mid-track and continued from
// it goes on as the run in one go, its meteorological output to the bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"
#include "runs/storm_case.hpp"

namespace {

control_case::Rows rows(const std::string& nws) {
    control_case::Rows r = storm_case::storm_rows(nws);
    if (nws == "20") r.met = "2005 8 28 0 1 0.9 1                     ! YYYY MM DD HH StormNumber BLAdj geofactor\n";
    return r;
}

TEST(GeneralizedHollandRun, SurgeAgreesWithTheAsymmetricModel) {
    const basin_case::Basin b = storm_case::storm_basin();
    std::vector<storm_case::CoastSurge> surge;
    for (const std::string nws : {"19", "20"}) {
        testing_support::TempDir dir;
        testing_support::write_file(dir / "fort.14", basin_case::mesh_text(b));
        testing_support::write_file(dir / "fort.15", control_case::control_file(rows(nws)));
        testing_support::write_file(dir / "fort.22", storm_case::equal_radii_track(nws == "20"));
        const auto run = testing_support::run_program(dir.path(), {});
        const std::string log = testing_support::read_file(dir / "fort.16");
        ASSERT_EQ(run.status, 0) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0) << run.err;
        EXPECT_NE(log.find("INFO: nws" + nws + "get: There are  5 cycles in the fort.22 input file\n"),
                  std::string::npos);
        surge.push_back(storm_case::north_coast_surge(
            b, storm_case::maxima(testing_support::read_file(dir / "maxele.63"), b.nx * b.ny)));
    }
    const double difference = surge[1].highest - surge[0].highest;
    std::printf("highest water: NWS 19 %.4f m, NWS 20 %.4f m, difference %.4f m\n", surge[0].highest,
                surge[1].highest, difference);
    for (const auto& s : surge) {
        storm_case::expect_surge_right_of_track(s);
    }
    EXPECT_LT(std::fabs(difference), 0.05 * surge[0].highest);
    EXPECT_LT(std::fabs(surge[1].east - surge[0].east), 0.05 * surge[0].east);
}

// Stopped by its hot start file at 10 hours, the storm in the basin, and
// continued with the track counting its hours from the restart: the water
// of every later step follows the run in one go to rounding, and the wind
// and pressure it wrote are those of the run in one go to the last bit.
TEST(GeneralizedHollandRun, ContinuedAtMidTrackAsTheRunInOneGo) {
    const basin_case::Basin b = storm_case::storm_basin();
    control_case::Rows r = rows("20");
    r.rnday = "0.5";
    r.outputs = storm_case::hourly_met_outputs();
    const int P = b.node(24, b.ny - 1);
    const std::vector<std::pair<std::string, std::string>> rebased = {
        {"fort.22", storm_case::equal_radii_track(true, -10)}};
    const auto runs =
        basin_case::run_split(b, r, 600, P, {{"fort.22", storm_case::equal_radii_track(true)}}, &rebased);
    storm_case::expect_continued_as_in_one_go(runs, 600, "NWS 20 ");
    if (HasFatalFailure()) return;
    // The storm raised the water there while the continued run ran.
    EXPECT_GT(runs.straight.steps.back().eta - runs.straight.steps[600].eta, 0.05);
}

}  // namespace
