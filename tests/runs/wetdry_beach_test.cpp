// Whole runs with wetting and drying on a basin whose bed rises from 5 m
// below the datum at x = 0 to 1.5 m above it at x = 2 km: a lake at rest
// with a dry beach and a pond on it, which stays at rest with nothing
// wetted, and the same basin open to a tide at x = 0, whose shoreline moves
// while every depth stays at or above zero and, over whole tidal cycles,
// the volume follows the flow through the open boundary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "runs/basin_case.hpp"

namespace {

using namespace basin_case;

constexpr double pi = 3.141592653589793;

// The beach with a pond 1 m deep at (1900, 100), node 78, amid dry land.
double beach_with_pond(double x, double y) { return x == 1900.0 && y == 100.0 ? 1.0 : beach(x, y); }

TEST(WetDryRun, LakeAtRestWithADryBeachStaysAtRest) {
    const Basin lake{21, 4, 2000.0, 300.0, beach_with_pond, false};
    control_case::Rows r = wetting_rows();
    r.nabout = "-1";
    r.rnday = "0.05";
    r.tides = tide_rows(lake, 0.0, 0.0);
    testing_support::TempDir dir;
    const ProbeRun run = run_probe(dir, lake, control_case::control_file(r), lake.node(10, 1));
    ASSERT_EQ(run.status, 0) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);
    ASSERT_EQ(run.steps.size(), 865u);  // the start and 864 steps

    // Columns 0 to 15 are under water; the pond is wet by depth but
    // surrounded by dry land.
    EXPECT_NE(run.log.find("INFO: setColdWetDryStateAndWaterSurfaceElevation: Node 78 dried (landlocking).\n"),
              std::string::npos);
    const std::string reasons = control_case::after(
        run.log,
        "DEBUG: setColdWetDryStateAndWaterSurfaceElevation: Nodes were set to an initially dry state for the "
        "following reasons:\n");
    EXPECT_TRUE(reasons.starts_with("DEBUG: setColdWetDryStateAndWaterSurfaceElevation: node=65 dp+eta2<=h0:     "
                                    "-0.200 +      0.000 <=  0.100\n"))
        << reasons.substr(0, 400);
    EXPECT_NE(reasons.find("DEBUG: setColdWetDryStateAndWaterSurfaceElevation: node=78 landlocked\n"),
              std::string::npos);
    EXPECT_NE(reasons.find("DEBUG: setColdWetDryStateAndWaterSurfaceElevation: node=84 dp+eta2<=h0:     -1.500 "
                           "+      0.000 <=  0.100\n"),
              std::string::npos);

    const int wet = 16 * 4;
    for (const Step& s : run.steps) {
        ASSERT_EQ(s.wet, wet) << "step " << s.it;
        ASSERT_EQ(s.eta, 0.0) << "step " << s.it;
        ASSERT_EQ(s.max_speed, 0.0) << "step " << s.it;
        ASSERT_EQ(s.eta_integral, run.steps.front().eta_integral) << "step " << s.it;
    }
}

TEST(WetDryRun, TideOnABeachKeepsDepthsAndFollowsTheBoundaryFlux) {
    const Basin bay{21, 4, 2000.0, 300.0, beach, true};
    const double omega = 2.0 * pi / 3600.0;
    control_case::Rows r = wetting_rows();
    r.dramp = "0.02";
    r.rnday = "0.125";
    r.tides = tide_rows(bay, omega, 1.0);
    testing_support::TempDir dir;
    const ProbeRun run = run_probe(dir, bay, control_case::control_file(r), bay.node(10, 1));
    ASSERT_EQ(run.status, 0) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);
    ASSERT_EQ(run.steps.size(), 2161u);

    expect_beach_tide_keeps_its_volume(run);
}

}  // namespace
