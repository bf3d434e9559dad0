// The vertical eddy viscosity of a 3D run: the profile evtot over the sigma
// levels of one node, refilled for each node the vertical momentum solution
// solves, just before it assembles that node's system.
//
// IEVC chooses the profile: 0 the NFEN values of the control file, 1 the
// constant EVCon, 10 to 43 an algebraic form in the depth H, the depth-mean
// speed Ubar = |U + iV| or the friction velocities
//   u_b = |tau_b|^(1/2) (bottom),  u_s = |tau_s|^(1/2) (surface),
// and 50, 51 the level 2.5 turbulence closure (turbulence_closure.hpp). Two
// shapes recur, from a bottom value E_b to a top value E_t:
//   linear: E(sigma) = E_b + (sigma + 1) (E_t - E_b) / 2,
//   ramp:   E(sigma) = E_b + (sigma + 1) (E_t - E_b) / 0.4 up to sigma = -0.6
//           (the lowest fifth of the depth), E_t above.
// Level 1 always holds E_b. Last, every level is raised to at least EVMin.
//
// The forms that scale with the bottom roughness (20, 21, 22 and the
// closure) take Z0B in place of a roughness length that is not positive,
// reported once in a run by a WARNING.
#pragma once

#include "runtime/controls.hpp"

// evtot of node: H the total depth (m), (U, V) the depth-mean velocity,
// (tsx, tsy) and (tbx, tby) the kinematic surface and bottom stress
// (m^2/s^2), IT the step number and z0 the bottom roughness length (m) of
// the node. For IEVC 50 and 51 also ntvtot and the turbulence state q20 and
// l of the node.
void eddyvis(double H, double U, double V, double tsx, double tsy, double tbx, double tby, int node, int IT,
             double z0);

namespace turbulence_3d {

// The single-precision constants of the algebraic forms, carried in double.
inline constexpr double kappa_single = static_cast<double>(0.41f);
inline constexpr double friction_coefficient_22 = static_cast<double>(0.205f);
inline constexpr double friction_coefficient_23 = static_cast<double>(0.05f);
inline constexpr double speed_coefficient_30 = static_cast<double>(0.025f);

// The two profile shapes over the levels of global_3dvs::sigma, into
// global_3dvs::evtot.
void linear_profile(double bottom, double top);
void ramp_profile(double bottom, double top);

// The bottom roughness length of node at the depth Hm for the vertical
// solution: the nodal z0 attribute when it is loaded, else from the
// Manning's n attribute when that is loaded,
//   z0 = Hm exp(-(1 + 0.41 Hm^(1/6) / (sqrt(g) n))),
// else Z0B. A nodal z0 or a Manning's n that is not positive gives Z0B
// (with the one WARNING of the run).
double bottom_roughness(int node, double Hm);

// z0 itself when it is a positive length, else Z0B with the one WARNING of
// the run naming the node and the value.
double usable_roughness(double z0, int node);

// Set when IEVC 1 has written its constant profile; the first call of a run
// writes it, later calls keep it.
inline bool evcon_profile_written = false;
// Set once a roughness that is not positive has been reported.
inline bool roughness_warned = false;

inline hyloma::ControlGroup controls{"turbulence_3d", evcon_profile_written, roughness_warned};

}  // namespace turbulence_3d
