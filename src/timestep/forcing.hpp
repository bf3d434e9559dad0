// The forcing that the time-step driver forms itself at every step: the
// seven ramp factors that spin each kind of forcing up from rest, and the
// tidal potential of the new time level with its latitude factors.
//
// HYLOMA_Init sets the latitude factors once in a run with tidal potential
// forcing. timestep calls update_ramp_factors once the clocks of the step
// (global::TimeLoc, global::fluxsettlingit) are set and before any forcing
// is evaluated, and add_tidal_potential in a run with tidal potential
// forcing, after the level shift has moved the old potential into tip1 and
// cleared tip2.
#pragma once

namespace hyloma {

// Ramp durations below this many days count as absent, so their factor is 1
// (the single-precision 1.0e-6).
inline constexpr double ramp_absent_below = static_cast<double>(1.0e-6f);

// Sets global::ramp, rampextflux, rampintflux, rampelev, ramptip, rampmete
// and rampwrad for step it at the model time global::TimeLoc, by the ramp
// option NRAMP and the durations of the run control file.
void update_ramp_factors(int it);

// The latitude factors global::l_n(s, i) of the tidal potential for the
// species s = 0, 1, 2 at every node, from its latitude mesh::sfea:
// 3 sin^2 - 1, sin 2 phi and cos^2. Start-up runs this once.
void set_tidal_latitude_factors();

// The depth-integrated baroclinic pressure gradient of a 2D baroclinic run,
// divided by the total depth, added into vidbcpdxoh and vidbcpdyoh (which
// the step has cleared) from the density anomaly dasigt; mesh::totalarea is
// cleared and totalled anew from this step's wet state.
void set_baroclinic_gradient_2d();

// The barrier and culvert fluxes of the step into qn2 (module weir_flux),
// and the move of the barrier crests to their new level at the end of it.
void set_barrier_fluxes();
void move_barrier_crests();

// Adds the equilibrium tide of each constituent, reduced by its earth tide
// factor, and the self-attraction and load tide into global::tip2 at every
// node, for the harmonic time global::TimeH and the factor global::ramptip.
void add_tidal_potential();

}  // namespace hyloma
