// Advection beside an open boundary: a channel 50 km long, 2 km wide and
// 10 m deep, forced by a 1 m M2 tide at its open end, frictionless, with
// advection on, Coriolis 1e-4 and no or little lateral viscosity. Where the
// water enters through the open boundary the advective gradient at the
// boundary nodes is one-sided and downstream; unless it is taken upstream
// there, the tangential velocity of the open boundary grows until the run
// stops within half a day. With it the run goes on for five days, with or
// without Coriolis and viscosity, the tide in the middle of the channel is
// that of the run without advection, and the flow there stays along the
// channel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runs/basin_case.hpp"

namespace {

using namespace basin_case;

constexpr double pi = 3.141592653589793;
constexpr double m2 = 1.405189e-4;  // rad/s
constexpr double day = 86400.0;

struct Case {
    const char* name;
    int rows;  // nodes across the channel
    const char* eslm;
    const char* cori;
};

ProbeRun channel_run(const Basin& channel, const Case& c, const char* advection) {
    control_case::Rows r = quiet_rows();
    r.nolibf = "0";
    r.friction = "0.0";
    r.nolifa = "1";
    r.nolica = advection;
    r.nolicat = advection;
    r.eslm = c.eslm;
    r.cori = c.cori;
    r.dtdp = "30.0";
    r.dramp = "0.5";
    r.rnday = "5.0";
    r.tides = tide_rows(channel, m2, 1.0);
    testing_support::TempDir dir;
    // Watched: the middle of the channel, one row off its side.
    return run_probe(dir, channel, control_case::control_file(r), channel.node(10, 1));
}

TEST(OpenBoundaryAdvection, TidalChannelRunsOnWithTheTideOfTheRunWithoutAdvection) {
    const Case cases[] = {
        {"three nodes across, no viscosity", 3, "0.0", "0.0001"},
        {"three nodes across, viscosity 5", 3, "5.0", "0.0001"},
        {"four element rows across, no viscosity", 5, "0.0", "0.0001"},
        {"four element rows across, viscosity 5", 5, "5.0", "0.0001"},
        {"three nodes across, no viscosity, no Coriolis", 3, "0.0", "0.0"},
        {"four element rows across, no viscosity, no Coriolis", 5, "0.0", "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Basin channel{21, c.rows, 50000.0, 2000.0, [](double, double) { return 10.0; }};
        const ProbeRun advective = channel_run(channel, c, "1");
        const ProbeRun linear = channel_run(channel, c, "0");
        ASSERT_EQ(advective.status, 0) << advective.log.substr(advective.log.size() > 2000 ? advective.log.size() - 2000 : 0);
        ASSERT_EQ(linear.status, 0);
        ASSERT_EQ(advective.steps.size(), 14401u);
        double cross = 0.0, fastest = 0.0;
        for (const Step& s : advective.steps) {
            if (s.time < 0.5 * day) continue;
            cross = std::max(cross, std::fabs(s.v));
            fastest = std::max(fastest, s.max_speed);
        }
        EXPECT_LT(cross, 0.01);
        EXPECT_LT(fastest, 3.0);
        // The tide at the middle over the fifth day: amplitude to 1%, phase
        // to 1.5 degrees of the run without advection (the advection itself
        // moves it by 0.4 to 1.3 degrees).
        const Harmonic a = fit_harmonic(advective.steps, m2, 4.0 * day, 5.0 * day);
        const Harmonic l = fit_harmonic(linear.steps, m2, 4.0 * day, 5.0 * day);
        EXPECT_NEAR(a.amplitude, l.amplitude, 0.01 * l.amplitude);
        EXPECT_NEAR(a.phase * 180.0 / pi, l.phase * 180.0 / pi, 1.5);
        EXPECT_EQ(advective.allocations, 0);
    }
}

}  // namespace
