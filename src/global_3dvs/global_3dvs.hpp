// Module global_3dvs: the state of the three-dimensional solution that the
// rest of the model reads. A stand-in until the 3D solution is built: these
// are the values the start-up sets, and the input refuses 3D runs.
#pragma once

#include "runtime/controls.hpp"

namespace global_3dvs {

inline double gorho = 0.0;
inline double gorhooamb = 0.0;
inline bool C3D_PTrans = false;
inline int NFEN = 0;
inline double Z0B = 0.0;
inline int nsta3dd = 0;
inline int nsta3dv = 0;
inline int nsta3dt = 0;
inline int nsta3dd_g = 0;
inline int nsta3dv_g = 0;
inline int nsta3dt_g = 0;

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"global_3dvs", gorho, gorhooamb, C3D_PTrans, NFEN, Z0B, nsta3dd, nsta3dv, nsta3dt,
    nsta3dd_g, nsta3dv_g, nsta3dt_g};

}  // namespace global_3dvs
