// Module hyloma_mod: the three run phases and the common fatal exit.
//
// main calls HYLOMA_Init, HYLOMA_Run and HYLOMA_Final once each. HYLOMA_Init
// fixes the order in which every subsystem is brought up; HYLOMA_Run is the
// time-step loop; HYLOMA_Final finishes the harmonic analysis.
// HYLOMA_Terminate is the one routine through which the program's own checks
// end a run after they have reported the error.
#pragma once

#include "hyloma/controls.hpp"

#include <optional>

namespace hyloma_mod {

// First and last step of the next HYLOMA_Run call.
inline int itime_bgn = 0;
inline int itime_end = 0;

void HYLOMA_Init();
// Runs all remaining steps, or only the next n of them.
void HYLOMA_Run(std::optional<int> n = std::nullopt);
void HYLOMA_Final();
// status: the exit status, 1 for the program's own checks, 2 for an input
// file that cannot be opened.
[[noreturn]] void HYLOMA_Terminate(int status = 1);

// Every control value above, for the tests' snapshots (hyloma/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"hyloma_mod", itime_bgn, itime_end};

}  // namespace hyloma_mod
