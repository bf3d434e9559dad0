// Whole runs with the dynamic water level correction and with wave
// radiation stress from wave grids (NRS 2): a uniform correction raises the
// mean surface of a tidal basin by its value; a correction that rises along
// a closed basin tilts the surface with it; a run with both, stopped by its
// hot start file and continued, goes on as the run in one go.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "runs/basin_case.hpp"

namespace {

using basin_case::Basin;

// The namelist group that switches the correction on, with the file
// "wlc.txt" and the settings given.
std::string correction_group(const std::string& settings = "") {
    return "&dynamicWaterLevelCorrectionControl dynamicWaterLevelCorrectionFileName = 'wlc.txt'" + settings +
           " /\n";
}

// A basin 10 m deep of nx x 3 nodes.
Basin flat_basin(int nx, double length, double width, bool open) {
    Basin b;
    b.nx = nx;
    b.ny = 3;
    b.length = length;
    b.width = width;
    b.depth = [](double, double) { return 10.0; };
    b.open = open;
    return b;
}

// The mean of the probe's elevation over the steps after time from.
double mean_after(const basin_case::ProbeRun& run, double from) {
    double sum = 0.0;
    int count = 0;
    for (const auto& s : run.steps)
        if (s.time > from) {
            sum += s.eta;
            ++count;
        }
    return count > 0 ? sum / count : NAN;
}

// A basin 20 km long and 10 m deep open to a 12-hour tide of 0.3 m at phase
// 40 degrees, with and without a uniform correction of 0.15 m ramped in
// over six hours of model time: over the last tidal cycle the mean surface
// at the closed end stands 0.15 m higher, within 1%.
TEST(WaterLevelCorrectionRun, UniformCorrectionRaisesTheTidalBasin) {
    const Basin b = flat_basin(11, 20000.0, 4000.0, true);
    const double omega = 2.0 * 3.141592653589793 / 43200.0;
    control_case::Rows rows = basin_case::damped_rows(2.0);
    rows.tides = basin_case::tide_rows(b, omega, 0.3);
    for (std::size_t at = rows.tides.find("0.29999999999999999 0.0\n"); at != std::string::npos;
         at = rows.tides.find("0.29999999999999999 0.0\n", at))
        rows.tides.replace(at, 24, "0.29999999999999999 40.0\n");
    ASSERT_NE(rows.tides.find(" 40.0\n"), std::string::npos) << rows.tides;
    const int P = b.node(b.nx - 1, 1);

    testing_support::TempDir plain, corrected;
    const auto without = basin_case::run_probe(plain, b, control_case::control_file(rows), P);
    const auto with = basin_case::run_probe(
        corrected, b,
        control_case::control_file(rows, correction_group(", dynamicWaterLevelCorrectionRampEnd = 21600.0, "
                                                          "dynamicWaterLevelCorrectionRampReferenceTime = 'coldstart'")),
        P, {{"wlc.txt", "a uniform correction\n3600.0\n0.15\n"}});
    ASSERT_EQ(without.status, 0) << without.log;
    ASSERT_EQ(with.status, 0) << with.log;
    ASSERT_EQ(with.steps.size(), 2881u);
    EXPECT_NE(with.log.find("Only one water level correction dataset was found."), std::string::npos);
    const double rise = mean_after(with, 86400.0 * 2 - 43200.0) - mean_after(without, 86400.0 * 2 - 43200.0);
    EXPECT_NEAR(rise, 0.15, 0.0015);
    // The tide itself is there in both.
    EXPECT_GT(std::fabs(with.steps.back().eta - with.steps[with.steps.size() - 361].eta), 0.1);
}

// A closed basin 100 km long: a correction rising linearly from -0.05 m at
// x = 0 to +0.05 m at the far end tilts the surface with it at rest (the
// correction enters the surface gradient as the tidal potential does), the
// far end up; a wrong sign would tilt it the other way.
TEST(WaterLevelCorrectionRun, SlopingCorrectionTiltsAClosedBasin) {
    const Basin b = flat_basin(21, 100000.0, 10000.0, false);
    std::string file = "a sloping correction\n3600.0\n0.0\n";
    char line[64];
    for (int i = 0; i < b.nx; ++i)
        for (int j = 0; j < b.ny; ++j) {
            std::snprintf(line, sizeof line, "%d %.17g\n", b.node(i, j), 0.1 * (b.x(i) / b.length - 0.5));
            file += line;
        }
    const std::string group = correction_group(", dynamicWaterLevelCorrectionRampEnd = 21600.0");
    double ends[2] = {};
    for (const bool far : {false, true}) {
        testing_support::TempDir dir;
        const int P = b.node(far ? b.nx - 1 : 0, 1);
        const auto run =
            basin_case::run_probe(dir, b, control_case::control_file(basin_case::damped_rows(1.0), group), P, {{"wlc.txt", file}});
        ASSERT_EQ(run.status, 0) << run.log;
        ASSERT_EQ(run.steps.size(), 1441u);
        ends[far ? 1 : 0] = run.steps.back().eta;
    }
    EXPECT_NEAR(ends[1], 0.05, 0.05 * 0.03) << "near end " << ends[0];
    EXPECT_NEAR(ends[0], -0.05, 0.05 * 0.03) << "far end " << ends[1];
}

// A closed basin in longitude and latitude under a wave grid (one snapshot
// passed over at the start) whose force changes in space and time, with a
// correction whose datasets change too: the run stopped at step 100 and
// continued goes on as the run in one go, its times exact, its surface and
// velocity to rounding (the restart rebuilds the last surface change from
// the two surfaces it holds).
TEST(WaterLevelCorrectionRun, WaveGridAndCorrectionContinueAcrossAHotStart) {
    Basin b = flat_basin(11, 0.2, 0.04, false);
    b.x0 = -79.3;
    b.y0 = 34.98;

    // The wave grid: 4 x 3 points over the basin, turned by 15 degrees.
    std::string list = "2\n1\nwave grid\nsim.in\nwaves.rad\n-1\n-79.35 34.95 15.0\n0\n4 3 0.1\n";
    std::string rad = "4 3 0.1\n";
    char text[96];
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) {
            std::snprintf(text, sizeof text, "%.17g %.17g%s", -79.35 + 0.1 * i, 34.95 + 0.05 * j, i < 3 ? " " : "\n");
            list += text;
        }
    for (int s = 1; s <= 10; ++s) {
        rad += "snapshot " + std::to_string(s) + "\n";
        for (int j = 2; j >= 0; --j)
            for (int i = 0; i < 4; ++i) {
                std::snprintf(text, sizeof text, "%.6e %.6e\n", 1e-4 * (1.0 + 0.3 * (s % 3)) * (1.0 + 0.5 * i),
                              -2e-5 * (s % 2) * (1 + j));
                rad += text;
            }
    }
    // Correction datasets half an hour apart, each closed by a "#" line,
    // the first at the first step of the run. The run continued from step
    // 120 (7200 s) has its own file, beginning at its first step (7260 s)
    // with the fifth dataset of the run in one go.
    auto corrections = [&](int first) {
        std::string wlc = "changing correction\n1800.0\n0.0\n";
        for (int d = first; d <= 8; ++d) {
            for (int n = 1; n <= b.nx * b.ny; ++n) {
                std::snprintf(text, sizeof text, "%d %.6f\n", n, 0.01 * (1 + d % 3) * (n % 4));
                wlc += text;
            }
            wlc += " # dataset " + std::to_string(d) + "\n";
        }
        return wlc;
    };

    control_case::Rows rows = basin_case::damped_rows(0.125);
    rows.ics = "2";
    rows.centre = "-79.2 35.0";
    rows.nws = "200";
    rows.met = "1800.0                     ! RSTIMINC\n";
    rows.dramp = "0.05";
    rows.end_rows += correction_group(", dynamicWaterLevelCorrectionMultiplier = 1.5");
    const std::vector<std::pair<std::string, std::string>> continued = {
        {"fort.23", list}, {"waves.rad", rad}, {"wlc.txt", corrections(5)}};
    const auto runs = basin_case::run_split(b, rows, 120, b.node(b.nx - 2, 1),
                                            {{"fort.23", list}, {"waves.rad", rad}, {"wlc.txt", corrections(1)}},
                                            &continued);
    ASSERT_EQ(runs.straight.steps.size(), 181u) << runs.straight.log;
    ASSERT_EQ(runs.continued.steps.size(), 61u) << runs.continued.out;
    // The continued run's first step takes the correction of its own time
    // as its older level too (the run in one go, the correction of the
    // step before), a jump that sets off a small seiche: the water follows
    // the run in one go to 0.5 mm, against corrections of up to 0.135 m
    // (a file read from the wrong dataset is off by centimetres).
    for (std::size_t j = 0; j < runs.continued.steps.size(); ++j) {
        const basin_case::Step& s = runs.straight.steps[120 + j];
        const basin_case::Step& c = runs.continued.steps[j];
        ASSERT_EQ(c.it, s.it);
        EXPECT_NEAR(c.eta, s.eta, 5e-4) << "step " << s.it;
        EXPECT_NEAR(c.u, s.u, 5e-4) << "step " << s.it;
    }
    // The forcing moved the water.
    EXPECT_GT(std::fabs(runs.straight.steps.back().eta), 1e-3);
    EXPECT_GT(std::fabs(runs.straight.steps.back().u), 1e-4);
}

}  // namespace
