// Whole runs forced by wave radiation stress from node records (NRS 1): a
// steady wave force across a closed basin tilts the surface until the
// surface gradient balances it; a run stopped by its hot start file and
// continued goes on as the run in one go, with wind sets (NWS 2) and waves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"

namespace {

using basin_case::Basin;

constexpr double g = 9.81;

// A closed basin 100 km long, 10 km wide and 10 m deep.
Basin closed_basin() {
    Basin b;
    b.nx = 21;
    b.ny = 3;
    b.length = 100000.0;
    b.width = 10000.0;
    b.depth = [](double, double) { return 10.0; };
    b.open = false;
    return b;
}

// The damped basin run with the wave (and wind) records an hour apart.
control_case::Rows steady_rows(const std::string& nws, double rnday) {
    control_case::Rows r = basin_case::damped_rows(rnday);
    r.nws = nws;
    r.met = nws == "100" ? "3600.0                     ! RSTIMINC\n" : "3600.0 3600.0   ! WTIMINC RSTIMINC\n";
    return r;
}

// "fort.23" of the given number of records, each the force (fx(k, n),
// fy(k, n)) at node n in record k, a header line before and after each.
template <class F>
std::string wave_file(const Basin& b, int records, F force) {
    std::string text = " # wave radiation stress\n";
    char line[96];
    for (int k = 1; k <= records; ++k) {
        for (int n = 1; n <= b.nx * b.ny; ++n) {
            const auto [fx, fy] = force(k, n);
            std::snprintf(line, sizeof line, "%8d%13.5E%13.5E%13.5E%13.5E%13.5E\n", n, fx, fy, 0.0, 0.0, 0.0);
            text += line;
        }
        text += " # record " + std::to_string(k + 1) + "\n";
    }
    return text;
}

// A uniform wave force F = -(1/rho) dS/dx along the basin: at rest the
// surface slope is dS/dx / (rho g h), the far end raised and the near one
// lowered by half the rise each.
TEST(WaveStressRun, UniformForceSetsUpTheSurfaceSlope) {
    const Basin b = closed_basin();
    const double F = 1.0e-4;  // m^2/s^2
    const std::string waves = wave_file(b, 26, [&](int, int) { return std::pair{F, 0.0}; });
    double near = 0.0, far = 0.0, drift = 0.0;
    for (const bool at_far : {false, true}) {
        testing_support::TempDir dir;
        const int P = b.node(at_far ? b.nx - 1 : 0, b.ny / 2);
        const auto run = basin_case::run_probe(dir, b, control_case::control_file(steady_rows("100", 1.0)), P,
                                               {{"fort.23", waves}});
        ASSERT_EQ(run.status, 0) << run.log;
        ASSERT_EQ(run.steps.size(), 1441u) << run.log;
        (at_far ? far : near) = run.steps.back().eta;
        if (at_far) drift = run.steps.back().eta - run.steps[run.steps.size() - 61].eta;
    }
    const double setup = F / (g * 10.0) * b.length;
    EXPECT_NEAR(far - near, setup, 0.03 * setup) << "near " << near << " far " << far;
    EXPECT_NEAR(far + near, 0.0, 0.03 * setup);
    EXPECT_LT(std::fabs(drift), 0.003 * setup);
}

// Wind stress sets and wave records both changing in time, the run stopped
// at step 100 (between records of both) and continued: every later step as
// the run in one go, its times exact, its surface and velocity to rounding
// (the restart rebuilds the last surface change from the two surfaces it
// holds).
TEST(WaveStressRun, ContinuedRunMeetsTheRunInOneGo) {
    // The restart at step 120, two hours in, on the third wave record: the
    // continued run's "fort.23" begins at the hot-start time, with the
    // records of the run in one go from the third on.
    const Basin b = closed_basin();
    const int np = b.nx * b.ny;
    auto force = [&](int k, int n) {
        return std::pair{1.0e-4 * (1.0 + 0.5 * (k % 3)) * (1.0 + n % 5), -2.0e-5 * (k % 2)};
    };
    const std::string waves = wave_file(b, 6, force);
    const std::string later_waves = wave_file(b, 4, [&](int k, int n) { return force(k + 2, n); });
    std::string wind;
    char line[96];
    for (int k = 1; k <= 6; ++k)
        for (int n = 1; n <= np; ++n) {
            std::snprintf(line, sizeof line, "%d %.6e %.6e %.6f\n", n, 5.0e-5 * (k % 3), 3.0e-5 * (1 + n % 4),
                          10.3 + 0.002 * k * (n % 7));
            wind += line;
        }
    control_case::Rows rows = steady_rows("102", 0.125);
    rows.dramp = "0.05";
    const std::vector<std::pair<std::string, std::string>> continued = {{"fort.22", wind}, {"fort.23", later_waves}};
    const auto runs = basin_case::run_split(b, rows, 120, b.node(b.nx - 2, 1),
                                            {{"fort.22", wind}, {"fort.23", waves}}, &continued);
    ASSERT_EQ(runs.straight.steps.size(), 181u) << runs.straight.log;
    // The continued run's table starts at its restart step.
    ASSERT_EQ(runs.continued.steps.size(), 61u) << runs.continued.out;
    basin_case::expect_continued_as_straight(runs, 120);
    // The forcing moved the water.
    EXPECT_GT(std::fabs(runs.straight.steps.back().eta), 1e-3);
}

// Records closer than the time step: a step passes over several and reads
// them all, so the two levels still hold the model time between them. A
// force varying between the minutes and linear within each, given in
// records 30 s apart, drives the water exactly as the same force in records
// a minute apart (one a step).
TEST(WaveStressRun, RecordsCloserThanTheStepAreAllRead) {
    const Basin b = closed_basin();
    // The force of minute m at node n, in units of 1e-5 m^2/s^2; even, so
    // the mean of two minutes is exact in the file's digits.
    const auto q = [](int m, int n) { return 2.0 * (10.0 + std::round(5.0 * std::sin(m / 9.0))) * (1 + n % 5); };
    const std::string by_minute = wave_file(b, 184, [&](int k, int n) { return std::pair{1.0e-5 * q(k - 1, n), 0.0}; });
    const std::string by_half_minute = wave_file(b, 367, [&](int k, int n) {
        const int h = k - 1;
        const double v = h % 2 == 0 ? q(h / 2, n) : 0.5 * (q(h / 2, n) + q(h / 2 + 1, n));
        return std::pair{1.0e-5 * v, 0.0};
    });
    std::vector<basin_case::ProbeRun> runs;
    for (const auto& [interval, waves] : {std::pair{"60.0", by_minute}, std::pair{"30.0", by_half_minute}}) {
        control_case::Rows rows = steady_rows("100", 0.125);
        rows.met = std::string(interval) + "                     ! RSTIMINC\n";
        rows.dramp = "0.02";
        testing_support::TempDir dir;
        runs.push_back(basin_case::run_probe(dir, b, control_case::control_file(rows), b.node(b.nx - 1, 1),
                                             {{"fort.23", waves}}));
        ASSERT_EQ(runs.back().status, 0) << runs.back().log;
        ASSERT_EQ(runs.back().steps.size(), 181u) << runs.back().log;
    }
    basin_case::expect_same_run(runs[0], runs[1]);
}

}  // namespace
