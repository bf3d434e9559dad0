// Module gwce: the generalized wave continuity equation. This version holds
// the settings the run control file gives it, the start-up call, and the
// per-step solve of the time-step driver, which changes nothing yet.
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
// Iterations of the last solve, for the step report.
inline int numitr = 0;
// The aperiodic elevation boundary file: its record interval and the model
// times of the two records held in esbin1 and esbin2 (seconds).
inline double etiminc = 0.0;
inline double etime1 = 0.0;
inline double etime2 = 0.0;

void initgwce();
// One step of the continuity equation: the new surface elevation eta2 at
// step it, model time timeloc and harmonic time timeh (seconds).
void solvegwce(int it, double timeloc, double timeh);

}  // namespace gwce
