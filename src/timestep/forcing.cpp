// The ramp factors and the tidal potential of one time step, formed by the
// time-step driver before the equations of the step are assembled, the
// latitude factors the start-up sets for the tidal potential, and the
// places of the boundary, barrier and baroclinic forcing that come with the
// hydrodynamic core.
#include "timestep/forcing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "weir/weir_flux.hpp"

namespace hyloma {

namespace {

// A duration below the threshold (or negative) leaves its forcing unramped.
double unless_absent(double factor, double duration) { return duration < ramp_absent_below ? 1.0 : factor; }

void set_all_ramps(double factor) {
    global::ramp = global::rampextflux = global::rampintflux = global::rampelev = factor;
    global::ramptip = global::rampmete = global::rampwrad = factor;
}

}  // namespace

void update_ramp_factors(int it) {
    using namespace global;

    // 1. No ramp, or one ramp for every forcing from the time origin.
    if (NRAMP == 0) {
        set_all_ramps(1.0);
        return;
    }
    if (NRAMP == 1) {
        set_all_ramps(dramp >= ramp_absent_below ? std::tanh(2.0 * TimeLoc / 86400.0 / dramp) : 1.0);
        return;
    }

    // 2. The specified boundary flux always ramps from the time origin.
    const double d = TimeLoc / 86400.0;
    rampextflux = std::tanh(2.0 * d / drampextflux);

    // 3. Every other ramp starts ten steps after the flux settling period.
    // The step difference is formed in 64 bits: fluxsettlingit may be as
    // large as the input allows.
    const std::int64_t settled = std::int64_t{it} - fluxsettlingit - 10;
    if (settled > -1) {
        const double D = 2.0 * static_cast<double>(settled) * dtdp / 86400.0;
        ramp = std::tanh(D / dramp);
        rampintflux = std::tanh(D / drampintflux);
        rampelev = std::tanh(D / drampelev);
        ramptip = std::tanh(D / dramptip);
        rampmete = std::tanh(D / drampmete);
        rampwrad = std::tanh(D / drampwrad);
        // Option 8 starts the meteorological ramp at its own time; before
        // that time the forcing stays off instead of turning negative.
        if (NRAMP == 8) rampmete = std::max(0.0, std::tanh(2.0 * (it * dtdp / 86400.0 - dunrampmete) / drampmete));
    } else {
        ramp = rampintflux = rampelev = ramptip = rampmete = rampwrad = 0.0;
    }

    // 4. An absent duration turns its ramp off, also while the others wait.
    ramp = unless_absent(ramp, dramp);
    rampextflux = unless_absent(rampextflux, drampextflux);
    rampintflux = unless_absent(rampintflux, drampintflux);
    rampelev = unless_absent(rampelev, drampelev);
    ramptip = unless_absent(ramptip, dramptip);
    rampmete = unless_absent(rampmete, drampmete);
    rampwrad = unless_absent(rampwrad, drampwrad);
}

void set_tidal_latitude_factors() {
    for (int i = 1; i <= mesh::NP; ++i) {
        const double phi = mesh::sfea(i);
        const double s = std::sin(phi);
        const double c = std::cos(phi);
        global::l_n(0, i) = 3.0 * s * s - 1.0;
        global::l_n(1, i) = std::sin(2.0 * phi);
        global::l_n(2, i) = c * c;
    }
}

void add_tidal_potential() {
    using namespace global;
    const int np = mesh::NP;
    for (int j = 1; j <= ntif; ++j) {
        // 1. Whole periods come out of the time, so the argument stays small.
        const double ncyc = pert(j) == 0.0 ? 0.0 : std::trunc(TimeH / pert(j));
        const double arg = amigt(j) * (TimeH - ncyc * pert(j)) + facet(j);

        // 2. The species by frequency: long period 0, diurnal 1, semidiurnal
        // and faster 2. A negative frequency takes the species of its
        // magnitude, so the latitude factor is always one of the three.
        const double nearest = std::round(std::fabs(amigt(j)) / 7.0e-5);
        const int s = nearest < 2.0 ? static_cast<int>(nearest) : 2;

        // 3. Equilibrium tide and load tide factors, ramped.
        const double TF = etrf(j) * ramptip * tpk(j) * fft(j);
        const double SF = fft(j) * ramptip;

        // 4. Both contributions at every node.
        for (int i = 1; i <= np; ++i) {
            tip2(i) = (tip2(i) + l_n(s, i) * TF * std::cos(arg + s * mesh::slam(i))) +
                      saltamp(j, i) * SF * std::cos(arg - saltpha(j, i));
        }
    }
}

// The barrier fluxes and crests.
void set_barrier_fluxes() { weir_flux::set_barrier_fluxes(); }

void move_barrier_crests() { weir_flux::move_barrier_crests(); }

}  // namespace hyloma
