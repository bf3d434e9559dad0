// The surface forcing of one time step as the time step forms it, for the
// tests of the met and wave inputs: the new level emptied (no stress, the
// background pressure), the ramps of the step, the met forcing at the
// step's model time and, with a wave input, the wave force; and the new
// level of stress and pressure as the equations read it.
#pragma once

#include <vector>

#include "global/global.hpp"
#include "mesh/mesh.hpp"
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

}  // namespace testing_support
