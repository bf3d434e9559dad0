// The elemental slope limiter of the continuity equation: keeps the water
// surface from steepening beyond a limit given per node by the nodal
// attribute "elemental_slope_limiter".
//
// After a continuity solve, check_slopes measures the surface slope
// |grad eta2| of every wet element and marks the nodes where one of their
// elements reaches the node's limit G (G >= 0); a negative G is only a
// threshold |G| for a report and never limits. apply_slope_limits then
// replaces the elevation of every marked node by the area-weighted mean of
// the mean elevations of the wet elements around it,
//   eta(n) = sum_e F A_e (eta1 + eta2 + eta3)_e / 3 / totalarea(n),
// with F the element factor and A_e the element area; all sums use the
// elevations as the solve left them, so the node order does not matter.
// The first time a node is limited (or its threshold reached) the run
// reports it at INFO; global::eslonoff marks the limited nodes for the end
// file "ESLNodes.63".
//
// gwce::solvegwce calls the pair through limit_slopes after each
// continuity solve when the attribute is loaded: once per step, or after
// the predictor and again after the corrector. initgwce allocates the work
// array once.
#pragma once

#include "runtime/arrays.hpp"

namespace gwce {

// Area-weighted sums of the element mean elevations around each node.
inline hyloma::Array1<double> elevsum;

// Allocates the work array of the limiter.
void init_slope_limiter();
// Marks the nodes to limit in this pass and writes the reports of step it
// at model time timeloc (seconds).
void check_slopes(int it, double timeloc);
// Replaces the elevation of every marked node among the first n of eta.
void apply_slope_limits(hyloma::Array1<double>& eta, int n);
// Both in turn on the new elevation eta2.
void limit_slopes(int it, double timeloc);

}  // namespace gwce
