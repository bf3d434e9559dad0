// Module weir: the working crest heights of the barriers. Every flow
// boundary entry has an internal and an external crest at two levels, the
// previous step (1) and the current step (2); the barrier fluxes read the
// current level, and the end of each step copies it into the previous one.
// The crests start at the heights of the mesh file and stay there unless a
// time-varying weir changes them.
#pragma once

#include <cstdint>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"

namespace weir {

// Internal-barrier crests of each entry, m: previous and current step.
inline hyloma::Array1<double> barinht1;
inline hyloma::Array1<double> barinht2;
// External-barrier crests of each entry, m: previous and current step.
inline hyloma::Array1<double> barlanht1;
inline hyloma::Array1<double> barlanht2;

// Whether a time-varying weir sits on an internal / an external barrier.
inline std::int32_t int_tvw = 0;
inline std::int32_t ext_tvw = 0;

// Whether the run control file carried a tvwControl group, which decides
// whether the weir set-up reads the time-varying weir file.
inline bool found_tvw_nml = false;

// Creates the four crest arrays, one element per flow boundary entry, and
// fills both levels with the crests of the mesh file (every entry is
// copied, barrier or not).
void ALLOCATE_WEIRS();

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"weir", int_tvw, ext_tvw, found_tvw_nml};

}  // namespace weir
