// The horizontal Gaussian filters of a 3D run. After the vertical momentum
// solution has solved every node, it smooths the new velocity
// global_3dvs::qkp1 once per step with gaussian_filter_complex; the other
// members of the family have no caller in a run.
//
// At node n, with t the longest of its edges, each level k becomes the
// weighted mean over the node and its edge neighbours m (slots j of its
// mesh::neitab row):
//   f(n, k) = sum_j w_j f_m(z_k) / sum_j w_j,  w_j = exp(-d_j^2 / (2 s^2)),
// d_j the distance from n to m, s = o t, and f_m(z_k) the profile of m read
// at the height z_k = (sigma_k + 1) H_n / 2 - DP_n of the level (H = ifnlfa
// eta2 + DP, the new columns), its bottom or surface value beyond its
// column. The width factor o grows with the cell Reynolds number
// Re = U t / nu_bar, U the node's fastest level and nu_bar the mean over
// its levels of global_3dvs::biharmonic_viscosity_modified_leith:
//   o = 0.15 for Re < 1, 0.15 + 0.035 sqrt((Re - 1) / 15) up to Re = 16,
//   0.185 above, and 0.19 whenever U > 1.8 m/s
// (0.15, 0.035, 0.185 in single precision). A zero mean viscosity gives
// Re = 0 when U t is 0 and an infinite Re otherwise, and a node without an
// edge neighbour (t = 0) keeps its profile, so the filter never divides by
// zero. Every node is filtered from the field as it was on entry.
#pragma once

#include <complex>

#include "runtime/arrays.hpp"

namespace momentum_3d {

// The cell Reynolds number U t / nu of a node, without a division by zero.
double cell_reynolds_number(double U, double t, double nu);
// The width factor o of gaussian_filter_complex and gaussian_filter_real
// for a node of cell Reynolds number Re and fastest level U.
double filter_width_factor(double Re, double U);
// The width factor of one level in gaussian_filter_complex_new: the ramp
// ends at Re = 10 and a level faster than 1.8 m/s takes 0.185.
double filter_width_factor_per_level(double Re, double U);

}  // namespace momentum_3d

// Filters the complex node-by-level field in place (nodes 1..NP, levels
// 1..NFEN) with the neighbour table neitab, nneigh and the coordinates X,
// Y. Dry nodes come out at rest. The width of the neighbour table passed
// last by the momentum solution is not used. A weight sum below 1e-6 writes
// "Possible error in Gaussian filter - error code = 1" on standard output
// and ends the run.
void gaussian_filter_complex(const hyloma::Array1<double>& X, const hyloma::Array1<double>& Y,
                             const hyloma::Array2<int>& neitab, const hyloma::Array1<int>& nneigh,
                             hyloma::ColumnArray<std::complex<double>>& field, int NP, int NFEN, int mnei = 0);

// Every node, dry ones too, with one set of weights for each level from
// that level's own speed and viscosity (filter_width_factor_per_level).
void gaussian_filter_complex_new(const hyloma::Array1<double>& X, const hyloma::Array1<double>& Y,
                                 const hyloma::Array2<int>& neitab, const hyloma::Array1<int>& nneigh,
                                 hyloma::ColumnArray<std::complex<double>>& field, int NP, int NFEN, int mnei = 0);

// A real field, every node, the width from the speed of global_3dvs::qkp1.
void gaussian_filter_real(const hyloma::Array1<double>& X, const hyloma::Array1<double>& Y,
                          const hyloma::Array2<int>& neitab, const hyloma::Array1<int>& nneigh,
                          hyloma::ColumnArray<double>& field, int NP, int NFEN, int mnei = 0);

// Every node with the fixed width s = 0.18 t.
void gaussian_filter_complex_bpg(const hyloma::Array1<double>& X, const hyloma::Array1<double>& Y,
                                 const hyloma::Array2<int>& neitab, const hyloma::Array1<int>& nneigh,
                                 hyloma::ColumnArray<std::complex<double>>& field, int NP, int NFEN, int mnei = 0);
