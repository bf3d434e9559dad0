// Salinity and temperature in the second half of a 3D step
// (depth_means.hpp): the open-boundary and river values of the current
// time from the record sets of "fort.36", "fort.37" and "fort.39", and the
// transport of both fields to the new level with the density after it.
//
// A record set is read when the model time has passed the newer set's time
// (strictly), at most one per step; between reads the values of the
// current time are the older set plus the ratio (T - time1) / interval of
// the difference to the newer one. The new salinity is kept within 0 to 40
// and the new temperature within 0 to 100 before they become current; the
// depth mean of sigma-t follows by the trapezoid rule over the levels.
#pragma once

#include "runtime/arrays.hpp"

namespace momentum_3d {

// Rows 1..rows of every level of a newer record set become the older set.
void shift_set(hyloma::Array2<double>& older, const hyloma::Array2<double>& newer, int rows);

// Rows 1..rows of every level at the current time, ratio of the way from the
// older set to the newer one.
void interpolate_sets(hyloma::Array2<double>& now, const hyloma::Array2<double>& older,
                      const hyloma::Array2<double>& newer, int rows, double ratio);

// The boundary and river salinity and temperature at model time T (s),
// reading the next record sets when they are due; for a baroclinic run.
void boundary_scalars_at(double T);

// trans_3d for salinity and/or temperature by IDEN, the limits, the copy
// back, sigma-t and its depth mean dasigt; for a run with transport.
void advance_salinity_and_temperature(double T);

}  // namespace momentum_3d
