// The gridded inputs of module wind: the gridded wind and pressure of
// NWS +-12 and the blends of a parametric vortex into that gridded
// background (NWS +-29, +-30).
//
// The background comes from module owiwind, one snapshot per wtiminc,
// interpolated in time like every snapshot input. For the blends the
// vortex is evaluated at the model time into vortexwvnx2, vortexwvny2,
// vortexprn2 on every call and laid over the background node by node with
// the weight b of getBlendFactor: the vortex alone within purevortex RMW of
// the storm's centre, the background alone from purebackground RMW on, and
// between the two radii b falling linearly from 1 to 0:
//
//     tau = b r 0.001293 Cdv |Wv| Wv + (1 - b) tau_background
//     P   = b Pv + (1 - b) P_background,   Pv = bg + r (pv - bg)
//     out = b r Wv + (1 - b) out_background
#pragma once

#include "runtime/arrays.hpp"

namespace wind {

// The weight of the vortex at a node, in [0, 1]; 0 where the distance to
// the storm's centre is not a number.
void getBlendFactor(int node, double& blend);

// Lays the ramped vortex of vortexwvnx2, vortexwvny2, vortexprn2 over the
// background stress, pressure and output wind already formed in the
// arrays: the vortex's drag, directional wind reduction and canopy, no ice;
// the vortex pressure is ramped in place. winddragout ends with the
// vortex's drag coefficient.
void blendVortex(double ramp, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2,
                 hyloma::Array1<double>& PR2, hyloma::Array1<double>& WVNXOUT, hyloma::Array1<double>& WVNYOUT);

// The forcing of the hot-start step for the gridded inputs (NWS +-12 and
// the background of +-29, +-30): the snapshot files read again, NWS 12 by
// replaying the advances of the steps before the restart, -12 with the
// first snapshot at the hot-start time; then the forcing of that step as
// the per-step driver forms it, ramped by ramp.
void griddedHotStart(int nws, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2,
                     hyloma::Array1<double>& PR2, hyloma::Array1<double>& WVNXOUT, hyloma::Array1<double>& WVNYOUT,
                     double time, double ramp);

}  // namespace wind
