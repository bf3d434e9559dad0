// Whole runs with the predictor-corrector scheme (a negative time step) and
// the elemental slope limiter: a lake at rest with a dry beach and a pond
// stays exactly at rest in the consistent and the lumped form; the step
// report shows the iterations of the corrector's solve, not those of the
// predictor's; the lumped corrector weighs the surface gradients of levels
// k-1 and k; on the tidal channel a limit far above the tide's slopes
// changes nothing, while nodes with a limit of 0 or a negative threshold
// are reported once each and "ESLNodes.63" marks the limited nodes at the
// end of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"
#include "runs/linear_channel.hpp"

namespace {

using namespace basin_case;

constexpr double m2 = 1.405189e-4;  // rad/s

// The step lines of a probe's table, without the allocation counts.
std::string step_lines(const std::string& out) {
    std::string lines;
    std::size_t at = 0;
    while (at < out.size()) {
        const std::size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        if (line.rfind("allocations", 0) != 0 && line.rfind("step_allocations", 0) != 0) lines += line + "\n";
        at = end == std::string::npos ? out.size() : end + 1;
    }
    return lines;
}

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The "ITERATIONS =" values of the progress lines on the screen.
std::vector<int> iterations(const std::string& screen) {
    std::vector<int> counts;
    const std::string key = "ITERATIONS =";
    for (std::size_t at = screen.find(key); at != std::string::npos; at = screen.find(key, at + 1))
        counts.push_back(std::stoi(screen.substr(at + key.size(), 5)));
    return counts;
}

// The two forms of the continuity equation, with their model type and time
// weights.
struct Form {
    const char* name;
    const char* im;
    const char* weights;
};
const Form forms[] = {{"consistent", "0", "0.35 0.30 0.35"}, {"lumped", "111112", "0.0 1.0 0.0"}};

TEST(PredictorCorrectorRun, LakeAtRestWithADryBeachStaysExactlyAtRest) {
    // The beach of the wetting and drying runs with a pond amid dry land;
    // advection, finite amplitude, Coriolis and quadratic friction on.
    const Basin lake{21, 4, 2000.0, 300.0,
                     [](double x, double y) { return x == 1900.0 && y == 100.0 ? 1.0 : beach(x, y); }, false};
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        control_case::Rows r = wetting_rows();
        r.im = form.im;
        r.weights = form.weights;
        r.dtdp = "-5.0";
        r.nolica = "1";
        r.nolicat = "1";
        r.cori = "1.0e-4";
        r.rnday = "0.05";
        r.tides = tide_rows(lake, 0.0, 0.0);
        testing_support::TempDir dir;
        const ProbeRun run = run_probe(dir, lake, control_case::control_file(r), lake.node(10, 1));
        ASSERT_EQ(run.status, 0) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);
        ASSERT_EQ(run.steps.size(), 865u);
        for (const Step& s : run.steps) {
            ASSERT_EQ(s.wet, 16 * 4) << "step " << s.it;
            ASSERT_EQ(s.eta, 0.0) << "step " << s.it;
            ASSERT_EQ(s.max_speed, 0.0) << "step " << s.it;
            ASSERT_EQ(s.eta_integral, run.steps.front().eta_integral) << "step " << s.it;
        }
        EXPECT_EQ(run.allocations, 0);
    }
}

TEST(PredictorCorrectorRun, StepReportShowsTheIterationsOfTheCorrector) {
    // At the first step the predictor solves what the plain scheme solves,
    // from the same start, in as many iterations; the corrector starts from
    // the predicted change and needs fewer. The lumped form divides: 0.
    const Basin channel{21, 3, 50000.0, 2000.0, [](double, double) { return 10.0; }};
    auto first_steps = [&](const char* im, const char* weights, const char* dtdp) {
        control_case::Rows r = linear_channel::rows();
        r.im = im;
        r.weights = weights;
        r.dtdp = dtdp;
        r.nscreen = "1";
        r.dramp = "0.01";
        r.rnday = "0.007";  // ten steps
        r.tides = tide_rows(channel, m2, 0.5);
        testing_support::TempDir dir;
        testing_support::write_file(dir / "fort.14", mesh_text(channel));
        testing_support::write_file(dir / "fort.15", control_case::control_file(r));
        const testing_support::RunResult run = testing_support::run_program(dir.path(), {});
        EXPECT_EQ(run.status, 0) << run.out;
        return iterations(run.out);
    };
    const std::vector<int> plain = first_steps("0", "0.35 0.30 0.35", "60.0");
    const std::vector<int> corrected = first_steps("0", "0.35 0.30 0.35", "-60.0");
    ASSERT_EQ(plain.size(), 10u);
    ASSERT_EQ(corrected.size(), 10u);
    EXPECT_GT(plain[0], 1);
    EXPECT_LT(corrected[0], plain[0]);
    for (int count : first_steps("111112", "0.0 1.0 0.0", "-60.0")) EXPECT_EQ(count, 0);
}

// The lumped corrector takes the surface gradient of level k-1 with its
// weight C00 and that of level k with A00 + B00: the weights 0, 0.65, 0.35
// only move part of the gradient one step back, so the tide at the closed
// end of the channel follows that of the weights 0, 1, 0 to about a
// centimetre over its first rise to about 0.95 m (leaving out the level
// k-1 gradient would leave 0.65 of the gravity wave's restoring force and
// put the two tides some 0.7 m apart).
TEST(PredictorCorrectorRun, LumpedCorrectorWeighsTheSurfaceGradientsOfLevelsKMinusOneAndK) {
    const Basin channel{21, 3, 50000.0, 2000.0, [](double, double) { return 10.0; }};
    auto closed_end_tide = [&](const char* weights) {
        control_case::Rows r = linear_channel::rows();
        r.im = "111112";
        r.weights = weights;
        r.dtdp = "-10.0";
        r.dramp = "0.02";
        r.rnday = "0.1";
        r.tides = tide_rows(channel, m2, 0.5);
        testing_support::TempDir dir;
        const ProbeRun run = run_probe(dir, channel, control_case::control_file(r), channel.node(20, 1));
        EXPECT_EQ(run.status, 0) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);
        std::vector<double> eta;
        for (const Step& s : run.steps) eta.push_back(s.eta);
        return eta;
    };
    const std::vector<double> current = closed_end_tide("0.0 1.0 0.0");
    const std::vector<double> split = closed_end_tide("0.0 0.65 0.35");
    ASSERT_EQ(current.size(), 865u);
    ASSERT_EQ(split.size(), current.size());
    double highest = 0.0;
    for (std::size_t i = 0; i < current.size(); ++i) {
        highest = std::max(highest, current[i]);
        EXPECT_NEAR(split[i], current[i], 0.02) << "step " << i;
    }
    EXPECT_GT(highest, 0.9);
}

// The tidal channel of the standing-wave runs, two days with the
// predictor-corrector scheme, the slope limiter loaded from "fort.13" with
// the default limit 0.01 and the given nodes' values.
ProbeRun channel_with_limiter(const testing_support::TempDir& dir, bool limiter,
                              const std::vector<std::pair<int, double>>& limits) {
    const Basin channel{21, 3, 50000.0, 2000.0, [](double, double) { return 10.0; }};
    control_case::Rows r = linear_channel::rows();
    r.dtdp = "-60.0";
    r.dramp = "0.5";
    r.rnday = "1.0";
    r.tides = tide_rows(channel, m2, 0.5);
    std::vector<std::pair<std::string, std::string>> files;
    if (limiter) {
        r.nwp = "1                     ! NWP\nelemental_slope_limiter";
        std::string fort13 = "slope limits\n" + std::to_string(channel.nx * channel.ny) +
                             "\n1\nelemental_slope_limiter\nm/m\n1\n0.01\nelemental_slope_limiter\n" +
                             std::to_string(limits.size()) + "\n";
        for (const auto& [n, G] : limits) {
            char line[64];
            std::snprintf(line, sizeof line, "%d %.17g\n", n, G);
            fort13 += line;
        }
        files.push_back({"fort.13", fort13});
    }
    return run_probe(dir, channel, control_case::control_file(r), channel.node(20, 1), files);
}

// The values of ESLNodes.63 in node order: a header of two lines, one
// data-set line, then one line per node.
std::vector<double> limited_nodes(const std::string& text) {
    std::vector<double> values;
    std::size_t at = 0;
    for (int line = 0; at < text.size(); ++line) {
        const std::size_t end = text.find('\n', at);
        if (line >= 3) values.push_back(std::stod(text.substr(at + 10, end - at - 10)));
        at = end + 1;
    }
    return values;
}

TEST(SlopeLimiterRun, SmoothTideIsUnaffectedAndTheLimitedNodesAreReportedOnceAndMarked) {
    testing_support::TempDir plain_dir, smooth_dir, limited_dir;
    const ProbeRun plain = channel_with_limiter(plain_dir, false, {});
    ASSERT_EQ(plain.status, 0) << plain.log.substr(plain.log.size() > 3000 ? plain.log.size() - 3000 : 0);

    // A limit far above the tide's slopes (about 1e-5) changes nothing.
    const ProbeRun smooth = channel_with_limiter(smooth_dir, true, {});
    ASSERT_EQ(smooth.status, 0) << smooth.log.substr(smooth.log.size() > 3000 ? smooth.log.size() - 3000 : 0);
    EXPECT_EQ(step_lines(smooth.out), step_lines(plain.out));
    EXPECT_EQ(occurrences(smooth.log, "check_slopes"), 0);
    EXPECT_EQ(smooth.step_allocations, 0);
    const std::vector<double> none = limited_nodes(testing_support::read_file(smooth_dir / "ESLNodes.63"));
    ASSERT_EQ(none.size(), 63u);
    for (double v : none) EXPECT_EQ(v, 0.0);

    // Node 31 with the limit 0 is limited in every pass and reported once;
    // node 46 with a negative threshold is reported once and not limited.
    const ProbeRun limited = channel_with_limiter(limited_dir, true, {{31, 0.0}, {46, -1.0e-9}});
    ASSERT_EQ(limited.status, 0) << limited.log.substr(limited.log.size() > 3000 ? limited.log.size() - 3000 : 0);
    EXPECT_EQ(occurrences(limited.log, "check_slopes"), 2);
    EXPECT_EQ(occurrences(limited.log, "INFO: check_slopes: Elemental slope limiter turned on at fulldomain node 31 "
                                       "where the elemental slope is "),
              1);
    EXPECT_EQ(occurrences(limited.log, "INFO: check_slopes: Maximum elemental slope exceeded at fulldomain node 46 "
                                       "where the elemental slope is "),
              1);
    EXPECT_NE(limited.log.find(" and the maximum elemental slope is -1.0000E-009 on time step "), std::string::npos);
    const std::vector<double> marked = limited_nodes(testing_support::read_file(limited_dir / "ESLNodes.63"));
    ASSERT_EQ(marked.size(), 63u);
    for (int n = 1; n <= 63; ++n) EXPECT_EQ(marked[n - 1], n == 31 ? 1.0 : 0.0) << n;
    // The tide still reaches the closed end.
    EXPECT_GT(std::fabs(limited.steps.back().eta), 0.0);
}

}  // namespace
