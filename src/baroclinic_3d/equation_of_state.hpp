// The equation of state of a 3D run: the density anomaly sigma-t = rho - 1000
// (kg/m^3) of every node and level from its salinity and temperature, by the
// law that Eqnstate of the 3D section names.
//
// The 3D set-up calls calc_sigmat_3D after a cold or hot start when IDEN is
// not 0, and the vertical solution once per step after the transport of
// salinity and temperature when IDEN is greater than 1; the baroclinic
// pressure gradient, the buoyancy frequency of the turbulence closure and
// the depth-mean sigma-t read what it writes.
//
// The three laws, with S the salinity, T the temperature (degrees C) and z
// the height of the level above the still-water datum (m, negative below):
//   1 linear about 1028 kg/m^3 at S 35, T 10:
//       rho = 1028 (1 - 1.7e-4 (T - 10) + 7.6e-4 (S - 35)),
//     with only the salinity term when |IDEN| = 2 and only the temperature
//     term when |IDEN| = 3; no range limit, no pressure.
//   2 rational: rho = P1(S, T, p) / P2(S, T, p), p the hydrostatic pressure
//     in decibars, summed from the surface down with the density of the
//     level above.
//   3 one-atmosphere density and secant bulk modulus:
//       rho = rho0(S, T) / (1 + z / K(S, T, z)),
//     rho0 the one-atmosphere density of sea water, K a polynomial in the
//     height itself; the surface level takes rho0.
// Laws 2 and 3 apply with |IDEN| = 4 only, and first limit the model's own
// temperature to [0, 40] and salinity to [0, 42]; every other combination
// of Eqnstate and IDEN leaves sigma-t as it was.
#pragma once

namespace baroclinic_3d {

// Law 1: the density of the linear law for |IDEN| = 2 (salinity), 3
// (temperature) or 4 (both).
double linear_density(int abs_iden, double S, double T);

// Law 2: the numerator P1 and denominator P2 of the rational form, and
// their quotient, with p in decibars.
double rational_numerator(double S, double T, double p);
double rational_denominator(double S, double T, double p);
double rational_density(double S, double T, double p);

// Law 3: the density of pure water (standard mean ocean water) and of sea
// water at one atmosphere, the secant bulk modulus at height z, and the
// density at height z.
double pure_water_density(double T);
double one_atmosphere_density(double S, double T);
double secant_bulk_modulus(double S, double T, double z);
double compressed_density(double S, double T, double z);

// The limits that laws 2 and 3 put on the state they read.
inline constexpr double temperature_limit = 40.0;
inline constexpr double salinity_limit = 42.0;

}  // namespace baroclinic_3d

// global_3dvs::sigt at every node and level from global_3dvs::sal and
// global_3dvs::temp by global_3dvs::Eqnstate and |global::IDEN|, with the
// range limits of laws 2 and 3 written back into sal and temp.
void calc_sigmat_3D();
