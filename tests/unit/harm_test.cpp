// The harmonic analysis on synthetic series: every step of a run feeds the
// accumulation exact sums of tidal constituents and a steady part at three
// nodes and at one elevation and one velocity station inside their
// element, and the solve at the end must give back the amplitudes and
// phases that built them (divided by the nodal factors, shifted by the
// equilibrium arguments), and series whose means and variances over the
// last half of the window are the raw ones; the phase corrections of
// single constituents; the ratios where a raw mean or variance is 0; and
// the normal matrix that cannot be solved.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "harm/harm.hpp"
#include "runtime/arrays.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"

namespace {

constexpr double pi = 3.141592653589793;
constexpr double rad = pi / 180.0;

struct Constituent {
    const char* name;
    double omega;  // rad/s, 0 for the steady term
    double ff;     // nodal factor
    double face;   // equilibrium argument, degrees
};

// A series: per constituent an amplitude and a phase g (degrees), meaning
// ff A cos(omega t + face - g); the steady term adds its amplitude.
struct Series {
    std::vector<double> amplitude;
    std::vector<double> phase;
    double at(const std::vector<Constituent>& c, double t) const {
        double v = 0.0;
        for (std::size_t k = 0; k < c.size(); ++k) {
            if (c[k].omega == 0.0) {
                v += amplitude[k] * c[k].ff;
            } else {
                v += c[k].ff * amplitude[k] * std::cos(c[k].omega * t + (c[k].face - phase[k]) * rad);
            }
        }
        return v;
    }
};

// Node n carries the series scaled by node_scale(n); the stations lie in
// the one element with weights 0.2, 0.3, 0.5.
double node_scale(int n) { return 1.0 + 0.5 * n; }
constexpr double weights[3] = {0.2, 0.3, 0.5};
double station_scale() {
    double s = 0.0;
    for (int n = 1; n <= 3; ++n) s += weights[n - 1] * node_scale(n);
    return s;
}

class HarmonicAnalysis : public testing_support::LogCapture {
protected:
    // A mesh of one element, one elevation and one velocity station, and
    // the analysis of every quantity with the constituents given.
    void set_up(const std::vector<Constituent>& c, double dt, int ithas, int ithaf, int nhainc, double reftime,
                double fmv = 0.0) {
        mesh::NP = 3;
        mesh::NE = 1;
        sizes::MNP = 3;
        sizes::MNSTAE = sizes::MNSTAV = 1;
        global::NSTAE = global::NSTAV = 1;
        using hyloma::allocate;
        allocate(mesh::nm, "nm", 1, 3, 0);
        allocate(mesh::labels, "labels", 3, 0);
        for (int n = 1; n <= 3; ++n) {
            mesh::nm(1, n) = n;
            mesh::labels(n) = n;
        }
        allocate(global::eta2, "eta2", 3, 0.0);
        allocate(global::uu2, "uu2", 3, 0.0);
        allocate(global::vv2, "vv2", 3, 0.0);
        allocate(global::nne, "nne", 1, 1);
        allocate(global::nnv, "nnv", 1, 1);
        allocate(global::et00, "et00", 1, 0.0);
        allocate(global::uu00, "uu00", 1, 0.0);
        allocate(global::vv00, "vv00", 1, 0.0);
        allocate(global::staie1, "staie1", 1, weights[0]);
        allocate(global::staie2, "staie2", 1, weights[1]);
        allocate(global::staie3, "staie3", 1, weights[2]);
        allocate(global::staiv1, "staiv1", 1, weights[0]);
        allocate(global::staiv2, "staiv2", 1, weights[1]);
        allocate(global::staiv3, "staiv3", 1, weights[2]);

        global::dtdp = dt;
        global::STATIM = 0.0;
        global::reftim = -reftime / 86400.0;
        global::C2DDI = true;
        harm::NFREQ = static_cast<int>(c.size());
        sizes::MNHARF = harm::NFREQ;
        harm::ALLOC_HA();
        harm::ALLOC_MAIN14();
        for (int k = 1; k <= harm::NFREQ; ++k) {
            const Constituent& x = c[static_cast<std::size_t>(k - 1)];
            harm::namefr(k) = std::string(x.name) + std::string(10 - std::string(x.name).size(), ' ');
            harm::hafreq(k) = x.omega;
            harm::haff(k) = x.ff;
            harm::haface(k) = x.face;
        }
        harm::ithas = ithas;
        harm::ithaf = ithaf;
        harm::nhainc = nhainc;
        harm::fmv = fmv;
        harm::itmv = static_cast<int>(ithaf - (ithaf - ithas) * fmv);
        harm::CHARMV = fmv > 0.0;
        harm::NHASE = harm::NHASV = harm::NHAGE = harm::NHAGV = 1;
        harm::iharind = 1;
        harm::initHarmonicParameters();
    }

    // Steps 1..steps, the harmonic time of step it being it dt + reftime.
    void run(const std::vector<Constituent>& c, const Series& eta, const Series& u, const Series& v, int steps,
             double reftime) {
        for (int it = 1; it <= steps; ++it) {
            const double t = it * global::dtdp + reftime;
            for (int n = 1; n <= 3; ++n) {
                global::eta2(n) = node_scale(n) * eta.at(c, t);
                global::uu2(n) = node_scale(n) * u.at(c, t);
                global::vv2(n) = node_scale(n) * v.at(c, t);
            }
            harm::updateHarmonicAnalysis(it, t);
        }
        harm::solveHarmonicAnalysis(steps + 1);
    }
};

// The phase difference brought into (-180, 180].
double phase_error(double got, double want) {
    double d = std::fmod(got - want, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}

void expect_recovered(const char* what, const std::vector<Constituent>& c, const Series& s, double scale,
                      const hyloma::Array2<double>& mag, const hyloma::Array2<double>& phase, int point) {
    for (std::size_t k = 0; k < c.size(); ++k) {
        const int row = static_cast<int>(k) + 1;
        const double want = scale * s.amplitude[k];
        EXPECT_NEAR(mag(row, point), want, 1e-8 * std::fabs(want)) << what << " " << c[k].name << " at " << point;
        if (c[k].omega == 0.0) continue;
        EXPECT_NEAR(phase_error(phase(row, point), s.phase[k]), 0.0, 1e-6) << what << " " << c[k].name << " at "
                                                                            << point;
        EXPECT_GE(phase(row, point), 0.0);
        EXPECT_LT(phase(row, point), 360.0);
    }
}

const Constituent M2{"M2", 1.405189025e-4, 1.02, 123.4};
const Constituent S2{"S2", 1.454441043e-4, 1.0, 0.0};
const Constituent N2{"N2", 1.378796995e-4, 0.97, 310.0};
const Constituent K1{"K1", 0.7292115e-4, 1.11, 201.5};
const Constituent O1{"O1", 0.6759774e-4, 0.83, 45.0};
const Constituent steady{"STEADY", 0.0, 1.0, 0.0};

TEST_F(HarmonicAnalysis, SumsOfConstituentsAndASteadyPartAreRecoveredAtStationsAndNodes) {
    struct Case {
        const char* name;
        std::vector<Constituent> constituents;
        double dt;
        int ithas, ithaf, nhainc, steps;
        double reftime;  // harmonic time of step 0, s
        Series eta, u, v;
    };
    const std::vector<Case> cases = {
        {"steady part, every step of 30 days",
         {steady, M2, S2, N2, K1, O1}, 1800.0, 0, 1440, 1, 1440, 0.0,
         {{0.25, 1.0, 0.3, 0.2, 0.15, 0.1}, {0, 10.0, 200.0, 350.0, 90.0, 271.0}},
         {{-0.05, 0.5, 0.1, 0.08, 0.04, 0.03}, {0, 45.0, 100.0, 5.0, 300.0, 180.0}},
         {{0.02, 0.2, 0.05, 0.03, 0.02, 0.01}, {0, 135.0, 0.5, 359.5, 20.0, 60.0}}},
        // Every third step after step 100 up to step 3000 of 15 minutes,
        // the harmonic clock 40 days ahead of the model's.
        {"every third step of a later window",
         {steady, O1, K1, N2, M2, S2}, 900.0, 100, 3000, 3, 3200, 40.0 * 86400.0,
         {{1.5, 0.11, 0.16, 0.21, 0.9, 0.33}, {0, 12.0, 340.0, 181.0, 77.0, 250.0}},
         {{0.3, 0.01, 0.02, 0.05, 0.6, 0.2}, {0, 300.0, 30.0, 210.0, 150.0, 95.0}},
         {{-0.1, 0.02, 0.01, 0.04, 0.5, 0.1}, {0, 200.0, 110.0, 15.0, 260.0, 5.0}}},
        // No steady term: the coefficients begin with the first cosine.
        {"no steady term",
         {M2, S2, N2, K1, O1}, 1800.0, 0, 1440, 2, 1500, 0.0,
         {{1.0, 0.3, 0.2, 0.15, 0.1}, {33.0, 200.0, 350.0, 90.0, 271.0}},
         {{0.5, 0.1, 0.08, 0.04, 0.03}, {45.0, 100.0, 5.0, 300.0, 180.0}},
         {{0.2, 0.05, 0.03, 0.02, 0.01}, {135.0, 0.5, 359.5, 20.0, 60.0}}},
    };
    mark_state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        back_to_mark();
        set_up(c.constituents, c.dt, c.ithas, c.ithaf, c.nhainc, c.reftime, 0.5);
        run(c.constituents, c.eta, c.u, c.v, c.steps, c.reftime);
        ASSERT_TRUE(harm::solution_ready) << log();
        // The fitted series is the series itself: over the summed steps its
        // mean and variance are the raw ones.
        EXPECT_EQ(harm::ntsteps, c.steps - harm::itmv);
        for (int n = 1; n <= 3; ++n) {
            EXPECT_NEAR(harm::eav(n), harm::elav(n), 1e-10) << n;
            EXPECT_NEAR(harm::evadif(n), 1.0, 1e-9) << n;
            EXPECT_NEAR(harm::uav(n), harm::xvelav(n), 1e-10) << n;
            EXPECT_NEAR(harm::uvadif(n), 1.0, 1e-9) << n;
            EXPECT_NEAR(harm::vav(n), harm::yvelav(n), 1e-10) << n;
            EXPECT_NEAR(harm::vvadif(n), 1.0, 1e-9) << n;
        }
        EXPECT_EQ(harm::icall, (std::min(c.ithaf, c.steps) - c.ithas) / c.nhainc);
        for (int n = 1; n <= 3; ++n) {
            expect_recovered("node elevation", c.constituents, c.eta, node_scale(n), harm::emagt, harm::phaseden, n);
            expect_recovered("node u", c.constituents, c.u, node_scale(n), harm::umagt, harm::phasedut, n);
            expect_recovered("node v", c.constituents, c.v, node_scale(n), harm::vmagt, harm::phasedvt, n);
        }
        expect_recovered("station elevation", c.constituents, c.eta, station_scale(), harm::emag, harm::phasede, 1);
        expect_recovered("station u", c.constituents, c.u, station_scale(), harm::umag, harm::phasedu, 1);
        expect_recovered("station v", c.constituents, c.v, station_scale(), harm::vmag, harm::phasedv, 1);
    }
}

TEST_F(HarmonicAnalysis, PhasesAreShiftedByTheEquilibriumArgumentWithOneCorrectionEachWay) {
    struct Case {
        double raw;   // degrees, the phase lag of the series itself
        double face;  // equilibrium argument
        double amplitude;
        double phase;  // expected
    };
    const std::vector<Case> cases = {
        {-170.0, 100.0, 1.0, 290.0},
        {170.0, 300.0, 1.0, 110.0},
        // One correction only: the phase stays negative.
        {-170.0, -200.0, 1.0, -10.0},
        // No signal: amplitude 0 and the argument brought into range.
        {0.0, 400.0, 0.0, 40.0},
        {0.0, -30.0, 0.0, 330.0},
    };
    mark_state();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.raw) + " " + std::to_string(c.face));
        back_to_mark();
        // The series A cos(w t - raw), with nodal factor 2: the amplitude is
        // halved.
        const Constituent m2{"M2", M2.omega, 2.0, c.face};
        set_up({m2}, 600.0, 0, 745, 1, 0.0);
        for (int it = 1; it <= 745; ++it) {
            const double t = it * 600.0;
            for (int n = 1; n <= 3; ++n) {
                global::eta2(n) = c.amplitude * std::cos(M2.omega * t - c.raw * rad);
                global::uu2(n) = global::vv2(n) = 0.0;
            }
            harm::updateHarmonicAnalysis(it, t);
        }
        harm::solveHarmonicAnalysis(746);
        ASSERT_TRUE(harm::solution_ready);
        EXPECT_NEAR(harm::emagt(1, 2), c.amplitude / 2.0, 1e-12);
        EXPECT_NEAR(harm::phaseden(1, 2), c.phase, 1e-7);
        if (c.amplitude == 0.0) {
            EXPECT_EQ(harm::phaseden(1, 2), c.phase);
        }
    }

    // A steady term of negative mean keeps its sign, its phase the argument.
    back_to_mark();
    const Constituent mean{"Z0", 0.0, 1.0, -20.0};
    set_up({mean, M2}, 600.0, 0, 745, 1, 0.0);
    for (int it = 1; it <= 745; ++it) {
        for (int n = 1; n <= 3; ++n) global::eta2(n) = -0.75 + 0.1 * std::cos(M2.omega * it * 600.0);
        harm::updateHarmonicAnalysis(it, it * 600.0);
    }
    harm::solveHarmonicAnalysis(746);
    EXPECT_NEAR(harm::emagt(1, 1), -0.75, 1e-12);
    EXPECT_EQ(harm::phaseden(1, 1), 340.0);
}

TEST_F(HarmonicAnalysis, ResynthesisRatiosWhereTheRawMeanOrVarianceIsZero) {
    // Node 1 alternates between +0.2 and -0.2 from step to step: its raw
    // mean is exactly 0, its fitted series is not. Node 2 stays at 0, node
    // 3 at 0.5 with u and v at 0.
    set_up({steady, M2, K1}, 600.0, 0, 1000, 1, 0.0, 0.5);
    for (int it = 1; it <= 1000; ++it) {
        const double wiggle = it % 2 == 0 ? 0.2 : -0.2;
        global::eta2(1) = global::uu2(1) = global::vv2(1) = wiggle;
        global::eta2(2) = global::uu2(2) = global::vv2(2) = 0.0;
        global::eta2(3) = 0.5;
        global::uu2(3) = global::vv2(3) = 0.0;
        harm::updateHarmonicAnalysis(it, it * 600.0);
    }
    harm::solveHarmonicAnalysis(1001);
    ASSERT_TRUE(harm::solution_ready);
    EXPECT_EQ(harm::ntsteps, 500);
    EXPECT_EQ(harm::timebeg, 300000);
    EXPECT_EQ(harm::elav(1), 0.0);
    EXPECT_NE(harm::eav(1), 0.0);
    // The elevation's mean ratio takes the double sentinel, every velocity
    // ratio the single-precision one widened.
    EXPECT_EQ(harm::eavdif(1), 9.9e20);
    EXPECT_EQ(harm::uavdif(1), 9.899999881745337e20);
    EXPECT_EQ(harm::vavdif(1), 9.899999881745337e20);
    EXPECT_NEAR(harm::evadif(1), harm::esq(1) / 0.04, 1e-12);
    // Raw and fitted both 0: ratio 1.
    for (const auto* ratio : {&harm::eavdif, &harm::evadif, &harm::uavdif, &harm::uvadif}) EXPECT_EQ((*ratio)(2), 1.0);
    EXPECT_EQ(harm::elav(3), 0.5);
    EXPECT_EQ(harm::elva(3), 0.0);
    EXPECT_NEAR(harm::eav(3), 0.5, 1e-12);
    const std::string text = log();
    EXPECT_NE(text.find("           AVERAGE ELEVATION RATIO =   0.9900000E+21 AT NODE        1\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("          AVERAGE U VELOCITY RATIO =   0.9900000E+21 AT NODE        1\n"),
              std::string::npos)
        << text;
}

TEST_F(HarmonicAnalysis, ConstituentsTheSamplesCannotSeparateStopTheSolve) {
    struct Case {
        const char* name;
        std::vector<Constituent> constituents;
        int ithaf;
        std::string message;
    };
    const std::string why =
        ": a repeated or zero frequency, or a window too short to separate the constituents. No harmonic results "
        "are written.\n";
    const Constituent again{"M2AGAIN", M2.omega, 1.0, 0.0};
    const Constituent zero{"ZERO", 0.0, 1.0, 0.0};
    const std::vector<Case> cases = {
        {"a repeated frequency", {steady, M2, again}, 745,
         "ERROR: solveHarmonicAnalysis: The normal matrix of the harmonic analysis is singular at row 4, the cosine "
         "term of constituent 3 (M2AGAIN)" + why},
        {"a zero frequency after the first", {M2, zero}, 745,
         "ERROR: solveHarmonicAnalysis: The normal matrix of the harmonic analysis is singular at row 4, the sine "
         "term of constituent 2 (ZERO)" + why},
        // One sample cannot hold a steady part and a constituent apart.
        {"a window of one sample", {steady, M2}, 1,
         "ERROR: solveHarmonicAnalysis: The normal matrix of the harmonic analysis is singular at row 2, the cosine "
         "term of constituent 2 (M2)" + why},
    };
    mark_state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        back_to_mark();
        const std::size_t before = log().size();
        set_up(c.constituents, 600.0, 0, c.ithaf, 1, 0.0);
        run(c.constituents, {{0.1, 1.0, 0.5}, {0, 10.0, 20.0}}, {{0.0, 0.0, 0.0}, {0, 0, 0}},
            {{0.0, 0.0, 0.0}, {0, 0, 0}}, 745, 0.0);
        EXPECT_TRUE(harm::singular);
        EXPECT_FALSE(harm::solution_ready);
        EXPECT_EQ(log().substr(before), c.message);
    }
}

}  // namespace
