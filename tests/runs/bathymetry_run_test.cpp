// The time-varying bathymetry of "fort.141" in whole runs of a closed basin
// at rest: a bed that rises moves the surface with it, step by step over
// the transition, and reaches each record set's depth at the end of the
// transition, also when no step falls on that end; the full and the sparse
// form of the same sets give the same depths; and a node outside the mesh
// or a file that ends inside a set stops the run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"

namespace {

using namespace basin_case;

// A closed basin 2 km by 1 km, 5 m deep, 500 m between nodes (15 nodes).
const Basin basin{5, 3, 2000.0, 1000.0, [](double, double) { return 5.0; }, false};

std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// A quiet finite-amplitude run of 60 s steps without forcing, the
// bathymetry switch and intervals in its namelist group.
std::string control(int steps, int nddt, double btiminc, double bchgtiminc, const std::string& outputs = "") {
    control_case::Rows r = quiet_rows();
    r.nolifa = "1";
    r.nolica = "0";
    r.nolicat = "0";
    r.cori = "0.0";
    r.dtdp = "60.0";
    r.nramp = "0";
    r.rnday = number((steps * 60.0 + 1.0) / 86400.0);
    r.tides = tide_rows(basin, 0.0, 0.0);
    r.outputs = outputs;
    return control_case::control_file(r, "&TimeBathyControl NDDT = " + std::to_string(nddt) + ", BTIMINC = " +
                                              number(btiminc) + ", BCHGTIMINC = " + number(bchgtiminc) + " /\n");
}

// A full record set: every node at the depth depth(n), listed last node
// first.
std::string full_set(double (*depth)(int)) {
    std::string set;
    for (int n = basin.nx * basin.ny; n >= 1; --n) set += std::to_string(n) + " " + number(depth(n)) + "\n";
    return set;
}

// The log lines that report the bathymetry records.
std::string bathymetry_lines(const std::string& log) {
    std::string lines;
    for (std::size_t at = log.find("athymetry"); at != std::string::npos; at = log.find("athymetry", at + 1)) {
        const std::size_t start = log.rfind('\n', at) + 1;
        lines += log.substr(start, log.find('\n', at) - start + 1);
    }
    for (std::size_t at = log.find("ATHYMETRY"); at != std::string::npos; at = log.find("ATHYMETRY", at + 1)) {
        const std::size_t start = log.rfind('\n', at) + 1;
        lines += log.substr(start, log.find('\n', at) - start + 1);
    }
    return lines;
}

std::string log_tail(const ProbeRun& run) { return run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0); }

TEST(Bathymetry, RisingBedLiftsTheSurfaceOverTheTransitionAndCompletesAtItsEnd) {
    // Two sets an hour apart, each raising the bed by 0.5 m over 20 min:
    // the water column stays 5 m at every node at every step, and the
    // surface follows the bed, linearly over each transition and exactly
    // 0.5 and 1.0 m up once each is over.
    const std::string fort141 = full_set([](int) { return 4.5; }) + full_set([](int) { return 4.0; });
    testing_support::TempDir dir;
    const ProbeRun run = run_probe(dir, basin, control(100, 1, 3600.0, 1200.0), 8, {{"fort.141", fort141}});
    ASSERT_EQ(run.status, 0) << log_tail(run);
    ASSERT_EQ(run.steps.size(), 101u);
    for (const Step& s : run.steps) {
        SCOPED_TRACE(s.it);
        const double t = s.time;
        double expected = 0.0;
        if (t <= 3600.0)
            expected = 0.5 * std::min(t / 1200.0, 1.0);
        else
            expected = 0.5 + 0.5 * std::min((t - 3600.0) / 1200.0, 1.0);
        EXPECT_NEAR(s.eta, expected, 1.0e-12);
        EXPECT_NEAR(s.min_depth, 5.0, 1.0e-12);
    }
    EXPECT_EQ(run.steps[20].eta, 0.5);
    EXPECT_EQ(run.steps[100].eta, 1.0);
    // One message for each set read after the start, one for each end.
    EXPECT_NE(run.log.find("INFO: timestep: BATHYMETRY RECORDS UPDATED AT TIME =  0.36600000E+04 (SEC)\n"),
              std::string::npos);
    EXPECT_NE(run.log.find("INFO: timestep:  BATHYMETRY VALUES ARE NOW FIXED AT TIME =  0.12000000E+04 (SEC)\n"),
              std::string::npos)
        << bathymetry_lines(run.log);
    EXPECT_NE(run.log.find("INFO: timestep:  BATHYMETRY VALUES ARE NOW FIXED AT TIME =  0.48000000E+04 (SEC)\n"),
              std::string::npos);
}

TEST(Bathymetry, RecordDepthsOfARunWithoutWettingAndDryingStopAtH0) {
    // A set that lifts the bed to 0.05 m below the datum in a run without
    // wetting and drying (NOLIFA 1): the bed stops at H0 = 0.1 m, so the
    // surface, which keeps the 5 m column, ends 4.9 m up.
    const std::string fort141 = full_set([](int) { return 0.05; });
    testing_support::TempDir dir;
    const ProbeRun run = run_probe(dir, basin, control(20, 1, 3600.0, 600.0), 8, {{"fort.141", fort141}});
    ASSERT_EQ(run.status, 0) << log_tail(run);
    ASSERT_EQ(run.steps.size(), 21u);
    EXPECT_NEAR(run.steps[10].eta, 4.9, 1.0e-12);
    EXPECT_NEAR(run.steps[20].eta, 4.9, 1.0e-12);
    EXPECT_NEAR(run.steps[20].min_depth, 5.0, 1.0e-12);
}

TEST(Bathymetry, TransitionEndingBetweenStepsCompletesAtTheNextStep) {
    // Sets every 210 s (3.5 steps) with a transition of one step: the
    // transitions end between steps, and each set's depth is reached at
    // the step after its end.
    const std::string fort141 = full_set([](int) { return 4.8; }) + full_set([](int) { return 4.6; }) +
                                full_set([](int) { return 4.4; }) + full_set([](int) { return 4.2; });
    testing_support::TempDir dir;
    const ProbeRun run = run_probe(dir, basin, control(8, 1, 210.0, 60.0), 8, {{"fort.141", fort141}});
    ASSERT_EQ(run.status, 0) << log_tail(run);
    // Step 4 (240 s) is half way to the second set (its transition runs
    // from 210 to 270 s) and step 5 there; the third set, due at 420 s, is
    // read at step 8, where its transition ends.
    const double expected[9] = {0.0, 0.2, 0.2, 0.2, 0.3, 0.4, 0.4, 0.4, 0.6};
    for (int k = 0; k <= 8; ++k) EXPECT_NEAR(run.steps[static_cast<std::size_t>(k)].eta, expected[k], 1.0e-12) << k;
}

TEST(Bathymetry, FullAndSparseSetsGiveTheSameDepths) {
    // A channel dredged 1 m deeper along the middle row, then the middle
    // node raised again: as full sets, and as sparse sets that name only
    // the nodes that change (one line with the missing value, a blank line
    // and a doubled separator among them).
    auto dredged = [](int n) { return n % 3 == 2 ? 6.0 : 5.0; };
    auto raised = [](int n) { return n == 8 ? 4.0 : (n % 3 == 2 ? 6.0 : 5.0); };
    const std::string full = full_set(dredged) + full_set(raised);
    std::string sparse = "##\n";
    char line[64];
    for (int n = 2; n <= 14; n += 3) {
        std::snprintf(line, sizeof line, "%8d%13.5f\n", n, 6.0);
        sparse += line;
        if (n == 8) sparse += "\n";
    }
    std::snprintf(line, sizeof line, "%8d%13.1f\n", 4, -99999.0);
    sparse += line;
    sparse += " # second set\n #\n";
    std::snprintf(line, sizeof line, "%8d%13.5f\n", 8, 4.0);
    sparse += line;

    const std::string outputs = "0 0.0 0.0 0 ! NOUTE\n0 ! NSTAE\n0 0.0 0.0 0 ! NOUTV\n0 ! NSTAV\n"
                                "1 0.0 1.0 10 ! NOUTGE\n0 0.0 0.0 0 ! NOUTGV\n";
    std::vector<std::string> depths;
    std::vector<std::vector<Step>> series;
    for (const auto& [nddt, text] : {std::pair{1, full}, std::pair{2, sparse}}) {
        SCOPED_TRACE(nddt);
        testing_support::TempDir dir;
        const ProbeRun run =
            run_probe(dir, basin, control(80, nddt, 3600.0, 600.0, outputs), 8, {{"fort.141", text}});
        ASSERT_EQ(run.status, 0) << log_tail(run);
        depths.push_back(testing_support::read_file(dir / "fort.76"));
        series.push_back(run.steps);
    }
    EXPECT_FALSE(depths[0].empty());
    EXPECT_EQ(depths[0], depths[1]);
    ASSERT_EQ(series[0].size(), series[1].size());
    for (std::size_t k = 0; k < series[0].size(); ++k) {
        EXPECT_EQ(series[0][k].eta, series[1][k].eta) << k;
        EXPECT_EQ(series[0][k].eta_integral, series[1][k].eta_integral) << k;
    }
    // The dredged middle row is 6 m deep once the first transition is over.
    EXPECT_NE(depths[0].find("\n         8     6.0000000000E+000\n"), std::string::npos) << depths[0].substr(0, 600);
}

TEST(Bathymetry, BadNodeAndTruncatedFileStopTheRun) {
    struct Case {
        int nddt;
        std::string fort141;
        int status;
        std::string message;  // the end of the log (status 1) or the error stream (status 2)
        double btiminc = 3600.0;
    };
    char sparse_bad[64];
    std::snprintf(sparse_bad, sizeof sparse_bad, "##\n%8d%13.5f\n", 16, 4.0);
    // Damaged depths in the second set, read at step 4 (sets every 210 s):
    // refused there, not replaced by H0 or carried into the solution.
    std::string full_minus_inf = full_set([](int) { return 4.5; }) + full_set([](int) { return 4.4; });
    const std::size_t node3 = full_minus_inf.find("\n3 4.4") + 3;
    full_minus_inf.replace(node3, full_minus_inf.find('\n', node3) - node3, "-inf");
    char sparse_huge[128];
    std::snprintf(sparse_huge, sizeof sparse_huge, "##\n%8d%13.5f\n##\n%8d%13.5E\n", 3, 4.0, 7, -1.0e308);
    const std::vector<Case> cases = {
        {1, "1 4.5\n2 4.5\n0 4.5\n", 1,
         "ERROR: coldstart: At line 3 of file ./fort.141: the node number 0 is not a node of the mesh (1 to 15).\n"},
        {2, sparse_bad, 1,
         "ERROR: nddt2get: At line 2 of file ./fort.141: the node number 16 is not a node of the mesh (1 to 15).\n"},
        {1, "15 4.5\n14 4.5\n", 2, "At line 2 of file ./fort.141: end of file reached while reading values\n"},
        {2, "##\n ##\n", 2, "At line 2 of file ./fort.141: the file ends where a bathymetry record set should begin\n"},
        {1, full_minus_inf, 1,
         "ERROR: timestep: At line 28 of file ./fort.141: the depth of node 3 -inf is not a finite number.\n", 210.0},
        {2, sparse_huge, 1,
         "ERROR: nddt2get: At line 4 of file ./fort.141: the depth of node 7 -1e+308 lies outside -1e+05 to "
         "1e+05.\n",
         210.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fort141);
        testing_support::TempDir dir;
        const ProbeRun run = run_probe(dir, basin, control(10, c.nddt, c.btiminc, c.btiminc < 600.0 ? 60.0 : 600.0), 8, {{"fort.141", c.fort141}});
        EXPECT_EQ(run.status, c.status) << testing_support::read_file(dir / "probe.err");
        if (c.status == 1) {
            EXPECT_NE(run.log.find(c.message), std::string::npos) << log_tail(run);
        } else {
            const std::string err = testing_support::read_file(dir / "probe.err");
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
        }
    }
}

}  // namespace
