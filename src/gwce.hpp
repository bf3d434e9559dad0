// Module gwce: the generalized wave continuity equation. This version holds
// the settings the run control file gives it and the start-up call.
#pragma once

namespace gwce {

// Time weights of the new, current and old levels.
inline double a00 = 0.0;
inline double b00 = 0.0;
inline double c00 = 0.0;
// Iterative solver settings: report level, convergence criterion, limit.
inline int ISLDIA = 0;
inline double convcr = 0.0;
inline int itmax = 0;
inline bool invertedbarometeronelevationboundary = false;

void initgwce();

}  // namespace gwce
