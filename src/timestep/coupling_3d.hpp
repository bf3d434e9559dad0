// What the time-step driver of a run with vertical levels does itself
// between the 2D equations and the vertical solution: the
// level-of-no-motion boundary values of a baroclinic run, read from
// "fort.35" as their record sets fall due, and the surface term that the
// vertical solution reads in global_3dvs::btp.
//
// timestep calls update_level_of_no_motion before the tidal potential and
// set_surface_term after the momentum equations, just before vssol.
#pragma once

namespace hyloma {

// lnm_bc at the model time global::TimeLoc, between the two record sets
// lnm_bc1 (at rbctime1) and lnm_bc2 (at rbctime2); once TimeLoc has passed
// rbctime2 the newer set becomes the older and the next set of unit 35 is
// read. Only a 3D baroclinic run with elevation boundaries, RES_BC_FLAG > 0
// and BCFLAG_LNM = 1 has these records; any other run returns at once.
void update_level_of_no_motion();

// btp = g/2 (eta2 + eta1 + P - T) at every node: P = pr1 + pr2 with
// meteorological forcing, T = tip1 + tip2 with the tidal potential, so
// that the gradient of btp is the mean surface, pressure and tide forcing
// of the step.
void set_surface_term();

}  // namespace hyloma
