// The second half of a 3D step, from the solved and smoothed velocity
// global_3dvs::qkp1: the depth means, fluxes, bottom stress and dispersion
// terms written into the 2D arrays, the vertical velocity from continuity,
// the boundary and river salinity and temperature of the current time, the
// transport of salinity and temperature with the new density, the level
// shift and the 3D output of the step.
//
// At node i, with the lumped level weights lvn (they sum to 2), the new
// depth Hr2 = ifnlfa eta2 + DP (not bounded) and H2 = max(h0, Hr2):
//   U + i V   = 1/2 sum_k lvn_k qkp1(i, k)                (depth_mean_velocity)
//   Qx + i Qy = (U + i V) Hr2                             (dafluxx, dafluxy)
//   tau_b     = ev(i, 1) (q_2 - q_1) / (sigma_2 - sigma_1) / (H2 / 2)   ISlip 0
//             = tk(i) q_1                                 ISlip 1 to 3  (bottom_stress)
//   duu, duv, dvv = the depth integrals of (u - U)^2, (u - U)(v - V),
//             (v - V)^2 of the piecewise-linear profile   (vsdisp, when
//             ifnlct is 1 after the node's advection switch)
// The no-slip stress is the viscous flux at the bed in metres: the sigma
// derivative becomes a height derivative through 1 / (H2 / 2), so the GWCE
// of the next step reads the same kinematic stress as with slip.
#pragma once

#include <complex>
#include <cstdint>

#include "runtime/arrays.hpp"

namespace momentum_3d {

void finish_vertical_solution(std::int32_t it, double TimeLoc);

// The depth-mean velocity U + i V of the new profile of node i.
std::complex<double> depth_mean_velocity(int i);

// The kinematic bottom stress of the new profile of node i (m^2/s^2), by
// global_3dvs::ISlip; H2 is the node's bounded new depth.
std::complex<double> bottom_stress(int i, double H2);

// The half-depth a division by the new depth uses: H2 / 2, or h0 / 2 when
// that is not positive.
double division_half_depth(double H2);

// Every level of nodes 1..np of from into to (nfen levels): in one piece
// where both hold their nodes' columns one after the other.
void copy_columns(hyloma::ColumnArray<double>& to, const hyloma::ColumnArray<double>& from, int np, int nfen);
void copy_columns(hyloma::ColumnArray<std::complex<double>>& to,
                  const hyloma::ColumnArray<std::complex<double>>& from, int np, int nfen);

}  // namespace momentum_3d

// The momentum dispersion terms of node `node` at step it: the depth
// integrals over the total depth H of the departures of the new profile
// qkp1(node, .) from its depth mean U, V. A profile at rest gives zeros; a
// negative partial integral (only on a sigma grid that does not rise) is
// reported on the screen and in "fort.1" and taken as 0.
void vsdisp(std::int32_t it, int node, double H, double U, double V, double& duu, double& duv, double& dvv);
