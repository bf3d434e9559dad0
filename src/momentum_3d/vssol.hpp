// One step of the vertical solution of a 3D run. The time step calls vssol
// after the continuity solution, wetting and drying, with the surface term
// g/2 (eta1 + eta2) [+ pr1 + pr2] [- tip1 - tip2] in global_3dvs::btp: it
// solves the new velocity of every node and level, hands the depth means,
// fluxes, bottom stress and dispersion terms back to the 2D equations,
// computes the vertical velocity, carries salinity and temperature, makes
// the new level current and writes the 3D output of the step.
#pragma once

#include <cstdint>

void vssol(std::int32_t it, double TimeLoc);
