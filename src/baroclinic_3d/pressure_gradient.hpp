// The baroclinic pressure gradient of a 3D run: the buoyancy integral of
// sigma-t from the surface down, its horizontal gradient at equal height and
// the depth mean of that gradient. The time step calls bpg3D once per step
// in a baroclinic 3D run, before the continuity solve; the vertical
// momentum solution reads global_3dvs::bpg, the depth-averaged equations
// global::vidbcpdxoh and global::vidbcpdyoh.
//
// With H = ifnlfa eta2 + DP the total depth and sigma-t the density anomaly
// of the equation of state:
//   bcp(n, k) = (g / 2000) H  integral from sigma_k to 1 of sigt d sigma,
//     the buoyancy pressure g / 1000 integral of sigt dz above level k,
//     by Simpson's rule on each interval, its midpoint value from the
//     quadratic through three levels;
//   bpg(n, k) = grad bcp at the height z = (sigma_k + 1) H_n / 2 - DP_n of
//     the level, each neighbour's bcp taken at that height by the cubic
//     through four of its levels, then the patch gradient over the wet
//     elements whose corners all reach that height (fem/patch.hpp);
//   vidbcpdxoh + i vidbcpdyoh = 1/2 integral from -1 to 1 of bpg d sigma,
//     by the same Simpson rule.
// IDEN = 0 (no density) only zeroes the depth means.
//
// A grid of two levels integrates by the trapezoidal rule, and a grid of
// two or three levels interpolates through all its levels.
#pragma once

namespace baroclinic_3d {

// The mark of a height outside a node's water column.
inline constexpr double outside_column = -999.0;

// bcp of node m at sigma s, the search for the bracketing levels starting
// at level start; outside_column when s lies 1e-4 or more beyond either end.
double buoyancy_at_sigma(int m, double s, int start);

}  // namespace baroclinic_3d

// global_3dvs::bcp, global_3dvs::bpg, global::vidbcpdxoh and
// global::vidbcpdyoh of the step; the step number it is not used.
void bpg3D(int it);

// value = bcp of node at sigma, the search starting at level k, or -999
// outside the node's water column.
void zsurfbuoy_p3(double sigma, double& value, int node, int k);
