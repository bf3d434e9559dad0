// The sigma levels of the generated vertical grids, and the two sets of
// vertical finite-element weights formed from any grid.
//
// A grid is n >= 2 levels from sigma -1 at the bottom (index 0) to 1 at
// the surface (index n - 1), strictly increasing; each generator fills the
// levels of one grid code from the mean depth D of the mesh and its shape
// parameters, and hands back the reason when the parameters give no such
// grid (the text names the value). The keyboard prompts of the grid codes
// that ask for their parameters are in fegrids.hpp.
//
// With zeta = (sigma + 1) D / 2 the height above the bottom:
//   1 uniform:        equal steps of 2 / (n - 1); an odd n puts 0 exactly
//                     at the middle level.
//   2 logarithmic:    sigma(k) = -1 + (2 z0b / D) (((D + z0b) / z0b)^((k-1)/(n-1)) - 1),
//                     fine towards the bottom.
//   3 log-linear:     equal steps in s(zeta) = ln(1 + zeta / So) + zeta / S*.
//   4 double log:     logarithmic from the bottom (z0b) and from the
//                     surface (z0s) to the middle; an odd n puts 0 at the
//                     middle level.
//   5 P-grid:         sigma(k) = 2 ((k-1)/(n-1))^(1/P) - 1.
//   6 sine:           sigma(k) = (2/D)(f D - A sin(6.28318 f)) - 1 with
//                     f = (k-1)/(n-1) in single precision; the top level is
//                     1 + 1.0614e-5 A / D rather than 1.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "runtime/arrays.hpp"

namespace vertical {

// Why a grid cannot be formed; nothing when it was.
using GridRefusal = std::optional<std::string>;

GridRefusal uniform_levels(std::span<double> sigma);
GridRefusal log_levels(std::span<double> sigma, double depth, double z0b);
// The level of each interior target of s is found by the fixed-point
// iteration zeta = S* (v - ln(1 + zeta / So)) from the uniform level (at
// most 1000 passes, to a change below 1e-8 in sigma); where it fails (a
// logarithm of a value that is not positive, no convergence, or a level
// outside the column above the one below) the level is found by bisection
// of s(zeta) = v between the level below and the surface. A target that s
// does not reach there refuses the grid.
GridRefusal log_linear_levels(std::span<double> sigma, double depth, double so, double s_star);
GridRefusal double_log_levels(std::span<double> sigma, double depth, double z0b, double z0s);
GridRefusal p_levels(std::span<double> sigma, double p);
// Refused when the levels do not increase (|A| too large for D).
GridRefusal sine_levels(std::span<double> sigma, double depth, double a);

// The lumped weights: half the distance between the two neighbours of each
// level (half the one interval at the ends); they sum to 2, so the depth
// mean of a profile f is sum(lvn f) / 2.
void lumped_weights(std::span<const double> sigma, std::span<double> lvn);

// The consistent mass matrix of the linear elements between the levels,
// (n, 3): with h(k) = sigma(k + 1) - sigma(k), row k holds h(k-1)/6,
// (h(k-1) + h(k))/3 and h(k)/6, the missing h at the ends taken as 0.
void mass_matrix(std::span<const double> sigma, hyloma::Array2<double>& inm);

}  // namespace vertical
