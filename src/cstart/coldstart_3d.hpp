// The start of the 3D state of a three-dimensional run.
//
// coldstart_3D gives the 3D state its first values when a 3D run starts
// from rest: the 2D cold start calls it as its last step, after the 2D
// state, the initial surface and the 2D output files are set up. vsstup
// derives what follows from the 3D state and the sigma grid (the density,
// its depth mean and the vertical weights); the 3D cold start ends with it
// and so does the 3D hot start.
#pragma once

#include <cstdint>

// In a baroclinic run, the initial density field of "fort.11" and the first
// record sets of the forcing files the run uses ("fort.35" to "fort.38");
// in any 3D run with a river boundary the first line of "fort.39" (and its
// first two sets with IDEN 2 to 4); the velocities at rest and the
// turbulence fields marked as not yet started (-9999); the six 3D output
// files set up; then vsstup.
void coldstart_3D();

// sigma-t from salinity and temperature by the equation of state when IDEN
// is not 0; the depth mean of sigma-t per node (dasigt) by the trapezoid
// rule over the sigma levels in a baroclinic run, 0 otherwise; the
// vertical mass matrix and the lumped weights.
void vsstup();

// The values per point and level of the density series ("fort.41",
// "fort.44"): 1 for |IDEN| 0 or 1, 2 for 2 or 3, 3 for 4.
std::int32_t density_values_per_level();
