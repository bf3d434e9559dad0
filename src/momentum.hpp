// Module momentum: the explicit momentum equations. This version holds the
// start-up call and the per-step call of the time-step driver, which
// changes nothing yet.
#pragma once

namespace momentum {

void initmomentumeq();
// One step of the momentum equations: the new velocities uu2, vv2 and
// fluxes qx2, qy2.
void solvemomentumeq();

}  // namespace momentum
