// Module weir: barrier crests and their time-varying heights. A stand-in
// until time-varying weirs are built: it holds whether the run control file carried a tvwControl group, which
// decides whether the weir set-up reads the time-varying weir file.
#pragma once

namespace weir {

inline bool found_tvw_nml = false;

}  // namespace weir
