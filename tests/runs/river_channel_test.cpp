// Flow forced through the flow boundaries of a channel 20 km long and 5 m
// deep, in whole runs: a river of constant discharge at the closed end
// carries a flux that is uniform along the channel and fills a closed basin
// by exactly what flows in; a periodic flux boundary drives the analytic
// linear response; the records of the aperiodic flux file keep pace with
// the model time when they come faster than the steps; and a radiation
// boundary lets a long-wave pulse leave the channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"
#include "runs/linear_channel.hpp"

namespace {

using namespace basin_case;

constexpr double pi = 3.141592653589793;
constexpr double width = 2000.0;

std::string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The channel, 1 km between nodes along it, with the given boundary type at
// x = 20 km; open to an elevation boundary at x = 0 or closed there.
Basin channel(int end_code, bool open, int nx = 21) {
    Basin b{nx, 3, 20000.0, width, [](double, double) { return 5.0; }};
    b.open = open;
    b.end_code = end_code;
    return b;
}

// Rows 33 to 36 with the elevation at x = 0 held at 0 (an open channel) or
// no elevation boundary, then the flux line: one periodic constituent of
// frequency omega whose amplitude q and phase 0 are the same at every entry
// of the end (entries = its nodes), or NFFR = 0 for the file "fort.20".
std::string flux_rows(const Basin& b, double omega, double q, int entries) {
    std::string rows = tide_rows(b, 0.0, 0.0);
    if (entries == 0) return rows + "0                     ! NFFR\n";
    rows += "1                     ! NFFR\nRIVER\n" + number(omega) + " 1.0 0.0\nRIVER\n";
    for (int j = 0; j < entries; ++j) rows += number(q) + " 0.0\n";
    return rows;
}

// The last data set of a full text velocity file: u at every node.
std::vector<double> last_u(const std::string& fort64, int np) {
    std::vector<std::string> lines;
    std::istringstream in(fort64);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<double> u(static_cast<std::size_t>(np) + 1, 0.0);
    for (std::size_t k = lines.size() - static_cast<std::size_t>(np); k < lines.size(); ++k) {
        int node = 0;
        double uu = 0.0, vv = 0.0;
        std::sscanf(lines[k].c_str(), "%d %lf %lf", &node, &uu, &vv);
        u.at(static_cast<std::size_t>(node)) = uu;
    }
    return u;
}

std::string log_tail(const ProbeRun& run) { return run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0); }

TEST(RiverChannel, SteadyRiverFluxIsUniformAlongTheChannelAndEqualsTheDischarge) {
    // A type-22 river of 1 m^2/s per metre of width against an elevation
    // held at 0, with linear friction to settle it: after two days the
    // depth-integrated flux is the same at every node and equals the
    // discharge per unit width, flowing towards the open end.
    // Also with the predictor-corrector scheme, whose corrector holds the
    // river's normal velocity at the end.
    const Basin b = channel(22, true);
    const double q = 1.0;
    for (const char* dtdp : {"60.0", "-60.0"}) {
    SCOPED_TRACE(dtdp);
    control_case::Rows r = linear_channel::rows();
    r.dtdp = dtdp;
    r.nolibf = "0";
    r.friction = "0.0005";
    r.dramp = "0.25";
    r.rnday = "2.0";
    r.tides = flux_rows(b, 0.0, q, b.ny);
    const std::string off = "0 0.0 0.0 0                     ! output off\n";
    const std::string none = "0                     ! no stations\n";
    r.outputs = off + none + off + none + off + "1 1.999 2.0 1                     ! NOUTGV\n";
    testing_support::TempDir dir;
    const ProbeRun run = run_probe(dir, b, control_case::control_file(r), b.node(10, 1));
    ASSERT_EQ(run.status, 0) << log_tail(run);

    const std::string fort64 = testing_support::read_file(dir / "fort.64");
    ASSERT_GT(fort64.size(), 200u) << log_tail(run);
    const std::vector<double> u = last_u(fort64, b.nx * b.ny);
    for (int i = 0; i < b.nx; ++i)
        for (int j = 0; j < b.ny; ++j) {
            SCOPED_TRACE("column " + std::to_string(i) + " row " + std::to_string(j));
            const double flux = u.at(static_cast<std::size_t>(b.node(i, j))) * 5.0;
            EXPECT_NEAR(flux, -q, 1.0e-3 * q);
        }
    // The river admits its discharge over the whole end.
    EXPECT_NEAR(run.steps.back().inflow, q * width, 1.0e-12 * q * width);
    }
}

TEST(RiverChannel, ClosedBasinRisesByExactlyTheVolumeThatFlowsIn) {
    // The same river in the channel closed at x = 0, its hydrograph from
    // "fort.20" (hourly, no flow for the first hour, then up to 1 m^2/s over
    // the second and steady after): the volume of the basin grows by the
    // time integral of the inflow the boundary admits, step by step, in the
    // consistent and the lumped continuity equation.
    const Basin b = channel(22, false);
    std::string fort20 = "3600.0\n";
    const int sets = 52;
    for (int k = 0; k < sets; ++k) {
        const double q = k < 2 ? 0.0 : 1.0;
        for (int j = 0; j < b.ny; ++j) fort20 += number(q) + "\n";
    }
    for (const char* im : {"0", "111112"}) {
        SCOPED_TRACE(im);
        control_case::Rows r = linear_channel::rows();
        r.im = im;
        if (std::string(im) == "111112") r.weights = "0.0 1.0 0.0";
        r.nolibf = "0";
        r.friction = "0.0005";
        r.nramp = "0";
        r.rnday = "2.0";
        r.tides = flux_rows(b, 0.0, 0.0, 0);
        testing_support::TempDir dir;
        const ProbeRun run = run_probe(dir, b, control_case::control_file(r), b.node(10, 1), {{"fort.20", fort20}});
        ASSERT_EQ(run.status, 0) << log_tail(run);
        ASSERT_GT(run.steps.size(), 2u);

        // Trapezoidal time integral of the admitted inflow from the start.
        double admitted = 0.0;
        for (std::size_t k = 1; k < run.steps.size(); ++k)
            admitted += 0.5 * (run.steps[k - 1].inflow + run.steps[k].inflow) * 60.0;
        const double gained = run.steps.back().eta_integral - run.steps.front().eta_integral;
        EXPECT_NEAR(admitted, width * (2.0 * 86400.0 - 5400.0), 1.0e-9 * admitted);
        EXPECT_NEAR(gained, admitted, 1.0e-9 * admitted);
    }
}

TEST(RiverChannel, PeriodicFluxBoundaryDrivesTheAnalyticLinearResponse) {
    // A flux boundary (type 2) of the M2 frequency, q = Q cos(wt) into the
    // channel at x = L, against the elevation held at 0 at x = 0: the
    // frictionless linear solution is eta(x) = -(Q k / (w cos kL)) sin(kx)
    // sin(wt), so the flux end moves with the amplitude Q tan(kL) / c, a
    // quarter period behind the inflow, c = sqrt(g h).
    const Basin b = channel(2, true);
    const double m2 = 1.405189e-4, Q = 1.0, g = 9.81, h = 5.0, L = 20000.0;
    const double c = std::sqrt(g * h), k = m2 / c;
    const double expected = Q * std::tan(k * L) / c;
    const double period = 2.0 * pi / m2;
    control_case::Rows r = linear_channel::rows();
    r.dramp = "1.0";
    r.rnday = number((2.0 * 86400.0 + 3.0 * period) / 86400.0 + 0.001);
    r.tides = flux_rows(b, m2, Q, b.ny);
    testing_support::TempDir dir;
    const ProbeRun run = run_probe(dir, b, control_case::control_file(r), b.node(b.nx - 1, 1));
    ASSERT_EQ(run.status, 0) << log_tail(run);

    // eta = -expected sin(wt) = expected cos(wt + pi/2); the run gives
    // 0.5% above the amplitude and 0.25 degrees of phase.
    const Harmonic fit = fit_harmonic(run.steps, m2, 2.0 * 86400.0, 2.0 * 86400.0 + 3.0 * period);
    EXPECT_NEAR(fit.amplitude, expected, 0.01 * expected);
    EXPECT_NEAR(fit.phase, -pi / 2.0, 1.0 * pi / 180.0);
    // Nothing is allocated once the first step has run.
    EXPECT_EQ(run.allocations, 0);
}

TEST(RiverChannel, PeriodicFluxCarriesItsNodalFactorEquilibriumArgumentAndPhase) {
    // Two flux constituents with nodal factors, equilibrium arguments and
    // phases away from 1 and 0, on a harmonic clock 0.05 days behind the
    // model's, no ramp: the flux admitted at every step is the sum of
    // Q FF cos(w TimeH + FACE - phase) over the constituents, across the
    // whole width, and the flow at the boundary is that flux over the
    // depth, into the channel; also with the predictor-corrector scheme,
    // whose corrector imposes the same normal velocity.
    const Basin b = channel(2, true, 5);
    struct Constituent {
        double omega, ff, face, q, phase;  // rad/s, -, degrees, m^2/s, degrees
    };
    const Constituent flux[2] = {{1.405189e-4, 1.3, 35.0, 0.6, 80.0}, {7.292117e-5, 0.8, 250.0, 0.25, 20.0}};
    const int steps = 30;
    for (const char* dtdp : {"300.0", "-300.0"}) {
        SCOPED_TRACE(dtdp);
        control_case::Rows r = linear_channel::rows();
        r.nramp = "0";
        r.dtdp = dtdp;
        r.statim = "0.15";
        r.reftim = "0.1";
        r.rnday = number((steps * 300.0 + 1.0) / 86400.0);
        std::string rows = tide_rows(b, 0.0, 0.0) + "2                     ! NFFR\n";
        for (const Constituent& c : flux)
            rows += "FLUX\n" + number(c.omega) + " " + number(c.ff) + " " + number(c.face) + "\n";
        for (const Constituent& c : flux) {
            rows += "FLUX\n";
            for (int j = 0; j < b.ny; ++j) rows += number(c.q) + " " + number(c.phase) + "\n";
        }
        r.tides = rows;
        testing_support::TempDir dir;
        const ProbeRun run = run_probe(dir, b, control_case::control_file(r), b.node(b.nx - 1, 1));
        ASSERT_EQ(run.status, 0) << log_tail(run);
        ASSERT_EQ(run.steps.size(), static_cast<std::size_t>(steps) + 1);
        const double deg = pi / 180.0;
        for (std::size_t k = 1; k < run.steps.size(); ++k) {
            SCOPED_TRACE(k);
            const double timeh = run.steps[k].time - 0.1 * 86400.0;
            double q = 0.0;
            for (const Constituent& c : flux) q += c.q * c.ff * std::cos(c.omega * timeh + (c.face - c.phase) * deg);
            EXPECT_NEAR(run.steps[k].inflow, q * width, 1.0e-11 * width);
            EXPECT_NEAR(run.steps[k].u, -q / 5.0, 1.0e-12);
            EXPECT_NEAR(run.steps[k].v, 0.0, 1.0e-12);
        }
    }
}

TEST(RiverChannel, FluxRecordsShorterThanTheStepKeepPaceWithTheModelTime) {
    // "fort.20" records every 20 s for 60 s steps, a hydrograph rising
    // linearly from 0.2 m^2/s by 1e-4 m^2/s per second with every other
    // record 0.03 m^2/s higher: the flux admitted at every step is the
    // record at that step's time, not one extrapolated from record sets
    // that lag behind.
    const Basin b = channel(22, true, 5);
    const double q0 = 0.2, rate = 1.0e-4, wiggle = 0.03;
    const int steps = 40;
    auto record = [&](int k) { return q0 + rate * 20.0 * k + (k % 2 == 1 ? wiggle : 0.0); };
    std::string fort20 = "20.0\n";
    for (int k = 0; k <= 3 * steps + 3; ++k)
        for (int j = 0; j < b.ny; ++j) fort20 += number(record(k)) + "\n";
    control_case::Rows r = linear_channel::rows();
    r.nramp = "0";
    r.rnday = number((steps * 60.0 + 1.0) / 86400.0);
    r.tides = flux_rows(b, 0.0, 0.0, 0);
    testing_support::TempDir dir;
    const ProbeRun run = run_probe(dir, b, control_case::control_file(r), 1, {{"fort.20", fort20}});
    ASSERT_EQ(run.status, 0) << log_tail(run);
    ASSERT_EQ(run.steps.size(), static_cast<std::size_t>(steps) + 1);
    for (std::size_t k = 1; k < run.steps.size(); ++k) {
        SCOPED_TRACE(k);
        const double expected = record(3 * run.steps[k].it) * width;
        EXPECT_NEAR(run.steps[k].inflow, expected, 1.0e-12 * expected);
    }
    EXPECT_EQ(run.allocations, 0);
}

TEST(RiverChannel, RadiationBoundaryLetsALongWavePulseLeave) {
    // A pulse of 0.1 m raised at x = 0 through "fort.19" runs down the
    // channel, 500 m between nodes, and out through a radiation boundary
    // (type 30) at x = 20 km: what comes back past the middle of the channel
    // is below a tenth of the pulse that went by.
    const Basin b = channel(30, true, 41);
    const double a = 0.1, c = std::sqrt(9.81 * 5.0), L = 20000.0;
    const double t0 = 1800.0, sigma = 600.0;
    const double pass = t0 + 0.5 * L / c;       // the pulse at the middle
    const double back = pass + L / c;           // its reflection there
    const int steps = static_cast<int>((back + 3.0 * sigma + 600.0) / 60.0);
    std::string fort19 = "60.0\n";
    for (int k = 0; k <= steps + 1; ++k) {
        const double t = 60.0 * k;
        const double eta = a * std::exp(-((t - t0) / sigma) * ((t - t0) / sigma));
        for (int j = 0; j < b.ny; ++j) fort19 += number(eta) + "\n";
    }
    control_case::Rows r = linear_channel::rows();
    r.nramp = "0";
    r.rnday = number((steps * 60.0 + 1.0) / 86400.0);
    r.tides = "0                     ! NTIF\n0                     ! NBFR\n110.0                     ! ANGINN\n";
    testing_support::TempDir dir;
    const ProbeRun run = run_probe(dir, b, control_case::control_file(r), b.node(20, 1), {{"fort.19", fort19}});
    ASSERT_EQ(run.status, 0) << log_tail(run);

    double incident = 0.0, reflected = 0.0;
    for (const Step& s : run.steps) {
        if (std::fabs(s.time - pass) < 3.0 * sigma) incident = std::max(incident, std::fabs(s.eta));
        if (std::fabs(s.time - back) < 3.0 * sigma) reflected = std::max(reflected, std::fabs(s.eta));
    }
    // The run reflects 3.5% of the pulse.
    EXPECT_NEAR(incident, a, 0.2 * a);
    EXPECT_LT(reflected, 0.1 * incident);
    EXPECT_EQ(run.allocations, 0);
}

}  // namespace
