// Module wetdry: wetting and drying of nodes and elements. This version holds
// the switch that the run control file's wetDryControl group sets, the
// wetting velocity of its H0 line, and the per-step call of the time-step
// driver, which changes nothing yet.
#pragma once

namespace wetdry {

// Whether the element wet/dry flags take part in wetting and drying.
inline bool noffactive = true;
// Smallest steady velocity towards a dry node that wets it, m/s.
inline double velmin = 0.0;

// Wetting and drying of nodes and elements after the continuity solve of
// step it.
void computewettinganddrying(int it);

}  // namespace wetdry
