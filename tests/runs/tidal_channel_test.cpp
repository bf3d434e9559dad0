// A whole tidal run against the analytical standing wave: a channel 50 km
// long and 10 m deep, closed at one end and forced by the M2 tide at the
// other, frictionless and linear. At the closed end the tide is amplified to
// a / cos(kL) with k = omega / sqrt(g h) (1.318 a here) and stays in phase
// with the forcing, which the model meets to within 1% in amplitude and 1
// degree in phase. The time-step loop allocates nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runs/basin_case.hpp"
#include "runs/linear_channel.hpp"

namespace {

using namespace basin_case;

constexpr double pi = 3.141592653589793;
constexpr double m2 = 1.405189e-4;  // rad/s
constexpr double period = 2.0 * pi / m2;

TEST(TidalChannel, ClosedEndAmplitudeAndPhaseOfTheStandingWaveInEveryForm) {
    const Basin channel{21, 3, 50000.0, 2000.0, [](double, double) { return 10.0; }};
    const double a = 0.5, g = 9.81, L = 50000.0;
    const double kL = m2 / std::sqrt(g * 10.0) * L;
    ASSERT_NEAR(1.0 / std::cos(kL), 1.318, 0.001);

    // Linear, frictionless, no lateral stress and no Coriolis; the ramp of
    // one day is over after two days (tanh 4), then three periods are
    // fitted, the amplitude and the phase lag.
    // Every form of the momentum equations: the model type codes 0
    // (non-conservative), 111211 and 111311 (the two conservative forms),
    // 111121 (the original area integration), and 111112, the lumped
    // continuity equation, which is explicit in the surface gradient: all
    // its weight on the current level; then the predictor-corrector scheme
    // (a negative time step) with the consistent and the lumped continuity
    // equation.
    struct Form {
        const char* im;
        const char* weights;
        const char* dtdp = "60.0";
    };
    for (const Form form : {Form{"0", "0.35 0.30 0.35"}, Form{"111211", "0.35 0.30 0.35"},
                            Form{"111311", "0.35 0.30 0.35"}, Form{"111121", "0.35 0.30 0.35"},
                            Form{"111112", "0.0 1.0 0.0"}, Form{"0", "0.35 0.30 0.35", "-60.0"},
                            Form{"111112", "0.0 1.0 0.0", "-60.0"}}) {
        SCOPED_TRACE(std::string(form.im) + " DTDP " + form.dtdp);
        control_case::Rows r = linear_channel::rows();
        r.im = form.im;
        r.weights = form.weights;
        r.dtdp = form.dtdp;
        r.dramp = "1.0";
        r.rnday = std::to_string((2.0 * 86400.0 + 3.0 * period) / 86400.0 + 0.001);
        r.tides = tide_rows(channel, m2, a);
        testing_support::TempDir dir;
        const int closed_end = channel.node(20, 1);
        const ProbeRun run = run_probe(dir, channel, control_case::control_file(r), closed_end);
        ASSERT_EQ(run.status, 0) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);

        // The fit over the three periods.
        const Harmonic fit = fit_harmonic(run.steps, m2, 2.0 * 86400.0, 2.0 * 86400.0 + 3.0 * period);
        const double amplitude = fit.amplitude;
        const double phase = fit.phase;
        // Within 1% of the analytic amplitude and 1 degree of its phase (the
        // runs give 0.4% and 0.65 degrees behind).
        EXPECT_NEAR(amplitude / (a / std::cos(kL)), 1.0, 0.01) << amplitude;
        EXPECT_LT(std::fabs(phase), pi / 180.0) << phase * 180.0 / pi << " degrees";

        // Nothing is allocated once the first step has run.
        EXPECT_EQ(run.allocations, 0);
    }
}

}  // namespace
