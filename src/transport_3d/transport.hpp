// Salinity and temperature of a 3D baroclinic run carried forward by one
// time step: trans_3d takes the field C of the old level (global_3dvs::sal
// or global_3dvs::temp), its lateral and vertical diffusion coefficients,
// and writes the new level into Cnew (global_3dvs::salkp1 or tempkp1);
// kind is 2 for salinity and 3 for temperature. The vertical solution calls
// it once per field and step when the transport is on; the caller clips the
// new field, copies it back and recomputes the density.
//
// Node i is a column of N levels (level 1 the bottom) solved as one
// tridiagonal system with the consistent vertical mass matrix M = inm and
// the closed-ended diffusion matrix D of the diffusivity K (the turbulent
// profile dv with IEVC 50 or 51, else the vertical coefficient), with the
// half depths h1 = max(h0, H_old) / 2, h2 = H_new / 2 (h0 / 2 where the new
// depth is gone) and the time weights alpha = dt ALP4, beta = dt (1 - ALP4):
//
//   (M + alpha D / h2^2) C_new = M (C - dt T) - dt V - beta D C / h1^2
//                                + 3 dt B / S_i + F e_N,
//
//   T_k = A_k + M_k          horizontal terms at level k (explicit):
//   A_k = ifnlct sponge_i sum_e (Ubar sum cx C + Vbar sum cy C) / S_i
//                            advection along the sigma level
//                            (horizontal_advection),
//   M_k = nu_k Lap(L)        biharmonic mixing, L = Lap(C) at equal height,
//                            nu the modified Leith viscosity of the step
//                            (biharmonic_mixing),
//   V_k = ifnlct sponge_i (M_k,k-1 (2 w_k + w_k-1) g_k-1
//                          + M_k,k+1 (2 w_k + w_k+1) g_k) / h1
//                            vertical advection by the sigma-relative
//                            velocity w (vertical_advection),
//   B                        inflow at the elevation and river boundary
//                            faces (boundary_faces.hpp),
//   F                        the surface heat flux of the temperature
//                            (surface_heat_flux.hpp).
//
// Lap is the patch Laplacian of fem/patch.hpp over the wet elements around
// the node (patch sum S_i); where no element takes part, A, M and B are 0.
// A node without a wet element around it is dry and gets 0 at every level.
#pragma once

#include "runtime/arrays.hpp"

// lateral is accepted and not used: the only horizontal mixing is the
// biharmonic term.
void trans_3d(const hyloma::ColumnArray<double>& C, double lateral, double vertical, hyloma::ColumnArray<double>& Cnew, int kind,
              double TimeLoc);
