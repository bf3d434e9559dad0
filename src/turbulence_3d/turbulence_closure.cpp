// The level 2.5 turbulence closure of one node; see turbulence_closure.hpp.
#include "turbulence_3d/turbulence_closure.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <span>
#include <utility>

#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "vertical/tridiagonal.hpp"

namespace turbulence_3d {

namespace {

using global_3dvs::NFEN;
using global_3dvs::sigma;

void allocate_work_arrays() {
    using hyloma::allocate;
    const int n = NFEN;
    allocate(kqnm, "kqnm", n, 3, 0.0);
    const std::pair<hyloma::Array1<double>*, const char*> vectors[] = {{&mqa, "mqa"}, {&mqb, "mqb"}, {&mqc, "mqc"},
        {&lvq, "lvq"}, {&q2, "q2"}, {&q2l, "q2l"}, {&q2prev, "q2prev"}, {&q2lprev, "q2lprev"}, {&rmlen, "rmlen"},
        {&rmlen2, "rmlen2"}, {&bvfreq2, "bvfreq2"}, {&spgrad2, "spgrad2"}, {&wall, "wall"}, {&sm, "sm"}, {&sh, "sh"},
        {&km, "km"}, {&kh, "kh"}, {&kq, "kq"}, {&prod, "prod"}, {&diss, "diss"}, {&tridag_work, "tridag_work"}};
    for (const auto& [a, name] : vectors)
        allocate(*a, name, n, 0.0);
    global_3dvs::turb_allocated = true;
}

// N^2 = -(g/1000) d(sigma-t)/dz (0 without buoyancy) and S^2 = |dq/dz|^2 of
// the old complex velocity at every level. Each derivative is one-sided at
// the bed and the surface, inside the mean of the two one-sided
// differences; dz = (sigma step) H / 2. Each difference serves the two
// levels it joins, so it is formed once.
void buoyancy_and_shear(int node, double H) {
    const bool buoyant = global::IDEN != 0;
    double density_below = 0.0;
    std::complex<double> velocity_below{};
    for (int k = 1; k <= NFEN; ++k) {
        double density_above = 0.0;
        std::complex<double> velocity_above{};
        if (k < NFEN) {
            const double dz = (sigma(k + 1) - sigma(k)) * H / 2.0;
            if (buoyant) density_above = (global_3dvs::sigt(node, k + 1) - global_3dvs::sigt(node, k)) / dz;
            velocity_above = (global_3dvs::q(node, k + 1) - global_3dvs::q(node, k)) / dz;
        }
        double density_slope = density_above;
        std::complex<double> velocity_slope = velocity_above;
        if (k == NFEN) {
            density_slope = density_below;
            velocity_slope = velocity_below;
        } else if (k > 1) {
            density_slope = (density_below + density_above) / 2.0;
            velocity_slope = (velocity_below + velocity_above) / 2.0;
        }
        bvfreq2(k) = buoyant ? -global_3dvs::gorho * density_slope : 0.0;
        spgrad2(k) = std::norm(velocity_slope);
        density_below = density_above;
        velocity_below = velocity_above;
    }
}

// A node met for the first time: l from the linear start and q^2 at its
// floor. Only level 1 carries the mark.
void start_node(int node, double z0, double z0s) {
    if (global_3dvs::l(node, 1) == not_started)
        for (int k = 1; k <= NFEN; ++k) global_3dvs::l(node, k) = starting_length(sigma(k), z0, z0s);
    if (global_3dvs::q20(node, 1) == not_started)
        for (int k = 1; k <= NFEN; ++k) global_3dvs::q20(node, k) = q2_floor;
}

// One of the two turbulence equations: the rows 2 .. NFEN of the linear
// finite-element system with the dissipation weight factor * D(k), the
// source source(k, j) of row k from level j and the old values old; the
// bed row and, when fixed_top, the surface row hold fixed values. a and b
// are the new and old diffusion weights. Solved into result.
template <class Source>
void solve_equation(double a, double b, double factor_of_row(int), Source source, const hyloma::Array1<double>& old,
                    double bottom, bool fixed_top, double top, hyloma::Array1<double>& result) {
    const double dt = global_3dvs::delt;
    const double theta2 = global_3dvs::theta2;
    const auto& inm = global_3dvs::inm;
    mqa(1) = 0.0;
    mqb(1) = 1.0;
    mqc(1) = 0.0;
    lvq(1) = bottom;
    for (int k = 2; k <= NFEN; ++k) {
        const double dk = factor_of_row(k) * diss(k);
        const double c = 1.0 + theta2 * dt * dk;
        const double d = 1.0 - (1.0 - theta2) * dt * dk;
        const bool surface = k == NFEN;
        mqa(k) = c * inm(k, 1) + a * kqnm(k, 1);
        mqb(k) = c * inm(k, 2) + a * kqnm(k, 2);
        mqc(k) = surface ? 0.0 : c * inm(k, 3) + a * kqnm(k, 3);
        double mass = inm(k, 1) * (d * old(k - 1) + source(k, k - 1)) + inm(k, 2) * (d * old(k) + source(k, k));
        double diffusion = kqnm(k, 1) * old(k - 1) + kqnm(k, 2) * old(k);
        if (!surface) {
            mass += inm(k, 3) * (d * old(k + 1) + source(k, k + 1));
            diffusion += kqnm(k, 3) * old(k + 1);
        }
        lvq(k) = mass - b * diffusion;
    }
    if (fixed_top) {
        mqa(NFEN) = 0.0;
        mqb(NFEN) = 1.0;
        lvq(NFEN) = top;
    }
    const auto n = static_cast<std::size_t>(NFEN);
    auto span = [n](hyloma::Array1<double>& v) { return std::span<double>(v.data(), n); };
    tridag(span(mqa), span(mqb), span(mqc), span(lvq), span(result), NFEN, span(tridag_work));
}

double twice(int) { return 2.0; }
double wall_of_row(int k) { return wall(k); }

}  // namespace

StabilityFunctions stability_functions(double gh) {
    if (gh > gh_cap) gh = gh_cap;
    const double sh_denominator = 1.0 - 34.676 * gh;
    return {(0.39327 - 3.0858 * gh) / ((1.0 - 6.1272 * gh) * sh_denominator), 0.49393 / sh_denominator};
}

double buoyancy_parameter(double l2, double n2, double q2) { return -l2 * n2 / q2; }

double starting_length(double s, double z0, double z0s) {
    return kappa * ((1.0 - s) * z0 + (1.0 + s) * z0s) / 2.0;
}

double wall_function(double l2, double s, double H, double z0, double z0s) {
    const double to_bed = kappa * ((s + 1.0) * H / 2.0 + z0);
    const double to_surface = kappa * ((1.0 - s) * H / 2.0 + z0s);
    return 1.0 + wall_bottom_weight * l2 / (to_bed * to_bed) + wall_surface_weight * l2 / (to_surface * to_surface);
}

double production(double km, double s2, double kh, double n2) { return km * s2 - kh * n2; }

double dissipation(double q, double l) {
    if (B1 * l == 0.0) {
        io::units::write_line(6, io::list_line(B1, l));
        return q / (B1 * length_floor);
    }
    return q / (B1 * l);
}

double surface_source(double us) { return 150.0 * us * us * us; }

double bounded_length(double l_raw, bool interior, double start, double H, double q2_new, double n2,
                      bool buoyancy) {
    double l = l_raw;
    if (interior) {
        if (l < 0.0) l = start;
        if (l > H) l = H;
        if (buoyancy && n2 > 0.0) l = std::min(l, 0.53 * std::sqrt(q2_new) / std::sqrt(n2));
    }
    l = std::max(l, length_floor);
    if (H <= 1.0) l = l * H + (1.0 - H) * H;
    return l;
}

}  // namespace turbulence_3d

void KQnmInt(hyloma::Array2<double>& kqnm, const hyloma::Array1<double>& kq) {
    global::ScopedSource source("KQnmInt");
    using global_3dvs::sigma;
    const int n = global_3dvs::NFEN;
    // The weight of the interval above level k; each enters two rows.
    auto f = [&](int k) { return (kq(k) + kq(k + 1)) / (2.0 * (sigma(k + 1) - sigma(k))); };
    double below = f(1);
    kqnm(1, 1) = 0.0;
    kqnm(1, 2) = below;
    kqnm(1, 3) = -below;
    for (int k = 2; k <= n - 1; ++k) {
        const double above = f(k);
        kqnm(k, 1) = -below;
        kqnm(k, 2) = below + above;
        kqnm(k, 3) = -above;
        below = above;
    }
    kqnm(n, 1) = -below;
    kqnm(n, 2) = below;
    kqnm(n, 3) = 0.0;
}

void turb(int node, double H, double tbx, double tby, double tsx, double tsy, double z0) {
    using namespace turbulence_3d;
    using global_3dvs::NFEN;
    using global_3dvs::sigma;
    global::ScopedSource source("turb");
    if (!global_3dvs::turb_allocated) allocate_work_arrays();
    const double dt = global_3dvs::delt;
    const double surface_stress = std::sqrt(tsx * tsx + tsy * tsy);
    const double us = std::sqrt(surface_stress);
    const bool charnock = global_3dvs::IEVC == 51;

    // 1. The surface roughness: Z0S, or with IEVC 51 the Charnock length of
    //    the surface stress, within the column.
    double z0s = global_3dvs::Z0S;
    if (charnock) z0s = std::max(global_3dvs::Z0S, std::min(global_3dvs::EVCon * surface_stress / global::g, H - z0));

    // 2. A node met for the first time starts from its floor values.
    start_node(node, z0, z0s);

    // 3. The old state, the buoyancy frequency, the shear and the wall
    //    function at every level.
    for (int k = 1; k <= NFEN; ++k) {
        rmlen(k) = global_3dvs::l(node, k);
        rmlen2(k) = rmlen(k) * rmlen(k);
    }
    buoyancy_and_shear(node, H);
    for (int k = 1; k <= NFEN; ++k) wall(k) = wall_function(rmlen2(k), sigma(k), H, z0, z0s);

    // 4. Per level from the old state: the stability functions, the
    //    diffusivities, the production and the dissipation factor. An old
    //    q^2 that is not positive is taken at its floor, so G_H is finite.
    for (int k = 1; k <= NFEN; ++k) {
        q2prev(k) = std::max(global_3dvs::q20(node, k), q2_floor);
        const double q = std::sqrt(q2prev(k));
        q2lprev(k) = q2prev(k) * rmlen(k);
        const StabilityFunctions s = stability_functions(buoyancy_parameter(rmlen2(k), bvfreq2(k), q2prev(k)));
        sm(k) = s.sm;
        sh(k) = s.sh;
        const double ql = q * rmlen(k);
        km(k) = std::max(global_3dvs::EVMin, s.sm * ql);
        kh(k) = std::max(global_3dvs::EVMin, s.sh * ql);
        kq(k) = std::max(global_3dvs::EVMin, Sq * ql);
        prod(k) = production(km(k), spgrad2(k), kh(k), bvfreq2(k));
        diss(k) = dissipation(q, rmlen(k));
    }
    if (charnock) prod(NFEN) += surface_source(us);

    // 5. The diffusion matrix and the weights of its new and old level.
    KQnmInt(kqnm, kq);
    const double half_depth2 = (H / 2.0) * (H / 2.0);
    const double a = dt * global_3dvs::theta1 / half_depth2;
    const double b = dt * (1.0 - global_3dvs::theta1) / half_depth2;

    // 6. q^2: fixed by the bottom stress at the bed, no flux through the
    //    surface; a value that is not positive goes to the floor.
    solve_equation(
        a, b, twice, [dt](int, int j) { return 2.0 * dt * prod(j); }, q2prev, b123 * std::sqrt(tbx * tbx + tby * tby),
        false, 0.0, q2);
    for (int k = 1; k <= NFEN; ++k) {
        if (q2(k) <= 0.0) q2(k) = q2_floor;
        global_3dvs::q20(node, k) = q2(k);
    }

    // 7. q^2 l: the wall function in the dissipation, the source with the
    //    row's own old length, both ends fixed by the roughness lengths.
    solve_equation(
        a, b, wall_of_row, [dt](int k, int j) { return dt * E1 * rmlen(k) * prod(j); }, q2lprev, kappa * z0 * q2(1),
        true, kappa * z0s * q2(NFEN), q2l);

    // 8. The new length within its bounds, then the viscosity and the
    //    diffusivity of the new state with the stability functions of the
    //    old one.
    const bool buoyancy = global::IDEN != 0;
    for (int k = 1; k <= NFEN; ++k) {
        const bool interior = k > 1 && k < NFEN;
        const double l = bounded_length(q2l(k) / q2(k), interior, starting_length(sigma(k), z0, z0s), H, q2(k),
                                        bvfreq2(k), buoyancy);
        global_3dvs::l(node, k) = l;
        const double ql = std::sqrt(q2(k)) * l;
        global_3dvs::evtot(k) = std::min(viscosity_cap, std::max(global_3dvs::EVMin, sm(k) * ql));
        global_3dvs::ntvtot(k) = std::max(global_3dvs::EVMin, sh(k) * ql);
    }
}
