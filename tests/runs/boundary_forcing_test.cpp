// The elevation imposed at the open boundary, step by step, in whole runs
// of a small channel: the tidal constituents with their nodal factors,
// equilibrium arguments and per-node phases on the harmonic clock; the
// records of the aperiodic elevation file "fort.19", interpolated in time
// and ramped; and the ramp option that waits for the flux settling period,
// which starts the boundary forcing exactly ten steps after the period's
// last whole step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"

namespace {

using namespace basin_case;

constexpr double pi = 3.141592653589793;
constexpr double deg = pi / 180.0;

// A channel 2 km long with three open-boundary nodes along x = 0, listed in
// the mesh from the top (node 3) down (node 1).
const Basin channel{5, 3, 2000.0, 400.0, [](double, double) { return 10.0; }};
const int boundary_nodes[3] = {3, 2, 1};

std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// A short quiet run of 600 s steps with the given ramp rows.
control_case::Rows boundary_rows(int steps, const std::string& nramp, const std::string& dramp) {
    control_case::Rows r = quiet_rows();
    r.cori = "0.0";
    r.dtdp = "600.0";
    r.nramp = nramp;
    r.dramp = dramp;
    r.rnday = number((steps * 600.0 + 1.0) / 86400.0);
    return r;
}

// The probe's steps at each open-boundary node, in boundary order.
std::vector<std::vector<Step>> boundary_series(const control_case::Rows& r,
                                               const std::vector<std::pair<std::string, std::string>>& files = {}) {
    std::vector<std::vector<Step>> series;
    for (int P : boundary_nodes) {
        testing_support::TempDir dir;
        const ProbeRun run = run_probe(dir, channel, control_case::control_file(r), P, files);
        EXPECT_EQ(run.status, 0) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);
        series.push_back(run.steps);
    }
    return series;
}

struct Constituent {
    double amig;  // rad/s
    double ff;
    double face;  // degrees
    double emo[3];
    double efa[3];  // degrees
};

TEST(BoundaryForcing, TidalConstituentsFollowTheirHarmonicSeriesAtEveryBoundaryNode) {
    // Two constituents whose nodal factors, equilibrium arguments and phases
    // all differ from 1 and 0, on a harmonic clock that starts 0.15 days
    // before the model's: TimeH = TimeLoc - 0.1 days with STATIM 0.25.
    const Constituent tides[2] = {
        {1.405189e-4, 0.9, 40.0, {0.5, 0.4, 0.3}, {30.0, 75.0, 120.0}},
        {7.292117e-5, 1.15, 250.0, {0.2, 0.25, 0.1}, {-20.0, 10.0, 200.0}},
    };
    const double statim = 0.25, reftim = 0.1, dramp = 2.0;
    control_case::Rows r = boundary_rows(40, "1", number(dramp));
    r.statim = number(statim);
    r.reftim = number(reftim);
    std::string rows = "0                     ! NTIF\n2                     ! NBFR\n";
    for (const Constituent& c : tides)
        rows += "TIDE\n" + number(c.amig) + " " + number(c.ff) + " " + number(c.face) + "   ! AMIG FF FACE\n";
    for (const Constituent& c : tides) {
        rows += "TIDE\n";
        for (int k = 0; k < 3; ++k) rows += number(c.emo[k]) + " " + number(c.efa[k]) + "\n";
    }
    r.tides = rows + "110.0                     ! ANGINN\n";

    const auto series = boundary_series(r);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k + 1);
        ASSERT_EQ(series[k].size(), 41u);
        for (const Step& s : series[k]) {
            if (s.it == 0) continue;
            const double timeloc = statim * 86400.0 + s.it * 600.0;
            ASSERT_EQ(s.time, timeloc);
            const double timeh = timeloc - reftim * 86400.0;
            const double ramp = std::tanh(2.0 * timeloc / 86400.0 / dramp);
            double expected = 0.0;
            for (const Constituent& c : tides)
                expected += c.emo[k] * c.ff * ramp * std::cos(c.amig * timeh + c.face * deg - c.efa[k] * deg);
            EXPECT_NEAR(s.eta, expected, 1e-12) << "step " << s.it;
        }
    }
}

TEST(BoundaryForcing, AperiodicRecordsAreInterpolatedAndRamped) {
    // Record sets every 1800 s, three 600 s steps apart; a ramp of one day,
    // so the first steps see a small fraction of each record.
    const double dramp = 1.0, etiminc = 1800.0;
    const int sets = 6;
    auto record = [](int set, int k) { return 0.3 + 0.1 * set - 0.07 * k * (set % 2 == 0 ? 1.0 : -1.0); };
    std::string fort19 = number(etiminc) + "\n";
    for (int set = 0; set < sets; ++set)
        for (int k = 0; k < 3; ++k) fort19 += number(record(set, k)) + "\n";
    control_case::Rows r = boundary_rows(14, "1", number(dramp));

    const auto series = boundary_series(r, {{"fort.19", fort19}});
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k + 1);
        ASSERT_EQ(series[k].size(), 15u);
        for (const Step& s : series[k]) {
            if (s.it == 0) continue;
            const double t = s.it * 600.0;
            const int set = static_cast<int>(std::ceil(t / etiminc)) - 1;
            const double rat = (t - set * etiminc) / etiminc;
            const double value = record(set, k) + rat * (record(set + 1, k) - record(set, k));
            const double ramp = std::tanh(2.0 * t / 86400.0 / dramp);
            EXPECT_NEAR(s.eta, ramp * value, 1e-13) << "step " << s.it;
        }
    }
}

TEST(BoundaryForcing, SettledRampStartsTenStepsAfterTheLastWholeStepOfTheSettlingPeriod) {
    // A settling period of 5.6 steps ends with step 5: the boundary tide, a
    // steady level of 0.5 m, stays off through step 15 and then rises with
    // tanh(2 (IT - 15) DTDP / DRAMP).
    const double dramp = 0.5;
    control_case::Rows r = boundary_rows(24, "2", number(dramp) + " " + number(dramp) + " " +
                                                       number(5.6 * 600.0 / 86400.0));
    r.tides = "0                     ! NTIF\n1                     ! NBFR\nSTEADY\n0.0 1.0 0.0\nSTEADY\n"
              "0.5 0.0\n0.5 0.0\n0.5 0.0\n110.0                     ! ANGINN\n";

    testing_support::TempDir dir;
    const ProbeRun run = run_probe(dir, channel, control_case::control_file(r), boundary_nodes[0]);
    ASSERT_EQ(run.status, 0) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);
    ASSERT_EQ(run.steps.size(), 25u);
    for (const Step& s : run.steps) {
        if (s.it == 0) continue;
        const double expected = s.it <= 15 ? 0.0 : 0.5 * std::tanh(2.0 * (s.it - 15) * 600.0 / 86400.0 / dramp);
        EXPECT_NEAR(s.eta, expected, 1e-14) << "step " << s.it;
    }
}

TEST(BoundaryForcing, SettledRampAfterARestartAtANewStepCountsTheSettlingInTheWritingRunsSteps) {
    // The settled ramp of the test above, the run stopped at step 20 of
    // 600 s by its hot start file and continued at 300 s steps: the
    // settling period still ends at step 5, counted in the writing run's
    // steps, so the ramp of the continued step IT is
    // tanh(2 (IT - 15) DTDP / DRAMP) with the new DTDP, already well up at
    // the first continued step (step 11 would hold it at 0 through 21).
    const double dramp = 0.5;
    control_case::Rows r = boundary_rows(24, "2", number(dramp) + " " + number(dramp) + " " +
                                                       number(5.6 * 600.0 / 86400.0));
    r.tides = "0                     ! NTIF\n1                     ! NBFR\nSTEADY\n0.0 1.0 0.0\nSTEADY\n"
              "0.5 0.0\n0.5 0.0\n0.5 0.0\n110.0                     ! ANGINN\n";
    const std::string hot = "0 0                     ! NHSTAR NHSINC";
    const std::string end_rows = r.end_rows;
    r.end_rows.replace(r.end_rows.find(hot), hot.size(), "67 20  ! NHSTAR NHSINC");
    testing_support::TempDir first, second;
    const ProbeRun f = run_probe(first, channel, control_case::control_file(r), boundary_nodes[0]);
    ASSERT_EQ(f.status, 0) << f.log.substr(f.log.size() > 3000 ? f.log.size() - 3000 : 0);
    std::filesystem::copy_file(first / "fort.67", second / "fort.67");
    r.ihot = "67";
    r.dtdp = "300.0";
    r.end_rows = end_rows;
    const ProbeRun run = run_probe(second, channel, control_case::control_file(r), boundary_nodes[0]);
    ASSERT_EQ(run.status, 0) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);
    // Steps 21 to 28 of 300 s to the end at 14401 s.
    ASSERT_EQ(run.steps.size(), 9u);
    for (const Step& s : run.steps) {
        if (s.it == 20) continue;
        EXPECT_NEAR(s.eta, 0.5 * std::tanh(2.0 * (s.it - 15) * 300.0 / 86400.0 / dramp), 1e-14) << "step " << s.it;
    }
}

}  // namespace
