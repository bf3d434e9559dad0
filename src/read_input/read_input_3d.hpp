// The 3D section of the run control file: the sigma levels, the turbulence
// and transport settings, the 3D output lines and the 3D recording stations
// of a three-dimensional run.
//
// read_input calls read_input_3D right after the solver line, only when the
// model type makes the run three-dimensional (global::C3D); nothing of
// "fort.15" is read after it. A stand-in until the 3D solution is built:
// the call refuses the run.
#pragma once

#include <cstdint>

// STATIM (days) and NT (steps) are the run's start time and number of steps.
// Refuses the run: one ERROR for the 3D solution and for each other request
// the input makes that this version cannot run, then HYLOMA_Terminate.
[[noreturn]] void read_input_3D(double& STATIM, std::int32_t& NT);
