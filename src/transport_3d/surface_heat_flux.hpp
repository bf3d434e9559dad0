// The surface heat flux of the temperature transport, from the record sets
// of "fort.38": the older set q_heat1 at ttbctime1 and the newer q_heat2 at
// ttbctime2 = ttbctime1 + ttbctimeinc, interpolated to the time of the step,
//   hflux = q_heat1 + (t - ttbctime1) / ttbctimeinc (q_heat2 - q_heat1),
// in W/m^2, positive out of the water. The surface row of a wet node
// receives
//   F = -(hflux / rho_cp) alpha / h2 - (qsurf / rho_cp) beta / h1,
// rho_cp = 4e6 J/(m^3 K), alpha = dt ALP4 and beta = dt (1 - ALP4) the
// time weights, h1 and h2 the old and new half depths; qsurf is the flux of
// the previous temperature step, qsurfkp1 that of this one.
#pragma once

namespace transport_3d {

// Heat capacity of a cubic metre of sea water used by the flux (J/(m^3 K)).
inline constexpr double water_heat_capacity = 4000000.0;

// The time step of the flux at time t, for BCFLAG_TEMP 1 to 3 (nothing
// otherwise): past ttbctime2 (strictly) the record sets move on by one
// interval and the next set of "fort.38" is read; then qsurf takes the
// flux of the last call and hflux that of time t at every node.
void advance_surface_heat_flux(double t);

// F of the surface row of wet node i with half depths h1 (old) and h2
// (new); records hflux(i) as qsurfkp1(i). 0 for salinity and without a
// heat flux.
double surface_heat_flux(int i, int kind, double h1, double h2);

}  // namespace transport_3d
