// The first half of a 3D step: the new horizontal velocity
// global_3dvs::qkp1 of every node and level from one complex tridiagonal
// system per node over the sigma levels, then smoothed horizontally.
#pragma once

#include <cstdint>

namespace momentum_3d {

void solve_vertical_momentum(std::int32_t it, double TimeLoc);

}  // namespace momentum_3d
