// Module hyloma_mod: the three run phases and the common fatal exit.
//
// main calls HYLOMA_Init, HYLOMA_Run and HYLOMA_Final once each. HYLOMA_Init
// fixes the order in which every subsystem is brought up; HYLOMA_Run is the
// time-step loop; HYLOMA_Final finishes the harmonic analysis.
// HYLOMA_Terminate, the common fatal exit, is defined with them and declared
// in runtime/stop.hpp, where every module finds it.
#pragma once

#include "runtime/controls.hpp"
#include "runtime/stop.hpp"

#include <optional>

namespace hyloma_mod {

// First and last step of the next HYLOMA_Run call.
inline int itime_bgn = 0;
inline int itime_end = 0;

void HYLOMA_Init();
// Runs all remaining steps, or only the next n of them.
void HYLOMA_Run(std::optional<int> n = std::nullopt);
void HYLOMA_Final();

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"hyloma_mod", itime_bgn, itime_end};

}  // namespace hyloma_mod
