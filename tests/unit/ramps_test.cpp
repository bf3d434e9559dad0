// The ramp factors of a time step: no ramp, one ramp for every forcing, and
// the ramps that wait for the flux settling period, with absent durations
// and the delayed meteorological ramp.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "global/global.hpp"
#include "support/fresh_state.hpp"
#include "timestep/forcing.hpp"

namespace {

// The durations in days, in the order of the factors: general, specified
// flux, barrier flux, elevation, tidal potential, meteorological, waves.
using Seven = std::array<double, 7>;

struct Case {
    const char* what;
    int nramp;
    Seven durations;
    double dunrampmete;
    int fluxsettlingit;
    int it;
    double dtdp;
    Seven expected;
};

Seven factors() {
    using namespace global;
    return {ramp, rampextflux, rampintflux, rampelev, ramptip, rampmete, rampwrad};
}

void set_durations(const Seven& d) {
    using namespace global;
    dramp = d[0], drampextflux = d[1], drampintflux = d[2], drampelev = d[3];
    dramptip = d[4], drampmete = d[5], drampwrad = d[6];
}

class Ramps : public testing_support::FreshState {};

const double t1 = 0.7615941559557649;  // tanh(1)

TEST_F(Ramps, FactorsByOptionTimeAndDuration) {
    const Seven ones{1, 1, 1, 1, 1, 1, 1};
    const Case cases[] = {
        {"no ramp", 0, {2, 2, 2, 2, 2, 2, 2}, 0, 0, 10, 4320, ones},
        // Half a day into a one-day ramp: tanh(2 * 0.5 / 1).
        {"one ramp", 1, {1, 5, 5, 5, 5, 5, 5}, 0, 0, 10, 4320, {t1, t1, t1, t1, t1, t1, t1}},
        {"one ramp of no length", 1, {0, 5, 5, 5, 5, 5, 5}, 0, 0, 10, 4320, ones},
        {"one ramp of 1e-7 days", 1, {1e-7, 5, 5, 5, 5, 5, 5}, 0, 0, 10, 4320, ones},
        {"one ramp of negative length", 1, {-1, 5, 5, 5, 5, 5, 5}, 0, 0, 10, 4320, ones},
        // Step 10 with no settling period: the settled ramps are still 0
        // and the flux ramp runs from the time origin; absent durations
        // give 1 even while the others wait.
        {"settling, step 10", 2, {1, 1, 0, 1e-7, -1, 1, 1}, 0, 0, 10, 4320, {0, t1, 1, 1, 1, 0, 0}},
        {"settling, step 9", 2, {1, 0, 1, 1, 1, 1, 1}, 0, 0, 9, 4320, {0, 1, 0, 0, 0, 0, 0}},
        // Ten steps of 0.05 days after step 10: D = 2 * 10 * 0.05 = 1.
        {"settled, step 20", 2, {1, 4, 0.5, 2, 1, 4, 1}, 0, 0, 20, 4320,
         {t1, std::tanh(0.5), std::tanh(2.0), std::tanh(0.5), t1, std::tanh(0.25), t1}},
        {"settling period of 100 steps", 2, {1, 1, 1, 1, 1, 1, 1}, 0, 100, 110, 4320,
         {0, std::tanh(2 * 110 * 0.05), 0, 0, 0, 0, 0}},
        // Option 8: the meteorological ramp starts at day 2 (step 40); before
        // it the factor stays 0 rather than turning negative.
        {"delayed met ramp before its start", 8, {1, 1, 1, 1, 1, 1, 1}, 2, 0, 30, 4320,
         {std::tanh(2.0), std::tanh(3.0), std::tanh(2.0), std::tanh(2.0), std::tanh(2.0), 0, std::tanh(2.0)}},
        {"delayed met ramp half a day after its start", 8, {1, 1, 1, 1, 1, 1, 1}, 2, 0, 50, 4320,
         {std::tanh(4.0), std::tanh(5.0), std::tanh(4.0), std::tanh(4.0), std::tanh(4.0), t1, std::tanh(4.0)}},
        {"delayed met ramp of no length", 8, {1, 1, 1, 1, 1, 0, 1}, 2, 0, 30, 4320,
         {std::tanh(2.0), std::tanh(3.0), std::tanh(2.0), std::tanh(2.0), std::tanh(2.0), 1, std::tanh(2.0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        global::NRAMP = c.nramp;
        set_durations(c.durations);
        global::dunrampmete = c.dunrampmete;
        global::fluxsettlingit = c.fluxsettlingit;
        global::dtdp = c.dtdp;
        global::TimeLoc = c.it * c.dtdp;
        hyloma::update_ramp_factors(c.it);
        const Seven got = factors();
        for (int k = 0; k < 7; ++k) EXPECT_NEAR(got[k], c.expected[k], 1e-15) << "factor " << k;
    }
}

TEST_F(Ramps, OneRampAtHalfADayIsTanhOfOne) {
    global::NRAMP = 1;
    global::dramp = 1.0;
    global::TimeLoc = 43200.0;
    hyloma::update_ramp_factors(1);
    EXPECT_EQ(global::ramp, 0.7615941559557649);
    EXPECT_EQ(global::rampwrad, 0.7615941559557649);
}

TEST_F(Ramps, FluxRampFollowsTheModelClockNotTheStepCount) {
    // After a restart the model time carries on: the flux ramp continues
    // from the restart time while the settled ramps count steps.
    global::NRAMP = 2;
    set_durations({1, 1, 1, 1, 1, 1, 1});
    global::dtdp = 4320.0;
    global::TimeLoc = 86400.0 + 4320.0;
    hyloma::update_ramp_factors(5);
    EXPECT_NEAR(global::rampextflux, std::tanh(2.0 * 1.05), 1e-15);
    EXPECT_EQ(global::ramp, 0.0);
}

}  // namespace
