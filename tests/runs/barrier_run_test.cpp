// Whole runs with barriers: two basins joined by a levee (the fixture of
// tests/cases/barrier_two_basins), one filled above the crest, which pass
// water over the levee, and through a culvert under it, with the volume of
// the two kept; and one basin behind a levee on its edge, which loses water
// over it only while its surface stands above the crest, by exactly the
// outflow the levee lets through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "runs/barrier_case.hpp"

namespace {

using namespace basin_case;
using namespace barrier_case;

ProbeRun run_in(const testing_support::TempDir& dir, const std::string& mesh, const std::string& days, int P) {
    testing_support::write_file(dir / "fort.14", mesh);
    testing_support::write_file(dir / "fort.13", testing_support::read_file(fixture / "fort.13"));
    testing_support::write_file(dir / "fort.15", control_case::control_file(barrier_rows(days)));
    return run_probe_in(dir, P);
}

// The largest change of the volume over the run, relative to volume.
double relative_volume_change(const ProbeRun& run, double volume) {
    double worst = 0.0;
    for (const Step& s : run.steps)
        worst = std::max(worst, std::fabs(s.eta_integral - run.steps.front().eta_integral) / volume);
    return worst;
}

// Water volume of both basins at rest at the datum: 2 x 500 m x 300 m, 2 m
// deep.
constexpr double datum_volume = 2.0 * 500.0 * 300.0 * 2.0;

TEST(BarrierRun, LeveeBetweenTwoBasinsPassesWaterUntilTheLevelsMeetAndKeepsTheVolume) {
    testing_support::TempDir dir;
    // Node 1 in the filled basin A (1.0 m), node 48 in basin B (0.2 m).
    const ProbeRun a = run_in(dir, fixture_mesh(), "0.05", 1);
    ASSERT_EQ(a.status, 0) << a.log.substr(a.log.size() > 3000 ? a.log.size() - 3000 : 0);
    ASSERT_EQ(a.steps.size(), 2161u);
    const double start = a.steps.front().eta_integral;
    EXPECT_NEAR(start, 150000.0 * 1.0 + 150000.0 * 0.2, 1e-6);
    EXPECT_LT(relative_volume_change(a, datum_volume + start), 1e-10);

    // Basin A falls towards the common level 0.6 m and stops within 0.01 m
    // of basin B (each basin then holds a nearly flat surface).
    const double etaA = a.steps.back().eta;
    const double etaB = (a.steps.back().eta_integral - 150000.0 * etaA) / 150000.0;
    EXPECT_LT(etaA, 0.62);
    EXPECT_GT(etaA - etaB, -0.003);
    EXPECT_LT(etaA - etaB, 0.015);
    // Flow has stopped over the last 0.005 days.
    const Step& later = a.steps.back();
    const Step& earlier = a.steps[a.steps.size() - 217];
    EXPECT_LT(std::fabs(later.eta - earlier.eta), 0.005);
}

TEST(BarrierRun, CulvertUnderTheLeveeDrainsTheHigherBasinBelowTheCrest) {
    // Basin A at 0.4 m, below the 0.5 m crest: only the culvert (pipe at
    // -1 m, 0.3 m wide, loss coefficient 1) passes water.
    auto culvert = [](std::string text) {
        const std::string levee = "4 4\n";
        text.replace(text.find(levee), levee.size(), "4 5\n");
        for (const char* pair : {"21 25", "22 26", "23 27", "24 28"}) {
            const std::string row = std::string(pair) + " 0.5 1.0 0.8";
            text.replace(text.find(row), row.size(), row + " -1.0 1.0 0.3");
        }
        return text;
    };
    testing_support::TempDir dir;
    std::string f13 = testing_support::read_file(fixture / "fort.13");
    for (std::size_t p = f13.find(" 1.0\n"); p != std::string::npos; p = f13.find(" 1.0\n", p)) f13.replace(p, 5, " 0.4\n");
    testing_support::write_file(dir / "fort.14", culvert(fixture_mesh()));
    testing_support::write_file(dir / "fort.13", f13);
    testing_support::write_file(dir / "fort.15", control_case::control_file(barrier_rows("0.05")));
    const ProbeRun c = run_probe_in(dir, 1);
    ASSERT_EQ(c.status, 0) << c.log.substr(c.log.size() > 3000 ? c.log.size() - 3000 : 0);
    const double start = c.steps.front().eta_integral;
    EXPECT_NEAR(start, 150000.0 * 0.4 + 150000.0 * 0.2, 1e-6);
    EXPECT_LT(relative_volume_change(c, datum_volume + start), 1e-10);
    // Basin A drains through the pipe to near the common level 0.3 m.
    EXPECT_LT(c.steps.back().eta, 0.36);
    EXPECT_GT(c.steps.back().eta, 0.28);
}

TEST(BarrierRun, SinglePairLeveeRuns) {
    // One pair only: its wet neighbours are the pair itself, and its entries
    // have no normal, so the momentum equations impose none there.
    auto single = [](std::string text) {
        const std::size_t at = text.find("4 4\n");
        text.erase(at);
        text += "1 4\n21 25 0.5 1.0 0.8\n";
        text.replace(text.find("36 ! NVEL"), 9, "30 ! NVEL");
        return text;
    };
    testing_support::TempDir dir;
    const ProbeRun s = run_in(dir, fixture_mesh(single), "0.01", 1);
    ASSERT_EQ(s.status, 0) << s.log.substr(s.log.size() > 3000 ? s.log.size() - 3000 : 0);
    // A lone pair spans no length of boundary, so the flow-boundary integral
    // of the continuity equation gives its flux no width: the basins keep
    // their levels.
    EXPECT_EQ(s.steps.back().eta, 1.0);
    EXPECT_LT(relative_volume_change(s, datum_volume + s.steps.front().eta_integral), 1e-10);
}

TEST(BarrierRun, LeveeOnTheEdgeLetsWaterOutOnlyAboveItsCrest) {
    // Basin A alone with its right edge an external levee, crest 0.5 m.
    const std::string mesh =
        external_levee_mesh("4 3\n21 0.5 0.9\n22 0.5 0.9\n23 0.5 0.9\n24 0.5 0.9\n", 2, 18);
    testing_support::TempDir dir;
    const ProbeRun e = run_in(dir, mesh, "0.05", 1);
    ASSERT_EQ(e.status, 0) << e.log.substr(e.log.size() > 3000 ? e.log.size() - 3000 : 0);

    // The volume of basin B (still on the mesh, cut off) stays 0.2 m; basin
    // A falls to within 0.06 m above the crest and stops there.
    const double etaA = e.steps.back().eta;
    EXPECT_LT(etaA, 0.5 + 0.07);
    EXPECT_GT(etaA, 0.5);
    bool flowed = false;
    for (const Step& s : e.steps) {
        ASSERT_LE(s.inflow, 0.0) << "step " << s.it;
        flowed = flowed || s.inflow < 0.0;
    }
    EXPECT_TRUE(flowed);

    // Volume lost against the outflow integrated as the continuity
    // equation integrates it.
    const double dt = 2.0;
    double integral = 0.0;
    for (std::size_t k = 1; k < e.steps.size(); ++k)
        integral += 0.5 * dt * (e.steps[k - 1].inflow + e.steps[k].inflow);
    const double lost = e.steps.back().eta_integral - e.steps.front().eta_integral;
    EXPECT_LT(lost, -0.4 * 150000.0 * 0.9);
    EXPECT_LT(std::fabs(lost - integral) / std::fabs(lost), 1e-9) << lost << " " << integral;
}

}  // namespace
