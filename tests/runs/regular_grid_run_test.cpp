// Whole runs driven by a regular longitude-latitude wind and pressure grid
// (NWS 6) over a closed basin, with and without ice (NCICE 12): in a linear
// run the ice changes the drag of the 5 m/s wind to the ice drag, so every
// elevation and velocity scales by the ratio of the two drags; and a run
// stopped by its hot start file and continued follows the run in one go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"
#include "support/grid_files.hpp"

namespace {

using basin_case::Basin;

// 80.0 W to 79.5 W, 28.0 N to 28.2 N, 10 m deep, closed.
Basin basin() {
    Basin b;
    b.nx = 11;
    b.ny = 5;
    b.x0 = -80.0;
    b.y0 = 28.0;
    b.length = 0.5;
    b.width = 0.2;
    b.depth = [](double, double) { return 10.0; };
    b.open = false;
    return b;
}

// Hourly snapshots on 5 rows from 28.5 N and 8 columns from 80.5 W, a
// quarter degree apart: a steady 5 m/s wind from the west and 101300 Pa.
std::string wind_file(int snaps) {
    std::string text;
    for (int k = 0; k < snaps; ++k)
        for (int p = 0; p < 5 * 8; ++p) text += "5.0 0.0 101300.0\n";
    return text;
}

// Ice of 50 per cent over the basin, hourly.
std::string ice_file(int snaps) {
    std::vector<testing_support::GridSnapshot> s;
    for (int k = 0; k < snaps; ++k)
        s.push_back({3, 5, 0.5, 0.5, 27.5, -81.0, 2024090100 + k, 0, std::vector<double>(15, 50.0)});
    return testing_support::grid_file(2024090100, 2024100100, s);
}

// A linear run (no finite amplitude, advection or quadratic friction) of
// three hours in one-minute steps.
control_case::Rows rows(const std::string& nws) {
    control_case::Rows r = basin_case::quiet_rows();
    r.ics = "2";
    r.nws = nws;
    r.met = "5 8 28.5 -80.5 0.25 0.25 3600.0" + std::string(nws.size() > 2 ? " 3600.0" : "") + "\n";
    r.nolifa = "0";
    r.nolica = "0";
    r.nolicat = "0";
    r.nolibf = "0";
    r.friction = "0.0002";
    r.dtdp = "60.0";
    r.rnday = "0.125";
    r.dramp = "0.02";
    r.centre = "-79.75 28.1";
    r.cori = "0.0000694";
    return r;
}

const std::vector<std::pair<std::string, std::string>> files = {
    {"fort.22", wind_file(8)}, {"fort.25", "1\n0\n"}, {"fort.225", ice_file(8)}};

TEST(RegularGridRun, IceScalesTheLinearResponseByTheRatioOfTheDrags) {
    const Basin b = basin();
    const int P = b.node(8, 2);  // toward the east end, on the middle row
    testing_support::TempDir open_dir, ice_dir;
    const auto open_water = basin_case::run_probe(open_dir, b, control_case::control_file(rows("6")), P, files);
    const auto iced = basin_case::run_probe(ice_dir, b, control_case::control_file(rows("12006")), P, files);
    ASSERT_EQ(open_water.status, 0) << open_water.log.substr(open_water.log.size() > 3000 ? open_water.log.size() - 3000 : 0);
    ASSERT_EQ(iced.status, 0) << iced.log.substr(iced.log.size() > 3000 ? iced.log.size() - 3000 : 0);
    ASSERT_EQ(open_water.steps.size(), iced.steps.size());
    ASSERT_EQ(open_water.steps.size(), 181u);

    // Garratt's drag at 5 m/s, and the ice drag at 50 per cent.
    const double open_drag = (0.75 + 0.067 * 5.0) * 0.001;
    const double c = 0.5;
    const double ice_drag = 0.01 * (0.075 + 0.75 * c - 0.9 * c * c + 0.2 * c * c * c);
    const double ratio = ice_drag / open_drag;
    double largest = 0.0, highest = 0.0;
    for (const auto& s : iced.steps) {
        largest = std::max({largest, std::fabs(s.eta), std::fabs(s.u)});
        highest = std::max(highest, s.eta);
    }
    // The wind piled the water up toward the east.
    EXPECT_GT(highest, 0.005);
    for (std::size_t j = 0; j < iced.steps.size(); ++j) {
        ASSERT_NEAR(iced.steps[j].eta, ratio * open_water.steps[j].eta, 1e-7 * largest) << "step " << j;
        ASSERT_NEAR(iced.steps[j].u, ratio * open_water.steps[j].u, 1e-7 * largest) << "step " << j;
    }
    // The ice mapping was built once, for the unchanged grid.
    const std::size_t mapped = iced.log.find("\n BASIN-SCALE ICE MAPPING UPDATED\n");
    EXPECT_NE(mapped, std::string::npos);
    EXPECT_EQ(mapped, iced.log.rfind("\n BASIN-SCALE ICE MAPPING UPDATED\n"));
}

// Ice snapshots closer than the time step: a step passes over several and
// reads them all, so the two levels still hold the model time between them.
// A concentration varying between the minutes and linear within each, given
// 30 s apart, drives the water exactly as the same ice a minute apart.
TEST(RegularGridRun, IceSnapshotsCloserThanTheStepAreAllRead) {
    const Basin b = basin();
    const int P = b.node(8, 2);
    // The concentration (per cent) of minute m at grid point p: even, so the
    // mean of two minutes is exact in the file's digits.
    const auto c = [](int m, int p) { return 2.0 * (20.0 + std::round(10.0 * std::sin(m / 7.0))) + 2.0 * (p % 5); };
    const auto ice = [&](int snaps, bool halves) {
        std::vector<testing_support::GridSnapshot> s;
        for (int k = 0; k < snaps; ++k) {
            std::vector<double> v;
            for (int p = 0; p < 15; ++p)
                v.push_back(!halves ? c(k, p) : k % 2 == 0 ? c(k / 2, p) : 0.5 * (c(k / 2, p) + c(k / 2 + 1, p)));
            s.push_back({3, 5, 0.5, 0.5, 27.5, -81.0, 2024090100, 0, v});
        }
        return testing_support::grid_file(2024090100, 2024100100, s);
    };
    std::vector<basin_case::ProbeRun> runs;
    for (const auto& [interval, file] : {std::pair{"60.0", ice(184, false)}, std::pair{"30.0", ice(367, true)}}) {
        control_case::Rows r = rows("12006");
        r.met = "5 8 28.5 -80.5 0.25 0.25 3600.0 " + std::string(interval) + "\n";
        testing_support::TempDir dir;
        runs.push_back(basin_case::run_probe(dir, b, control_case::control_file(r), P,
                                             {{"fort.22", wind_file(8)}, {"fort.25", "1\n0\n"}, {"fort.225", file}}));
        ASSERT_EQ(runs.back().status, 0) << runs.back().log.substr(runs.back().log.size() > 3000 ? runs.back().log.size() - 3000 : 0);
        ASSERT_EQ(runs.back().steps.size(), 181u);
    }
    basin_case::expect_same_run(runs[0], runs[1]);
}

// The grid's longitudes from 279.5 E on a mesh from 80 W: the same run.
TEST(RegularGridRun, AGridInTheOtherLongitudeConventionGivesTheSameRun) {
    const Basin b = basin();
    const int P = b.node(8, 2);
    std::vector<basin_case::ProbeRun> runs;
    for (const std::string west : {"-80.5", "279.5"}) {
        control_case::Rows r = rows("12006");
        r.met = "5 8 28.5 " + west + " 0.25 0.25 3600.0 3600.0\n";
        testing_support::TempDir dir;
        runs.push_back(basin_case::run_probe(dir, b, control_case::control_file(r), P, files));
        ASSERT_EQ(runs.back().status, 0) << runs.back().log.substr(runs.back().log.size() > 3000 ? runs.back().log.size() - 3000 : 0);
    }
    ASSERT_EQ(runs[1].steps.size(), runs[0].steps.size());
    EXPECT_GT(std::fabs(runs[0].steps.back().eta), 1e-3);
    for (std::size_t j = 0; j < runs[0].steps.size(); ++j) {
        ASSERT_NEAR(runs[1].steps[j].eta, runs[0].steps[j].eta, 1e-9) << "step " << j;
        ASSERT_NEAR(runs[1].steps[j].u, runs[0].steps[j].u, 1e-9) << "step " << j;
    }
}

// Stopped by its hot start file at 100 minutes and continued from it: the
// water of every later step is that of the run in one go.
TEST(RegularGridRun, ContinuedAsTheRunInOneGo) {
    const Basin b = basin();
    const int P = b.node(8, 2);
    const auto runs = basin_case::run_split(b, rows("12006"), 100, P, files);
    ASSERT_EQ(runs.straight.status, 0) << runs.straight.log;
    ASSERT_EQ(runs.continued.status, 0) << runs.continued.log;
    ASSERT_EQ(runs.continued.steps.size(), 81u);
    for (std::size_t j = 1; j < runs.continued.steps.size(); ++j) {
        const auto& s = runs.straight.steps[100 + j];
        const auto& c = runs.continued.steps[j];
        ASSERT_EQ(c.it, s.it);
        for (const auto& [x, y] : {std::pair{c.eta, s.eta}, std::pair{c.u, s.u}, std::pair{c.v, s.v}})
            ASSERT_NEAR(x, y, 1e-9 * std::max(1e-6, std::fabs(y))) << "step " << s.it;
    }
    EXPECT_GT(std::fabs(runs.straight.steps.back().eta - runs.straight.steps[100].eta), 1e-4);
}

}  // namespace
