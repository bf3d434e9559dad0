// A whole run that keeps the extremes of the run and the inundation
// statistics: the tide on a beach with wetting and drying, watched step by
// step at a node on the beach that is dry at the start and that the tide
// floods and leaves again. The files written at the last step hold exactly
// what the steps showed at that node; a node in deep water counts every step
// as inundated, a node high on the beach that is never wetted keeps the
// start values, and collecting all this allocates nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"

namespace {

using namespace basin_case;

constexpr double pi = 3.141592653589793;


std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// One point line of a file: label (I8 after two blanks) and value.
struct Point {
    int label;
    double value;
};
Point point(const std::string& line) { return {std::stoi(line.substr(2, 8)), std::stod(line.substr(12))}; }

// Value and time of node n in a file of two blocks of NP point lines after
// the header and a data-set line each.
struct Extreme {
    double value;
    double time;
};
Extreme extreme_of(const std::vector<std::string>& lines, int n, int NP) {
    return {point(lines.at(2 + n)).value, point(lines.at(3 + NP + n)).value};
}

// Agreement to the 11 digits of the value form.
void expect_close(double actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, 1e-10 * std::fabs(expected) + 1e-12) << what;
}

}  // namespace

TEST(MinMaxRun, ExtremesAndInundationOfTheTideOnABeachFollowItsSteps) {
    // 1. The tide on the beach of the wetting and drying runs; elevation and
    //    velocity output with one data set at the end, inundation counted
    //    from 0.5 m.
    const Basin bay{21, 4, 2000.0, 300.0, beach, true};
    const int NP = 84;
    const double dt = 5.0;
    control_case::Rows r = wetting_rows();
    r.dramp = "0.02";
    r.rnday = "0.04";
    const int NT = 691;
    r.tides = tide_rows(bay, 2.0 * pi / 3600.0, 1.0);
    const std::string off = "0 0.0 0.0 0                     ! output off\n";
    const std::string none = "0                     ! no stations\n";
    r.outputs = off + none + off + none + "1 0.0 0.04 691          ! NOUTGE TOUTSGE TOUTFGE NSPOOLGE\n" +
                "1 0.0 0.04 691          ! NOUTGV TOUTSGV TOUTFGV NSPOOLGV\n";
    const std::string inundation = "&inundationOutputControl inundationOutput = T, inunThresh = 0.5 /\n";
    testing_support::TempDir dir;
    const int P = bay.node(16, 1);
    const double DP = beach(1600.0, 100.0);
    const ProbeRun run = run_probe(dir, bay, control_case::control_file(r, inundation), P);
    ASSERT_EQ(run.status, 0) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);
    ASSERT_EQ(run.steps.size(), NT + 1u);
    EXPECT_EQ(run.step_allocations, 0);

    // 2. What the steps show at P, as the collectors see it.
    double etamax = -99999.0, etamax_time = -99999.0, umax = 0.0, umax_time = -99999.0;
    double inundated = 0.0, onset = -99999.0, deepest = -99999.0, deepest_time = 0.0, dry = 0.0;
    int wet_steps = 0;
    for (int k = 1; k <= NT; ++k) {
        const Step& s = run.steps[k];
        const double s2 = s.u * s.u + s.v * s.v;
        if (s2 > umax * umax) {
            umax = std::sqrt(s2);
            umax_time = s.time;
        }
        if (s.wet_P != 1) {
            dry += dt;
            continue;
        }
        ++wet_steps;
        if (s.eta > etamax) {
            etamax = s.eta;
            etamax_time = s.time;
        }
        const double d = s.eta + DP;
        if (d >= 0.5) {
            inundated += dt;
            if (onset < 0.0) onset = s.time;
        }
        if (d > deepest) {
            deepest = d;
            deepest_time = s.time;
        }
    }
    // P starts dry, is flooded deeper than the threshold for a while but
    // not all the time it is wet, and is still flooding at the end.
    ASSERT_EQ(run.steps[0].wet_P, 0);
    ASSERT_GT(wet_steps, 0);
    ASSERT_GT(inundated, 0.0);
    ASSERT_LT(inundated, wet_steps * dt);
    ASSERT_GT(dry, 0.0);
    const bool rising = run.steps[NT - 1].wet_P == 1 && run.steps[NT].wet_P == 1 &&
                        run.steps[NT].eta > run.steps[NT - 1].eta;
    ASSERT_TRUE(rising);

    // 3. The maxima files: two header lines, the values after the data-set
    //    line of the last step, their times after it again.
    const std::string line1 =
        " Test run description              run1                      basin                   ";
    const std::string version = " FileFmtVersion:    1050624";
    const std::string last_step = "     3.4550000000E+003            691";
    for (const char* file : {"maxele.63", "maxvel.63", "inundationtime.63", "maxinundepth.63", "everdried.63"}) {
        const auto lines = lines_of(testing_support::read_file(dir / file));
        ASSERT_EQ(lines.size(), 2u + 2 * (1 + NP)) << file;
        EXPECT_EQ(lines[0], line1) << file;
        EXPECT_EQ(lines[1], "          2         84  0.1000000E+001        1     1" + version) << file;
        EXPECT_EQ(lines[2], last_step) << file;
        EXPECT_EQ(lines[3 + NP], last_step) << file;
        for (int n = 1; n <= NP; ++n) {
            EXPECT_EQ(point(lines[2 + n]).label, n) << file;
            EXPECT_EQ(lines[2 + n].size(), 32u) << file;
            EXPECT_EQ(point(lines[3 + NP + n]).label, n) << file;
        }
    }
    const auto maxele = lines_of(testing_support::read_file(dir / "maxele.63"));
    const auto maxvel = lines_of(testing_support::read_file(dir / "maxvel.63"));
    const auto time = lines_of(testing_support::read_file(dir / "inundationtime.63"));
    const auto depth = lines_of(testing_support::read_file(dir / "maxinundepth.63"));
    const auto dried = lines_of(testing_support::read_file(dir / "everdried.63"));

    // 4. At P: the highest wet level and speed, the inundation, the dry
    //    time.
    expect_close(extreme_of(maxele, P, NP).value, etamax, "etamax");
    EXPECT_EQ(extreme_of(maxele, P, NP).time, etamax_time);
    expect_close(extreme_of(maxvel, P, NP).value, umax, "umax");
    EXPECT_EQ(extreme_of(maxvel, P, NP).time, umax_time);
    EXPECT_EQ(extreme_of(time, P, NP).value, inundated);
    EXPECT_EQ(extreme_of(time, P, NP).time, onset);
    expect_close(extreme_of(depth, P, NP).value, deepest, "depth");
    EXPECT_EQ(extreme_of(depth, P, NP).time, deepest_time);
    EXPECT_EQ(extreme_of(dried, P, NP).value, -99999.0);
    EXPECT_EQ(extreme_of(dried, P, NP).time, dry);

    // 5. Node 1, in 5 m of water: inundated at every step since the start,
    //    never dry, no inundation depth of its own.
    EXPECT_EQ(extreme_of(time, 1, NP).value, NT * dt);
    EXPECT_EQ(extreme_of(time, 1, NP).time, 0.0);
    EXPECT_EQ(extreme_of(depth, 1, NP).value, -99999.0);
    EXPECT_EQ(extreme_of(depth, 1, NP).time, 0.0);
    EXPECT_EQ(maxele[3 + NP + 1].substr(0, 10), "         1");
    EXPECT_EQ(dried[3], "         1     1.0000000000E+000");
    EXPECT_EQ(dried[4 + NP], "         1    -9.9999000000E+004");

    // 6. Node 84, 1.5 m above the datum at the head of the beach: never wet,
    //    so no maximum level, no inundation, dry at every step.
    EXPECT_EQ(maxele[2 + 84], "        84    -9.9999000000E+004");
    EXPECT_EQ(maxele[3 + NP + 84], "        84    -9.9999000000E+004");
    EXPECT_EQ(time[2 + 84], "        84     0.0000000000E+000");
    EXPECT_EQ(time[3 + NP + 84], "        84    -9.9999000000E+004");
    EXPECT_EQ(depth[2 + 84], "        84    -9.9999000000E+004");
    EXPECT_EQ(extreme_of(dried, 84, NP).time, NT * dt);

    // 7. The initially dry nodes, written at the start: the 16 columns under
    //    water are wet, the 5 of the beach dry.
    const auto initially = lines_of(testing_support::read_file(dir / "initiallydry.63"));
    ASSERT_EQ(initially.size(), 3u + NP);
    EXPECT_EQ(initially[0], line1);
    EXPECT_EQ(initially[1], "          1         84  0.0000000E+000        0     1" + version);
    EXPECT_EQ(initially[2], "     0.0000000000E+000              1");
    for (int n = 1; n <= NP; ++n) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "  %8d  %10d", n, n > 64 ? 1 : 0);
        EXPECT_EQ(initially[2 + n], expected);
    }

    // 8. The initially dry nodes still flooding at the end: P among them,
    //    appended without header lines; and never a node that started wet.
    const auto ending = lines_of(testing_support::read_file(dir / "endrisinginun.63"));
    ASSERT_EQ(ending.size(), 1u + NP);
    EXPECT_EQ(ending[0], last_step);
    for (int n = 1; n <= NP; ++n) {
        const Point p = point(ending[n]);
        EXPECT_EQ(p.label, n);
        if (n <= 64) {
            EXPECT_EQ(p.value, 0.0) << n;
        }
    }
    EXPECT_EQ(point(ending[P]).value, 1.0);
    EXPECT_NE(run.log.find("INFO: writeOutput2D: Opening min/max file \"./maxele.63\" for writing.\n"),
              std::string::npos);
}
