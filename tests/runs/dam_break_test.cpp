// Whole runs of a dam break onto a dry bed: a closed channel 12 km long and
// 200 m wide, three rows of nodes 100 m apart, its bed 1 m below the datum,
// the water at the datum behind a dam at x = 4 km and the bed beyond it
// dry. Without friction the water behind the dam falls as Ritter's
// rarefaction, h = (2 c0 - (x - x0)/t)^2 / (9 g) with c0 = sqrt(g h0),
// until it meets the front. The dry nodes of the wetting and drying hold a
// layer of H0, so the front the model can make is the bore that runs over
// such a layer (its depth and speed from the jump conditions), not the tip
// of Ritter's rarefaction, which thins to nothing. Every run keeps the
// volume of the channel to rounding, and no water piles up at the front.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"

namespace {

using namespace basin_case;

constexpr double g = 9.81;
constexpr double length = 12000.0, dam = 4000.0, dx = 100.0;
constexpr double h0 = 0.05;  // H0 of the runs
constexpr double duration = 1200.0;

// Ritter's depth at distance s past the dam at time t, for 1 m of water.
double ritter(double s, double t) {
    const double c0 = std::sqrt(g), xi = s / t;
    if (xi <= -c0) return 1.0;
    if (xi >= 2.0 * c0) return 0.0;
    return (2.0 * c0 - xi) * (2.0 * c0 - xi) / (9.0 * g);
}

// The bore of 1 m of water released over a still layer of depth h1: the
// depth hm behind it, where the rarefaction's velocity 2 (c0 - cm) meets
// the jump's, and its speed.
struct Bore {
    double depth = 0.0, speed = 0.0;
};
Bore bore_over(double h1) {
    const auto speed = [h1](double hm) { return std::sqrt(g * hm * (hm + h1) / (2.0 * h1)); };
    const auto mismatch = [&](double hm) {
        return 2.0 * (std::sqrt(g) - std::sqrt(g * hm)) - speed(hm) * (1.0 - h1 / hm);
    };
    double lo = h1, hi = 1.0;
    for (int k = 0; k < 100; ++k) (mismatch(0.5 * (lo + hi)) > 0.0 ? lo : hi) = 0.5 * (lo + hi);
    return {lo, speed(lo)};
}

struct DamBreak {
    ProbeRun run;
    std::vector<double> x, depth;  // along the row y = 100 m at the end
    std::vector<int> wet;          // nodes with more than H0 at the end
};

// The channel with its bed at bed below the datum (0: the bed at the datum
// and the reservoir 1 m above it), run with the rows as changed by change,
// the elevation of every node written at the end.
template <class Change>
DamBreak run_dam_break(double bed, Change change) {
    const int nx = static_cast<int>(length / dx + 0.5) + 1, ny = 3;
    const Basin channel{nx, ny, length, dx * (ny - 1), [bed](double, double) { return bed; }, false};
    std::string body;
    int count = 0;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            const bool reservoir = channel.x(i) < dam + 1e-6;
            if (reservoir && bed != 0.0) continue;
            body += std::to_string(channel.node(i, j)) + (reservoir ? " 1.0\n" : " " + std::to_string(-bed) + "\n");
            ++count;
        }
    const std::string f13 = "dam\n" + std::to_string(nx * ny) +
                            "\n1\nsea_surface_height_above_geoid\nm\n1\n0.0\nsea_surface_height_above_geoid\n" +
                            std::to_string(count) + "\n" + body;
    control_case::Rows r = quiet_rows();
    r.nwp = "1\nsea_surface_height_above_geoid";
    r.nolifa = "2";
    r.nolica = "1";
    r.nolicat = "1";
    r.nolibf = "0";
    r.friction = "0.0";
    r.h0 = "0.05 0 0 0.01";
    r.dtdp = "1.0";
    r.eslm = "10.0";
    r.cori = "0.0";
    r.dramp = "0.0";
    r.rnday = std::to_string(duration / 86400.0);
    r.tides = tide_rows(channel, 0.0, 0.0);
    const std::string off = "0 0.0 0.0 0\n", none = "0\n";
    r.outputs = off + none + off + none + "1 0.0 1.0 " + std::to_string(static_cast<int>(duration)) + "\n" + off;
    change(r);
    testing_support::TempDir dir;
    DamBreak d;
    d.run = run_probe(dir, channel, control_case::control_file(r), channel.node(nx / 2, 1), {{"fort.13", f13}});
    if (d.run.status != 0) return d;
    // The last data set of the elevation file: NP lines of node and value.
    std::istringstream in(testing_support::read_file(dir / "fort.63"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::size_t first = lines.size() - static_cast<std::size_t>(nx * ny);
    std::vector<double> eta(nx * ny + 1);
    for (std::size_t k = first; k < lines.size(); ++k) {
        int n = 0;
        double value = 0.0;
        std::sscanf(lines[k].c_str(), "%d %lf", &n, &value);
        eta[n] = value;
    }
    for (int i = 0; i < nx; ++i) {
        d.x.push_back(channel.x(i));
        d.depth.push_back(eta[channel.node(i, 1)] + bed);
        int wet = 0;
        for (int j = 0; j < ny; ++j) wet += eta[channel.node(i, j)] + bed > 1.2 * h0 ? 1 : 0;
        d.wet.push_back(wet);
    }
    return d;
}

// The volume of water in the channel at a step, from the integral of the
// surface and the bed below the datum.
double volume(const Step& s, double bed) { return s.eta_integral + bed * length * 2.0 * dx; }

TEST(DamBreakRun, SharpDamOntoADryBedFallsAsRitterAndRunsAsTheBoreOverTheDryLayer) {
    const DamBreak d = run_dam_break(1.0, [](control_case::Rows&) {});
    ASSERT_EQ(d.run.status, 0) << d.run.log.substr(d.run.log.size() > 2000 ? d.run.log.size() - 2000 : 0);
    ASSERT_EQ(d.run.steps.size(), 1201u);

    // Behind the front the depth is Ritter's: the rarefaction from the back
    // of the reservoir to 800 m past the dam, where its depth is 0.36 m.
    for (std::size_t i = 4; i < d.x.size() && d.x[i] <= dam + 800.0; i += 4)
        EXPECT_NEAR(d.depth[i], ritter(d.x[i] - dam, duration), 0.03) << "x " << d.x[i];

    // The front: the last column wet past 1.2 H0 lies within 20% of the
    // bore over the H0 layer (4 km past the dam), and far behind the tip of
    // Ritter's rarefaction (7.5 km); the water between the rarefaction and
    // the front stands deeper than the bore's 0.31 m, the front advancing
    // node by node, but no deeper than 1.8 times that.
    const Bore b = bore_over(h0);
    double front = dam, highest = 0.0;
    for (std::size_t i = 0; i < d.x.size(); ++i) {
        if (d.wet[i] > 0) front = d.x[i];
        if (d.x[i] > dam + 800.0) highest = std::max(highest, d.depth[i]);
    }
    EXPECT_NEAR(front - dam, b.speed * duration, 0.2 * b.speed * duration) << "bore depth " << b.depth;
    EXPECT_LT(front - dam, 0.6 * 2.0 * std::sqrt(g) * duration);
    EXPECT_LT(highest, 1.8 * b.depth);
    EXPECT_GT(highest, b.depth);
}

// The volume of the channel over the run, in the forms of the equations
// that meet the front in other ways.
TEST(DamBreakRun, VolumeIsKeptToRoundingInEveryForm) {
    struct Case {
        const char* name;
        double bed;
        void (*change)(control_case::Rows&);
    };
    const Case cases[] = {
        {"advection, lateral viscosity 10 m2/s", 1.0, [](control_case::Rows&) {}},
        {"bed at the datum", 0.0, [](control_case::Rows&) {}},
        {"no advection, no lateral viscosity", 1.0,
         [](control_case::Rows& r) {
             r.nolica = "0";
             r.nolicat = "0";
             r.eslm = "0.0";
         }},
        {"predictor-corrector", 1.0, [](control_case::Rows& r) { r.dtdp = "-1.0"; }},
    };
    for (const Case& c : cases) {
        const DamBreak d = run_dam_break(c.bed, c.change);
        ASSERT_EQ(d.run.status, 0) << c.name << "\n"
                                   << d.run.log.substr(d.run.log.size() > 2000 ? d.run.log.size() - 2000 : 0);
        ASSERT_EQ(d.run.steps.size(), 1201u) << c.name;
        const double v0 = volume(d.run.steps.front(), c.bed);
        double worst = 0.0;
        for (const Step& s : d.run.steps) worst = std::max(worst, std::fabs(volume(s, c.bed) - v0) / v0);
        EXPECT_LT(worst, 1e-10) << c.name;
        // The front has left the dam and no water piled up anywhere.
        EXPECT_GT(d.run.steps.back().wet, d.run.steps.front().wet + 3 * 20) << c.name;
        EXPECT_LT(*std::max_element(d.depth.begin(), d.depth.end()), 1.5) << c.name;
    }
}

}  // namespace
