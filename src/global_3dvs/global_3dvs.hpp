// Module global_3dvs: the state of the three-dimensional solution that the
// rest of the model reads. A stand-in until the 3D solution is built: these
// are the values the start-up sets, and the input refuses 3D runs.
#pragma once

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

}  // namespace global_3dvs
