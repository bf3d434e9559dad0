// The 2D passive scalar: one depth-integrated quantity CH1 per node (a
// suspended sediment, its concentration CH1 / H), carried by the
// depth-averaged flow of a 2D run with model type IM 10 or 30, diffused
// with the nodal eddy diffusivity EVC and exchanged with the bed by the
// erosion and deposition that the bottom stress drives.
//
// The cold start calls start_passive_scalar once the initial surface is
// set; the time step calls scalar_trans_2D after the continuity, wetting
// and drying and momentum solutions of the step, which it does not read:
// it steps the scalar with the level-1 velocities and surface.
#pragma once

// The initial scalar: the concentration of the start field "fort.10"
// times the total depth at every node.
void start_passive_scalar();

// One explicit step of the scalar (it and timeloc are not used).
void scalar_trans_2D(int it, double timeloc);
