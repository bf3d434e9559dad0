// The second half of a 3D step, from the solved and smoothed velocity
// global_3dvs::qkp1: the depth means, fluxes, bottom stress and dispersion
// terms written into the 2D arrays, the vertical velocity from continuity,
// the boundary and river salinity and temperature of the current time, the
// transport of salinity and temperature with the new density, the level
// shift and the 3D output of the step.
#pragma once

#include <cstdint>

namespace momentum_3d {

void finish_vertical_solution(std::int32_t it, double TimeLoc);

}  // namespace momentum_3d
