// The level 2.5 turbulence closure of one node; see turbulence_closure.hpp.
#include "turbulence_3d/turbulence_closure.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <span>
#include <utility>
#include <vector>

#include "fem/lanes.hpp"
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
// levels it joins, so it is formed once: first the differences of every
// interval between levels, then the levels, both several at a time.
struct IntervalSlopes {
    std::vector<double> density, u, v;
};
IntervalSlopes interval_slopes;

void buoyancy_and_shear(int node, double H) {
    const bool buoyant = global::IDEN != 0;
    const double gorho = global_3dvs::gorho;
    const int n = NFEN;
    const double* level_sigma = sigma.data();
    const double* level_density = &global_3dvs::sigt(node, 1);
    const std::complex<double>* velocity = &global_3dvs::q(node, 1);
    double* n2 = bvfreq2.data();
    double* s2 = spgrad2.data();
    // The slopes of a level (or of levels side by side).
    const auto store = [&]<class R>(int k, R density_slope, R u_slope, R v_slope) {
        fem::store_lanes(n2 + k, buoyant ? -gorho * density_slope : R{} + 0.0);
        fem::store_lanes(s2 + k, u_slope * u_slope + v_slope * v_slope);
    };
    if (n == 1) {
        store(0, 0.0, 0.0, 0.0);
        return;
    }
    IntervalSlopes& slopes = interval_slopes;
    const auto intervals = static_cast<std::size_t>(n - 1);
    if (slopes.density.size() < intervals) {
        slopes.density.resize(intervals);
        slopes.u.resize(intervals);
        slopes.v.resize(intervals);
    }
    double* density = slopes.density.data();
    double* u = slopes.u.data();
    double* v = slopes.v.data();
    // The differences between levels k and k + 1.
    fem::over_lanes(n - 1, [&]<class R>(int k) {
        using fem::from_lanes;
        using fem::load_lanes;
        const R dz = (load_lanes<R>(level_sigma + k + 1) - load_lanes<R>(level_sigma + k)) * H / 2.0;
        fem::store_lanes(density + k, buoyant ? (load_lanes<R>(level_density + k + 1) -
                                                 load_lanes<R>(level_density + k)) / dz
                                              : R{} + 0.0);
        const R u_below = from_lanes<R>([&](int l) { return velocity[k + l].real(); });
        const R u_above = from_lanes<R>([&](int l) { return velocity[k + l + 1].real(); });
        const R v_below = from_lanes<R>([&](int l) { return velocity[k + l].imag(); });
        const R v_above = from_lanes<R>([&](int l) { return velocity[k + l + 1].imag(); });
        fem::store_lanes(u + k, (u_above - u_below) / dz);
        fem::store_lanes(v + k, (v_above - v_below) / dz);
    });
    // The levels: one-sided at the ends, the mean of the two inside.
    store(0, density[0], u[0], v[0]);
    fem::over_lanes(n - 2, [&]<class R>(int j) {
        using fem::load_lanes;
        const auto mean = [&](const double* f) { return (load_lanes<R>(f + j) + load_lanes<R>(f + j + 1)) / 2.0; };
        store(j + 1, mean(density), mean(u), mean(v));
    });
    store(n - 1, density[n - 2], u[n - 2], v[n - 2]);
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
// finite-element system with the dissipation weight factor_of_row(k) D(k),
// the source source(k, j) of row k from level j and the old values old
// (levels counted from 0 here); the bed row and, when fixed_top, the
// surface row hold fixed values. a and b are the new and old diffusion
// weights. Solved into result.
template <class Factor, class Source>
void solve_equation(double a, double b, const Factor& factor_of_row, const Source& source, const double* old,
                    double bottom, bool fixed_top, double top, hyloma::Array1<double>& result) {
    const int n = NFEN;
    // The weights of the dissipation on the new and the old level.
    const double new_weight = global_3dvs::theta2 * global_3dvs::delt;
    const double old_weight = (1.0 - global_3dvs::theta2) * global_3dvs::delt;
    const auto& inm = global_3dvs::inm;
    const double* m1 = &inm(1, 1);
    const double* m2 = &inm(1, 2);
    const double* m3 = &inm(1, 3);
    const double* k1 = &kqnm(1, 1);
    const double* k2 = &kqnm(1, 2);
    const double* k3 = &kqnm(1, 3);
    const double* dissipation_factor = diss.data();
    double* lower = mqa.data();
    double* diagonal = mqb.data();
    double* upper = mqc.data();
    double* rhs = lvq.data();
    lower[0] = 0.0;
    diagonal[0] = 1.0;
    upper[0] = 0.0;
    rhs[0] = bottom;
    // Row k (and the rows after it, one per lane of R); the surface row has
    // no level above it.
    const auto row = [&]<class R, bool surface>(int k) {
        using fem::load_lanes;
        const R dk = factor_of_row.template operator()<R>(k) * load_lanes<R>(dissipation_factor + k);
        const R c = 1.0 + new_weight * dk;
        const R d = 1.0 - old_weight * dk;
        const R a1 = load_lanes<R>(m1 + k), a2 = load_lanes<R>(m2 + k), a3 = load_lanes<R>(m3 + k);
        const R s1 = load_lanes<R>(k1 + k), s2 = load_lanes<R>(k2 + k), s3 = load_lanes<R>(k3 + k);
        const R below = load_lanes<R>(old + k - 1), here = load_lanes<R>(old + k);
        fem::store_lanes(lower + k, c * a1 + a * s1);
        fem::store_lanes(diagonal + k, c * a2 + a * s2);
        R mass = a1 * (d * below + source.template operator()<R>(k, k - 1)) +
                 a2 * (d * here + source.template operator()<R>(k, k));
        R diffusion = s1 * below + s2 * here;
        if constexpr (surface) {
            fem::store_lanes(upper + k, R{});
        } else {
            const R above = load_lanes<R>(old + k + 1);
            fem::store_lanes(upper + k, c * a3 + a * s3);
            mass += a3 * (d * above + source.template operator()<R>(k, k + 1));
            diffusion += s3 * above;
        }
        fem::store_lanes(rhs + k, mass - b * diffusion);
    };
    fem::over_lanes(n - 2, [&]<class R>(int j) { row.template operator()<R, false>(j + 1); });
    if (n >= 2) row.template operator()<double, true>(n - 1);
    if (fixed_top) {
        lower[n - 1] = 0.0;
        diagonal[n - 1] = 1.0;
        rhs[n - 1] = top;
    }
    const auto levels = static_cast<std::size_t>(n);
    auto span = [levels](hyloma::Array1<double>& v) { return std::span<double>(v.data(), levels); };
    tridag(span(mqa), span(mqb), span(mqc), span(lvq), span(result), n, span(tridag_work));
}

}  // namespace

double dissipation_of_zero_length(double q, double l) {
    io::units::write_line(6, io::list_line(B1, l));
    return q / (B1 * length_floor);
}

double surface_source(double us) { return 150.0 * us * us * us; }

}  // namespace turbulence_3d

void KQnmInt(hyloma::Array2<double>& kqnm, const hyloma::Array1<double>& kq) {
    // Neither this nor turb writes a message through the message layer, so
    // neither names itself as a source: they run at every node of every
    // step.
    using global_3dvs::sigma;
    const int n = global_3dvs::NFEN;
    // The weight of the interval above level k; each enters two rows.
    auto f = [&](int k) { return (kq(k) + kq(k + 1)) / (2.0 * (sigma(k + 1) - sigma(k))); };
    if (n < 2) {
        const double below = f(1);
        kqnm(1, 1) = -below;
        kqnm(1, 2) = below;
        kqnm(1, 3) = 0.0;
        return;
    }
    // The weights w of the intervals, two or four at a time, as -w in the
    // column of the coupling with the level above; then the other columns
    // from them.
    const double* level_sigma = sigma.data();
    const double* diffusivity = kq.data();
    double* with_below = &kqnm(1, 1);
    double* with_self = &kqnm(1, 2);
    double* with_above = &kqnm(1, 3);
    fem::over_lanes(n - 1, [&]<class R>(int k) {
        using fem::load_lanes;
        const R w = (load_lanes<R>(diffusivity + k) + load_lanes<R>(diffusivity + k + 1)) /
                    (2.0 * (load_lanes<R>(level_sigma + k + 1) - load_lanes<R>(level_sigma + k)));
        fem::store_lanes(with_above + k, -w);
    });
    with_below[0] = 0.0;
    with_self[0] = -with_above[0];
    fem::over_lanes(n - 2, [&]<class R>(int j) {
        using fem::load_lanes;
        const int k = j + 1;
        const R above_below = load_lanes<R>(with_above + k - 1);
        fem::store_lanes(with_below + k, above_below);
        fem::store_lanes(with_self + k, -above_below + -load_lanes<R>(with_above + k));
    });
    with_below[n - 1] = with_above[n - 2];
    with_self[n - 1] = -with_above[n - 2];
    with_above[n - 1] = 0.0;
}

void turb(int node, double H, double tbx, double tby, double tsx, double tsy, double z0) {
    using namespace turbulence_3d;
    using global_3dvs::NFEN;
    using global_3dvs::sigma;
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

    // 3. The buoyancy frequency and the shear at every level.
    buoyancy_and_shear(node, H);

    // 4. Per level from the old state: the wall function, the stability
    //    functions, the diffusivities, the production and the dissipation
    //    factor. An old q^2 that is not positive is taken at its floor, so
    //    G_H is finite.
    const int n = NFEN;
    const double* level_sigma = sigma.data();
    const double* old_length = &global_3dvs::l(node, 1);
    const double* old_q2 = &global_3dvs::q20(node, 1);
    const double* n2 = bvfreq2.data();
    const double* s2 = spgrad2.data();
    const double evmin = global_3dvs::EVMin;
    double* length_of = rmlen.data();
    double* length2_of = rmlen2.data();
    double* wall_at = wall.data();
    double* q2_of = q2prev.data();
    double* q2l_of = q2lprev.data();
    double* sm_of = sm.data();
    double* sh_of = sh.data();
    double* km_of = km.data();
    double* kh_of = kh.data();
    double* kq_of = kq.data();
    double* production_at = prod.data();
    double* dissipation_at = diss.data();
    fem::over_lanes(n, [&]<class R>(int k) {
        using fem::load_lanes;
        using fem::store_lanes;
        const R length = load_lanes<R>(old_length + k);
        const R length2 = length * length;
        store_lanes(length_of + k, length);
        store_lanes(length2_of + k, length2);
        store_lanes(wall_at + k, wall_function(length2, load_lanes<R>(level_sigma + k), H, z0, z0s));
        const R q2_old = larger_of(load_lanes<R>(old_q2 + k), every_lane<R>(q2_floor));
        store_lanes(q2_of + k, q2_old);
        const R q = fem::sqrt_lanes(q2_old);
        store_lanes(q2l_of + k, q2_old * length);
        const R n2_k = load_lanes<R>(n2 + k);
        const StabilityFunctionsOf<R> s = stability_functions(buoyancy_parameter(length2, n2_k, q2_old));
        store_lanes(sm_of + k, s.sm);
        store_lanes(sh_of + k, s.sh);
        const R ql = q * length;
        const R floor = every_lane<R>(evmin);
        const R km_k = larger_of(floor, s.sm * ql);
        const R kh_k = larger_of(floor, s.sh * ql);
        store_lanes(km_of + k, km_k);
        store_lanes(kh_of + k, kh_k);
        store_lanes(kq_of + k, larger_of(floor, Sq * ql));
        store_lanes(production_at + k, production(km_k, load_lanes<R>(s2 + k), kh_k, n2_k));
        store_lanes(dissipation_at + k, dissipation(q, length));
    });
    if (charnock) prod(NFEN) += surface_source(us);

    // 5. The diffusion matrix and the weights of its new and old level.
    KQnmInt(kqnm, kq);
    const double half_depth2 = (H / 2.0) * (H / 2.0);
    const double a = dt * global_3dvs::theta1 / half_depth2;
    const double b = dt * (1.0 - global_3dvs::theta1) / half_depth2;

    // 6. q^2: fixed by the bottom stress at the bed, no flux through the
    //    surface; a value that is not positive goes to the floor.
    const double* production_of = prod.data();
    const double twice_dt = 2.0 * dt;
    solve_equation(
        a, b, []<class R>(int) { return R{} + 2.0; },
        [&]<class R>(int, int j) { return twice_dt * fem::load_lanes<R>(production_of + j); }, q2prev.data(),
        b123 * std::sqrt(tbx * tbx + tby * tby), false, 0.0, q2);
    double* new_q2 = q2.data();
    double* stored_q2 = &global_3dvs::q20(node, 1);
    fem::over_lanes(n, [&]<class R>(int k) {
        const R raw = fem::load_lanes<R>(new_q2 + k);
        const R floored = raw <= 0.0 ? fem::every_lane<R>(q2_floor) : raw;
        fem::store_lanes(new_q2 + k, floored);
        fem::store_lanes(stored_q2 + k, floored);
    });

    // 7. q^2 l: the wall function in the dissipation, the source with the
    //    row's own old length, both ends fixed by the roughness lengths.
    const double* wall_of_row = wall.data();
    const double* row_length = rmlen.data();
    const double dt_e1 = dt * E1;
    solve_equation(
        a, b, [&]<class R>(int k) { return fem::load_lanes<R>(wall_of_row + k); },
        [&]<class R>(int k, int j) {
            return dt_e1 * fem::load_lanes<R>(row_length + k) * fem::load_lanes<R>(production_of + j);
        }, q2lprev.data(), kappa * z0 * q2(1),
        true, kappa * z0s * q2(NFEN), q2l);

    // 8. The new length within its bounds, then the viscosity and the
    //    diffusivity of the new state with the stability functions of the
    //    old one.
    const bool buoyancy = global::IDEN != 0;
    const double* new_q2l = q2l.data();
    double* new_length = &global_3dvs::l(node, 1);
    double* viscosity = global_3dvs::evtot.data();
    double* diffusivity = global_3dvs::ntvtot.data();
    const double* stability_m = sm.data();
    const double* stability_h = sh.data();
    const auto level = [&]<class R, bool interior>(int k) {
        using fem::load_lanes;
        using fem::store_lanes;
        const R q2_k = load_lanes<R>(new_q2 + k);
        const R l = bounded_length(load_lanes<R>(new_q2l + k) / q2_k, interior,
                                   starting_length(load_lanes<R>(level_sigma + k), z0, z0s), H, q2_k,
                                   load_lanes<R>(n2 + k), buoyancy);
        store_lanes(new_length + k, l);
        const R ql = fem::sqrt_lanes(q2_k) * l;
        const R floor = every_lane<R>(evmin);
        const R unbounded_viscosity = larger_of(floor, load_lanes<R>(stability_m + k) * ql);
        store_lanes(viscosity + k, smaller_of(every_lane<R>(viscosity_cap), unbounded_viscosity));
        store_lanes(diffusivity + k, larger_of(floor, load_lanes<R>(stability_h + k) * ql));
    };
    if (n == 1) {
        level.template operator()<double, false>(0);
        return;
    }
    level.template operator()<double, false>(0);
    fem::over_lanes(n - 2, [&]<class R>(int j) { level.template operator()<R, true>(j + 1); });
    level.template operator()<double, false>(n - 1);
}
