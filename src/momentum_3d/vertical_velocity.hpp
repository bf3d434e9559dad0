// The vertical velocity of the new 3D level from continuity, for the second
// half of the 3D step (depth_means.hpp) after the depth means.
//
// At node i over its wet patch (fem/patch.hpp: the gradients of DP and of
// zeta2 = ifnlfa eta2, and div_k = du/dx + dv/dy of the new velocity at
// level k along the sigma surface), with H2 = max(h0, ifnlfa eta2 + DP),
// dH = dDP + dzeta2 and sm = (sigma_{k-1} + sigma_k) / 2:
//   w_1 = -(u_1 dDP/dx + v_1 dDP/dy)                  (bed_velocity)
//   w_k = w_{k-1} - (div_{k-1} + div_k) (sigma_k - sigma_{k-1}) 0.5 (H2 / 2)
//         + (u_k - u_{k-1}) (dzeta2/dx + (sm - 1) / 2 dH/dx)
//         + (v_k - v_{k-1}) (dzeta2/dy + (sm - 1) / 2 dH/dy)   (layer_divergence, sloping_shear)
//   R   = dzeta2/dx u_N + dzeta2/dy v_N + (eta2 - eta1) / dt - w_N
//   w_k += (sigma_k + 1) / 2 R                          (surface_residual)
// The bed value keeps the kinematic bottom condition and the correction,
// growing linearly up the column, makes the surface value meet the
// kinematic surface condition. A node all of whose elements are dry is at
// rest.
#pragma once

namespace momentum_3d {

// global_3dvs::wzkp1 of every node and level from global_3dvs::qkp1 and the
// new surface global::eta2.
void vertical_velocity_from_continuity();

}  // namespace momentum_3d
