// Module weir: barrier crests and their time-varying heights. A stand-in
// until time-varying weirs are built: it holds whether the run control file carried a tvwControl group, which
// decides whether the weir set-up reads the time-varying weir file.
#pragma once

#include "hyloma/controls.hpp"

namespace weir {

inline bool found_tvw_nml = false;

// Every control value above, for the tests' snapshots (hyloma/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"weir", found_tvw_nml};

}  // namespace weir
