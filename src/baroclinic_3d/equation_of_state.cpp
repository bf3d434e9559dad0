// The equation of state of a 3D run; see equation_of_state.hpp.
#include "baroclinic_3d/equation_of_state.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "fem/element.hpp"
#include "fem/lanes.hpp"
#include "mesh/mesh.hpp"

namespace baroclinic_3d {

}  // namespace baroclinic_3d

namespace {

// The linear law on reals of one or several lanes, a node's levels in the
// lanes.
template <class R>
[[gnu::always_inline]] inline R linear_density_of(int abs_iden, R S, R T) {
    switch (abs_iden) {
        case 2: return 1028.0 * (1.0 + 7.6e-4 * (S - 35.0));
        case 3: return 1028.0 * (1.0 - 1.7e-4 * (T - 10.0));
        default: return 1028.0 * (1.0 - 1.7e-4 * (T - 10.0) + 7.6e-4 * (S - 35.0));
    }
}

}  // namespace

namespace baroclinic_3d {

double linear_density(int abs_iden, double S, double T) { return linear_density_of(abs_iden, S, T); }

double rational_numerator(double S, double T, double p) {
    const double T2 = T * T;
    return 196637339.0 + 1446045.44 * T - 10769.198 * T2 + 85.2955498 * T2 * T + 579854.265 * S -
           1477.31528 * S * T + 419.489109 * S * S + 2001.22349 * p + 0.0213851025 * p * T2 + 0.968784141 * p * S -
           0.00654785602 * p * p - 2.50468726e-6 * p * p * T2 + 6.28902345e-8 * p * p * T2 * T +
           2.82414763e-9 * p * p * p * T;
}

double rational_denominator(double S, double T, double p) {
    // S to the power 1.5; a negative salinity would give NaN here, which is why the fields are
    // limited before this law runs.
    const double T2 = T * T;
    const double S15 = S * std::sqrt(S);
    return 196668.928 + 1433.02205 * T - 9.09231525 * T2 + 0.0791654429 * T2 * T + 3.98630534e-5 * T2 * T2 +
           417.83172 * S - 1.87581316 * S * T - 3.87902837e-5 * S * T2 * T + 1.00765828 * S15 +
           0.000312912597 * S15 * T2 + p;
}

// Fresh water at 0 degrees and zero pressure gives 196637339 / 196668.928, about 999.839 kg/m3.
double rational_density(double S, double T, double p) {
    return rational_numerator(S, T, p) / rational_denominator(S, T, p);
}

double pure_water_density(double T) {
    return 999.842594 + T * (6.793952e-2 + T * (-9.095290e-3 + T * (1.001685e-4 + T * (-1.120083e-6 + T * 6.536332e-9))));
}

// With S = 0 every salt term vanishes and the pure water density is left.
double one_atmosphere_density(double S, double T) {
    const double S15 = S * std::sqrt(S);
    return pure_water_density(T) + S * (8.24493e-1 + T * (-4.0899e-3 + T * (7.6438e-5 + T * (-8.2467e-7 + T * 5.3875e-9)))) +
           S15 * (-5.72466e-3 + T * (1.0227e-4 + T * -1.6546e-6)) + 4.8314e-4 * S * S;
}

double secant_bulk_modulus(double S, double T, double z) {
    const double S15 = S * std::sqrt(S);
    // The modulus at the datum, then its terms in z and in z squared.
    const double at_datum = 190925.6 + T * (2098.925 + T * (-30.41638 + T * (-0.01852732 + T * -0.0001361629))) +
                            S * (1044.077 + T * (-65.00517 + T * (1.55319 + T * 0.002326469))) +
                            S15 * (-55.87545 + T * (7.390729 + T * -0.1909078));
    // Heights below the datum are negative, so the leading -4.72 makes the modulus grow with
    // depth: at z = -10 in fresh water at 0 degrees it adds about 47.
    const double linear = -4.721788 + T * (-0.1028859 + T * (0.002512549 + T * 5.93991e-6)) +
                          S * (0.1571896 + T * (0.002598241 + T * 7.267926e-5)) - 0.02042967 * S15;
    const double quadratic = 0.0001045941 + T * (-5.782165e-9 + T * 1.296821e-6) +
                             S * (-2.595994e-6 + T * (-1.248266e-8 + T * -3.508914e-8));
    return at_datum + z * linear + z * z * quadratic;
}

// A negative z brings the divisor below one and so raises the density: fresh water at 0 degrees
// goes from 999.843 at the datum to about 999.895 at z = -10.
double compressed_density(double S, double T, double z) {
    return one_atmosphere_density(S, T) / (1.0 + z / secant_bulk_modulus(S, T, z));
}

}  // namespace baroclinic_3d

namespace {

using namespace baroclinic_3d;

// The height of level k of node i above the still-water datum.
double level_height(int i, int k) {
    const double H = fem::total_depth(global::eta2(i), mesh::DP(i));
    // Sigma runs from -1 at the bed to 1 at the surface. With H = 10.5 and DP = 10, the bed lies
    // at -10, sigma 0 at -4.75 and the surface at 0.5.
    return (global_3dvs::sigma(k) + 1.0) * H / 2.0 - mesh::DP(i);
}

// Laws 2 and 3 read only water inside their range: the model's own
// temperature and salinity are limited, so the next transport starts from
// the same values.
void limit_salinity_and_temperature() {
    using global_3dvs::sal;
    using global_3dvs::temp;
    for (int i = 1; i <= mesh::NP; ++i)
        for (int k = 1; k <= global_3dvs::NFEN; ++k) {
            temp(i, k) = std::min(std::max(temp(i, k), 0.0), temperature_limit);
            sal(i, k) = std::min(std::max(sal(i, k), 0.0), salinity_limit);
        }
}

// The levels of a node side by side, several at a time, the law chosen once.
template <int abs_iden>
void linear_law_of() {
    using namespace global_3dvs;
    for (int i = 1; i <= mesh::NP; ++i) {
        const double* S = &sal(i, 1);
        const double* T = &temp(i, 1);
        double* out = &sigt(i, 1);
        fem::over_lanes(NFEN, [&]<class R>(int k) {
            const auto load = [](const double* p) { return fem::load_lanes<R>(p); };
            fem::store_lanes<R>(out + k, linear_density_of<R>(abs_iden, load(S + k), load(T + k)) - 1000.0);
        });
    }
}
void linear_law(int abs_iden) {
    switch (abs_iden) {
        case 2: linear_law_of<2>(); break;
        case 3: linear_law_of<3>(); break;
        default: linear_law_of<4>(); break;
    }
}

// Each column from the surface down, the pressure of a level built with the
// density of the level above.
void rational_law() {
    using namespace global_3dvs;
    for (int i = 1; i <= mesh::NP; ++i) {
        // Pressure is counted from the surface, without the atmosphere's share.
        double p = 0.0;
        double rho = rational_density(sal(i, NFEN), temp(i, NFEN), p);
        sigt(i, NFEN) = rho - 1000.0;
        double z_above = level_height(i, NFEN);
        for (int k = NFEN - 1; k >= 1; --k) {
            const double z = level_height(i, k);
            // Density depends on pressure and pressure on density; taking rho from the level above
            // avoids an iteration, but ties the loop to its downward order. The factor 1.0e-4
            // turns pascals into decibars, so 1 m of water adds about 1.
            p = p + (z_above - z) * rho * global::g * 1.0e-4;
            rho = rational_density(sal(i, k), temp(i, k), p);
            sigt(i, k) = rho - 1000.0;
            z_above = z;
        }
    }
}

void compressed_law() {
    using namespace global_3dvs;
    for (int i = 1; i <= mesh::NP; ++i) {
        // The surface level takes no compression, whatever its elevation; the levels below depend
        // only on their own height, not on each other.
        sigt(i, NFEN) = one_atmosphere_density(sal(i, NFEN), temp(i, NFEN)) - 1000.0;
        for (int k = NFEN - 1; k >= 1; --k)
            sigt(i, k) = compressed_density(sal(i, k), temp(i, k), level_height(i, k)) - 1000.0;
    }
}

}  // namespace

void calc_sigmat_3D() {
    global::ScopedSource source("calc_sigmat_3D");
    // The sign of IDEN plays no part in the choice of law.
    const int abs_iden = std::abs(global::IDEN);
    switch (global_3dvs::Eqnstate) {
        case 1:
            if (abs_iden >= 2 && abs_iden <= 4) linear_law(abs_iden);
            break;
        case 2:
            // This law needs both salinity and temperature, so for other values of IDEN sigt keeps
            // what it held.
            if (abs_iden != 4) break;
            limit_salinity_and_temperature();
            rational_law();
            break;
        case 3:
            if (abs_iden != 4) break;
            limit_salinity_and_temperature();
            compressed_law();
            break;
        default: break;
    }
}
