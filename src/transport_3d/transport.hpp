// Salinity and temperature of a 3D baroclinic run carried forward by one
// time step: trans_3d takes the field C of the old level (global_3dvs::sal
// or global_3dvs::temp), its lateral and vertical diffusion coefficients,
// and writes the new level into Cnew (global_3dvs::salkp1 or tempkp1);
// kind is 2 for salinity and 3 for temperature. The caller clips the new
// field, copies it back and recomputes the density.
#pragma once

#include "runtime/arrays.hpp"

void trans_3d(const hyloma::Array2<double>& C, double lateral, double vertical, hyloma::Array2<double>& Cnew, int kind,
              double TimeLoc);
