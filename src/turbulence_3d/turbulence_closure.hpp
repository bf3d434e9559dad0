// The level 2.5 turbulence closure of a 3D run (IEVC 50 and 51): one time
// step of the turbulence of one node, called by eddyvis for each node the
// vertical momentum solution solves. It advances q^2 (global_3dvs::q20,
// twice the turbulent kinetic energy) and q^2 l (l = global_3dvs::l, the
// length scale) over the sigma levels and gives the eddy viscosity evtot
// and the diffusivity ntvtot of salinity and temperature.
//
// With z the height above the bed, N^2 = -(g/1000) d(sigma-t)/dz the
// buoyancy frequency, S^2 = |dq/dz|^2 the shear of the complex velocity and
// q = sqrt(q^2):
//
//   d(q^2)/dt   = d/dz(K_q d(q^2)/dz)   + 2 P - 2 D q^2
//   d(q^2 l)/dt = d/dz(K_q d(q^2 l)/dz) + E1 l P - W D q^2 l
//
//   P = K_M S^2 - K_H N^2        production (shear less buoyancy)
//   D = q / (B1 l)               dissipation factor
//   W = 1 + E2 (l / (kappa d_b))^2 + E3 (l / (kappa d_s))^2
//                                wall function, d_b = z + z0 and d_s the
//                                depth below the surface + z0s
//   K_M = S_M q l, K_H = S_H q l, K_q = S_q q l, each at least EVMin
//
// with the stability functions of the buoyancy parameter G_H = -l^2 N^2/q^2
// (Galperin et al. 1988, for A1 = 0.92, A2 = 0.74, B1 = 16.6, B2 = 10.1,
// C1 = 0.08):
//   S_H = 0.49393 / (1 - 34.676 G_H),
//   S_M = (0.39327 - 3.0858 G_H) / ((1 - 6.1272 G_H)(1 - 34.676 G_H)),
// G_H capped above at 0.0233.
//
// Both equations are linear finite elements in sigma, diffusion weighted by
// theta1 and dissipation by theta2 between the new and the old level, the
// production explicit. The bed fixes q^2 = B1^(2/3) |tau_b| and
// q^2 l = kappa z0 q^2; the surface fixes q^2 l = kappa z0s q^2 and has no
// flux of q^2. The new length is kept within physical bounds: at most H and
// 0.53 q / N in stable water, at least 0.1 m, and reduced in water of 1 m or
// less.
//
// The work arrays are allocated on the first call and kept for the run.
#pragma once

#include <algorithm>
#include <cmath>

#include "fem/lanes.hpp"
#include "runtime/arrays.hpp"

// One step of the turbulence of node: H the total depth (m), (tbx, tby) and
// (tsx, tsy) the kinematic bottom and surface stress (m^2/s^2), z0 the
// bottom roughness length (m, positive).
void turb(int node, double H, double tbx, double tby, double tsx, double tsy, double z0);

// The vertical diffusion matrix (NFEN, 3) of a diffusivity profile kq: the
// stiffness of the linear elements between the levels with the element
// mean of kq; column 1 couples a level with the one below, 2 with itself, 3
// with the one above.
void KQnmInt(hyloma::Array2<double>& kqnm, const hyloma::Array1<double>& kq);

namespace turbulence_3d {

using fem::every_lane;
using fem::larger_of;
using fem::smaller_of;

// Constants of the closure.
inline constexpr double kappa = 0.41;
inline constexpr double B1 = 16.6;
inline constexpr double b123 = 6.5073683699319815;  // B1^(2/3)
inline constexpr double E1 = 1.8;
inline constexpr double Sq = 0.2;
inline constexpr double wall_bottom_weight = 1.33;
inline constexpr double wall_surface_weight = 0.25;
inline constexpr double gh_cap = static_cast<double>(0.0233f);
inline constexpr double length_floor = static_cast<double>(0.1f);
inline constexpr double viscosity_cap = 100.0;
inline constexpr double q2_floor = 1.0e-8;
// The value at level 1 that marks a node whose turbulence is not yet
// started.
inline constexpr double not_started = -9999.0;

// The level functions below take one level (R = double) or two or four
// levels side by side (R = fem::Pair or fem::Quad), each lane by the very
// operations of one level.
template <class R>
struct StabilityFunctionsOf {
    R sm;  // S_M, of the momentum
    R sh;  // S_H, of salinity and temperature
};
using StabilityFunctions = StabilityFunctionsOf<double>;

// S_M and S_H of the buoyancy parameter gh (capped at gh_cap).
template <class R>
inline StabilityFunctionsOf<R> stability_functions(R gh) {
    gh = smaller_of(gh, every_lane<R>(gh_cap));
    const R sh_denominator = 1.0 - 34.676 * gh;
    return {(0.39327 - 3.0858 * gh) / ((1.0 - 6.1272 * gh) * sh_denominator), 0.49393 / sh_denominator};
}

// G_H = -l^2 N^2 / q^2 from l^2, N^2 and q^2.
template <class R>
inline R buoyancy_parameter(R l2, R n2, R q2) {
    return -l2 * n2 / q2;
}

// The start of a node: l rising linearly from kappa z0 at the bed to
// kappa z0s at the surface, at level sigma.
template <class R>
inline R starting_length(R s, double z0, double z0s) {
    return kappa * ((1.0 - s) * z0 + (1.0 + s) * z0s) / 2.0;
}

// W at a level sigma of a column of depth H, for the squared length l2.
template <class R>
inline R wall_function(R l2, R s, double H, double z0, double z0s) {
    const R to_bed = kappa * ((s + 1.0) * H / 2.0 + z0);
    const R to_surface = kappa * ((1.0 - s) * H / 2.0 + z0s);
    return 1.0 + wall_bottom_weight * l2 / (to_bed * to_bed) + wall_surface_weight * l2 / (to_surface * to_surface);
}

// P = K_M S^2 - K_H N^2.
template <class R>
inline R production(R km, R s2, R kh, R n2) {
    return km * s2 - kh * n2;
}

// The dissipation factor of a zero length, after writing B1 and the length
// to standard output.
double dissipation_of_zero_length(double q, double l);

// q / (B1 l); a zero length is written with B1 to standard output and then
// taken at the floor of the length scale, so the dissipation stays finite.
// Levels side by side with a zero length among them are taken one by one,
// in order.
template <class R>
inline R dissipation(R q, R l) {
    const R scaled_length = B1 * l;
    if constexpr (fem::lanes<R> == 1) {
        if (scaled_length == 0.0) return dissipation_of_zero_length(q, l);
    } else {
        // The lanes' zero marks gathered without a branch per lane.
        const auto zeros = scaled_length == 0.0;
        long zero = 0;
        for (int j = 0; j < fem::lanes<R>; ++j) zero |= zeros[j];
        if (zero != 0) return fem::from_lanes<R>([&](int j) { return dissipation(q[j], l[j]); });
    }
    return q / scaled_length;
}

// The surface source of IEVC 51: 150 u_s^3.
double surface_source(double us);

// The new length from the raw value l_raw = q^2 l / q^2 of a level. An
// interior level (neither the bed nor the surface) goes back to its start
// value when negative, is at most H and, with buoyancy on and N^2 > 0, at
// most 0.53 sqrt(q2_new / N^2); then every level is at least 0.1 and, in
// water of 1 m or less, becomes l H + (1 - H) H.
template <class R>
inline R bounded_length(R l_raw, bool interior, R start, double H, R q2_new, R n2, bool buoyancy) {
    R l = l_raw;
    if (interior) {
        l = l < 0.0 ? start : l;
        l = l > H ? every_lane<R>(H) : l;
        if (buoyancy) l = n2 > 0.0 ? smaller_of(l, 0.53 * fem::sqrt_lanes(q2_new) / fem::sqrt_lanes(n2)) : l;
    }
    l = larger_of(l, every_lane<R>(length_floor));
    if (H <= 1.0) l = l * H + (1.0 - H) * H;
    return l;
}

// The work arrays of turb, (NFEN) each and kqnm (NFEN, 3).
inline hyloma::Array2<double> kqnm;
inline hyloma::Array1<double> mqa, mqb, mqc, lvq, q2, q2l, q2prev, q2lprev, rmlen, rmlen2, bvfreq2, spgrad2, wall,
    sm, sh, km, kh, kq, prod, diss, tridag_work;

}  // namespace turbulence_3d
