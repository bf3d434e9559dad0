// The surface forcing of one time step as the time step forms it, for the
// tests of the met, ice and wave inputs: the new level emptied (no stress,
// the background pressure), the ramps of the step, with an ice input the
// ice, the met forcing at the step's model time and, with a wave input, the
// wave force; the new level of stress and pressure as the equations read
// it; and the forcing a hot start rebuilds.
#pragma once

#include <vector>

#include "global/global.hpp"
#include "hstart/hstart.hpp"
#include "mesh/mesh.hpp"
#include "owi_ice/owi_ice.hpp"
#include "timestep/forcing.hpp"
#include "wind/radiation_stress.hpp"
#include "wind/wind.hpp"

namespace testing_support {

inline void surface_forcing_step(int it) {
    using namespace global;
    TimeLoc = STATIM * 86400.0 + it * dtdp;
    for (int i = 1; i <= mesh::NP; ++i) {
        wsx2(i) = 0.0;
        wsy2(i) = 0.0;
        pr2(i) = wind::prbckgrnd_mh2o;
    }
    hyloma::update_ramp_factors(it);
    if (NCICE != 0) owi_ice::iceOfTheStep(TimeLoc);
    wind::getMeteorologicalForcing(NWS, wsx2, wsy2, pr2, wvnxout, wvnyout, TimeLoc);
    if (NRS != 0) wind::addWaveRadiationStress(TimeLoc, rampwrad, wsx2, wsy2);
}

// wsx2, wsy2 and pr2 of nodes 1 to NP, one after the other.
inline std::vector<double> new_surface_forcing() {
    std::vector<double> f;
    for (const auto* a : {&global::wsx2, &global::wsy2, &global::pr2})
        for (int i = 1; i <= mesh::NP; ++i) f.push_back((*a)(i));
    return f;
}

// The restart of the time-dependent forcing of a run whose hot start file
// was written at step iths of steps dt seconds long.
inline void restart_forcing(int iths, double dt) {
    global::iths = iths;
    global::dtdphs = dt;
    hstart::TIMEHS = global::STATIM * 86400.0 + iths * dt;
    hstart::restartForcing();
}

}  // namespace testing_support
