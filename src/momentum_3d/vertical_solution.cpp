// The first half of a 3D step: at every node one complex tridiagonal system
// over the sigma levels gives the new horizontal velocity qkp1 = u + i v,
// which is then smoothed horizontally. vssol calls it after the continuity
// solve and the wetting and drying of the step, with global::eta2 already
// the new surface and global_3dvs::btp the barotropic head.
//
// With q the old and q' the new velocity of node i, M = inm the consistent
// mass matrix and K = KM the stiffness of the eddy viscosity profile over
// the levels, h1 = H1 / 2 and h2 = H2 / 2 the old and new half depths:
//
//   (C1 M + dtalp3 K / h2^2) q'
//     = M (C0 q - dt (bpg + ADV + BH))             old level, Coriolis
//       - dt (VA + lvn G)                           vertical advection,
//                                                   barotropic gradient
//       - dt1malp3 K q / h1^2                       explicit viscosity
//       + bottom and surface rows
//
//   C1 = 1 + i f dt Alp1, C0 = 1 - i f dt (1 - Alp1), G = grad btp,
//   VA_k = ifnlct sponge (M(k,1) (2 w_k + w_k-1) dq_k-1
//                          + M(k,3) (2 w_k + w_k+1) dq_k) / h1,
//   dq_k = (q_k+1 - q_k) / (sigma_k+1 - sigma_k), w the sigma-relative
//   vertical velocity, ADV and BH the horizontal terms
//   (horizontal_terms.hpp).
//
// The bed is q'(1) = 0 without slip (ISlip 0), else the friction
// tk (Alp2 q'(1) / h2 + (1 - Alp2) q(1) / h1) on the bottom row; the surface
// row gains dt (tau2 / h2 + tau1 / h1) / 2 from the kinematic wind stress.
// A node with no wet element is at rest; a node on a flow boundary of class
// 10 to 19 takes the uniform profile -(QN / H2) (cos + i sin) of its
// specified flow; at a node on a flow boundary of class 0 to 9 the rows are
// turned so that the normal component is -QN / H2 at every level and the
// tangential rows solve for the tangential component.
#include "momentum_3d/vertical_solution.hpp"

#include <algorithm>
#include <complex>
#include <cstring>
#include <span>

#include "boundaries/boundaries.hpp"
#include "fem/lanes.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"
#include "momentum_3d/gaussian_filter.hpp"
#include "momentum_3d/horizontal_terms.hpp"
#include "momentum_3d/work_storage.hpp"
#include "nodalattr/nodalattr.hpp"
#include "sizes/sizes.hpp"
#include "turbulence_3d/eddy_viscosity.hpp"
#include "vertical/tridiagonal.hpp"

namespace {

using momentum_3d::Complex;
using momentum_3d::keep_storage;
using momentum_3d::NodeGather;

constexpr Complex imaginary_unit{0.0, 1.0};

// The rows of one column system. The nodes of a group solved side by side
// each write into a slot of their own, which the solver reads in place.
struct ColumnRows {
    hyloma::Array1<Complex> lower, diagonal, upper, rhs;
};
constexpr int group_size = 12;
ColumnRows slots[group_size];
// The level terms of the node being solved, kept from node to node and
// from step to step.
hyloma::Array1<Complex> advection_term, biharmonic_term;
hyloma::Array1<Complex> level_load;
// omega of each level twice, on both parts of the level's complex (see
// Spread below).
hyloma::Array1<double> omega;
hyloma::Array1<Complex> slope;
// The factors (sigma + 1) / 2 and (sigma - 1) / 2 of each level, the same
// at every node.
hyloma::Array1<double> rise_factor, fall_factor;
// The weight of each interval between levels in the stiffness KM.
hyloma::Array1<double> interval_weight;
hyloma::Array1<double> km_profile;
bool km_formed = false;
// The real columns the rows multiply complex values by, each value twice
// in a row so that it meets both parts of a level's complex without a
// shuffle: the mass matrix, KM, the weights of the barotropic gradient and
// the sigma steps between levels.
struct Spread {
    hyloma::Array1<double> m1, m2, m3, k1, k2, k3, weight, step;
};
Spread spread_columns;
// The lanes of v, each twice, from to on.
[[gnu::always_inline]] inline void store_spread(double* to, double v) { to[0] = to[1] = v; }
[[gnu::always_inline]] inline void store_spread(double* to, fem::Pair v) {
    fem::store_lanes(to, fem::Quad{__builtin_shufflevector(v, v, 0, 0, 1, 1)});
}
[[gnu::always_inline]] inline void store_spread(double* to, fem::Quad v) {
    fem::store_lanes(to, fem::Quad{__builtin_shufflevector(v, v, 0, 0, 1, 1)});
    fem::store_lanes(to + 4, fem::Quad{__builtin_shufflevector(v, v, 2, 2, 3, 3)});
}
void spread_into(hyloma::Array1<double>& to, const double* from, int n) {
    for (int k = 0; k < n; ++k) to.data()[2 * k] = to.data()[2 * k + 1] = from[k];
}

void keep_scratch() {
    const int n = global_3dvs::NFEN;
    for (ColumnRows& r : slots) {
        keep_storage(r.lower, "vertical_solution_lower", n);
        keep_storage(r.diagonal, "vertical_solution_diagonal", n);
        keep_storage(r.upper, "vertical_solution_upper", n);
        keep_storage(r.rhs, "vertical_solution_rhs", n);
    }
    keep_storage(advection_term, "vertical_solution_adv", n);
    keep_storage(biharmonic_term, "vertical_solution_bh", n);
    keep_storage(level_load, "vertical_solution_level_load", n);
    keep_storage(omega, "vertical_solution_omega", 2 * n);
    keep_storage(slope, "vertical_solution_slope", n);
    keep_storage(rise_factor, "vertical_solution_rise_factor", n);
    keep_storage(fall_factor, "vertical_solution_fall_factor", n);
    keep_storage(interval_weight, "vertical_solution_interval_weight", n);
    keep_storage(km_profile, "vertical_solution_km_profile", n);
    km_formed = false;
    for (int k = 1; k <= n; ++k) {
        rise_factor(k) = (global_3dvs::sigma(k) + 1.0) / 2.0;
        fall_factor(k) = (global_3dvs::sigma(k) - 1.0) / 2.0;
    }
    Spread& sp = spread_columns;
    for (hyloma::Array1<double>* a : {&sp.m1, &sp.m2, &sp.m3, &sp.k1, &sp.k2, &sp.k3, &sp.weight, &sp.step})
        keep_storage(*a, "vertical_solution_spread", 2 * n);
    spread_into(sp.m1, &global_3dvs::inm(1, 1), n);
    spread_into(sp.m2, &global_3dvs::inm(1, 2), n);
    spread_into(sp.m3, &global_3dvs::inm(1, 3), n);
    spread_into(sp.weight, global_3dvs::lvn.data(), n);
    const double* sigma = global_3dvs::sigma.data();
    for (int k = 0; k + 1 < n; ++k) sp.step.data()[2 * k] = sp.step.data()[2 * k + 1] = sigma[k + 1] - sigma[k];
}

// The depths of node i: the old one H1 for the explicit terms, the new one
// H2 for the implicit terms, both at least h0, and the half depths that
// divide. A half depth that is not positive (h0 not positive and a column
// of no depth) is replaced by h0 / 2, as the half depth of a column at the
// dry limit.
struct NodeDepths {
    double H1 = 0.0;
    double H2 = 0.0;
    double half1 = 0.0;
    double half2 = 0.0;
};
double dividing_half_depth(double H) { return H / 2.0 > 0.0 ? H / 2.0 : global::h0 / 2.0; }
NodeDepths node_depths(int i) {
    NodeDepths d;
    d.H1 = std::max(global::h0, global::ifnlfa * global::eta1(i) + mesh::DP(i));
    d.H2 = std::max(global::h0, global::ifnlfa * global::eta2(i) + mesh::DP(i));
    d.half1 = dividing_half_depth(d.H1);
    d.half2 = dividing_half_depth(d.H2);
    return d;
}

// The advection switch of node i: off where the still-water depth is below
// the node's advection-state attribute, else the run's setting.
void switch_advection(int i) {
    if (!nodalattributes::loadadvectionstate) return;
    global::ifnlct = mesh::DP(i) < nodalattributes::advectionstate(i) ? 0 : global::ifnlcte;
}

// A node is wet when at least one of its elements and all three of that
// element's nodes are wet.
bool has_wet_element(int i) {
    for (int m = 1; m <= sizes::MNEI; ++m) {
        const int e = mesh::neitabele(i, m);
        if (e == 0) continue;
        const int product = global::nodecode(mesh::nm(e, 1)) * global::nodecode(mesh::nm(e, 2)) *
                            global::nodecode(mesh::nm(e, 3)) * global::noff(e);
        if (product != 0) return true;
    }
    return false;
}

// The flow-boundary entry of node i (0 when it has none) and its class.
int flow_boundary_entry(int i) { return std::max(mesh::lbarray_pointer(i), 0); }
bool specified_flow_without_slip(int p) { return p > 0 && boundaries::lbcodei(p) >= 10 && boundaries::lbcodei(p) <= 19; }
bool flow_boundary_with_slip(int p) { return p > 0 && boundaries::lbcodei(p) >= 0 && boundaries::lbcodei(p) <= 9; }

// A dry column: every level at rest.
void rest_rows(ColumnRows& r) {
    for (int k = 1; k <= global_3dvs::NFEN; ++k) {
        r.lower(k) = r.upper(k) = r.rhs(k) = Complex{};
        r.diagonal(k) = Complex{1.0, -1.0};
    }
}

// The specified flow of entry p at every level: (sin + i cos) q = -i QN / H2,
// that is q = -(QN / H2) (cos + i sin), normal to the boundary.
void specified_flow_rows(ColumnRows& r, int p, double H2) {
    const double QN = global_3dvs::qnormsp1(p);
    for (int k = 1; k <= global_3dvs::NFEN; ++k) {
        r.lower(k) = r.upper(k) = Complex{};
        r.diagonal(k) = Complex{boundaries::siii(p), boundaries::csii(p)};
        r.rhs(k) = -imaginary_unit * QN / H2;
    }
}

// KM from the eddy viscosity profile: the stiffness of the linear elements
// between the levels with each element's mean viscosity. A profile the
// same to the bit as the one KM was last formed from in this step (a
// constant profile at every node) keeps it.
void viscosity_matrix() {
    using global_3dvs::evtot;
    using global_3dvs::sigma;
    const int n = global_3dvs::NFEN;
    const auto bytes = static_cast<std::size_t>(n) * sizeof(double);
    if (km_formed && std::memcmp(km_profile.data(), evtot.data(), bytes) == 0) return;
    std::memcpy(km_profile.data(), evtot.data(), bytes);
    km_formed = true;
    // The weight w of each interval between levels, several intervals at a
    // time; then the three columns from them, spread as the rows read them.
    const double* level_sigma = sigma.data();
    const double* viscosity = evtot.data();
    double* weight = interval_weight.data();
    fem::over_lanes(n - 1, [&]<class R>(int k) {
        using fem::load_lanes;
        fem::store_lanes(weight + k, (load_lanes<R>(viscosity + k) + load_lanes<R>(viscosity + k + 1)) / 2.0 /
                                         (load_lanes<R>(level_sigma + k + 1) - load_lanes<R>(level_sigma + k)));
    });
    weight[n - 1] = 0.0;
    double* with_below = spread_columns.k1.data();
    double* with_self = spread_columns.k2.data();
    double* with_above = spread_columns.k3.data();
    double below = 0.0;
    for (int k = 0; k < n; ++k) {
        const double above = weight[k];
        store_spread(with_below + 2 * k, -below);
        store_spread(with_self + 2 * k, below + above);
        store_spread(with_above + 2 * k, -above);
        below = above;
    }
}

// The patch gradients of the node's still-water depth, of its mean surface
// zeta = ifnlfa (eta1 + eta2) / 2 over the step, and of the barotropic head.
struct NodeGradients {
    double dp_x = 0.0, dp_y = 0.0;
    double zeta_x = 0.0, zeta_y = 0.0;
    Complex G;
};
// The three fields go over the patch together, one per lane.
NodeGradients node_gradients(const NodeGather& g, int i) {
    const auto fields = [](int n) {
        const double zeta = global::ifnlfa * (global::eta1(n) + global::eta2(n)) / 2.0;
        return fem::Quad{mesh::DP(n), zeta, global_3dvs::btp(n), 0.0};
    };
    const auto grad = fem::patch_gradient(g.patch(), g.A, i, fields);
    return {grad.x[0], grad.y[0], grad.x[1], grad.y[1], Complex{grad.x[2], grad.y[2]}};
}

// The velocity through the sigma surfaces of each level: the vertical
// velocity less the rise of the level with the surface and the flow along
// the sloping level.
void sigma_relative_velocity(int i, const NodeGradients& d) {
    const int n = global_3dvs::NFEN;
    const double rise = (global::eta2(i) - global::eta1(i)) / global_3dvs::delt;
    const Complex* q = &global_3dvs::q(i, 1);
    const double* w = &global_3dvs::wz(i, 1);
    const double* rise_of = rise_factor.data();
    const double* fall_of = fall_factor.data();
    double* om = omega.data();
    // Several levels at a time, each lane one level.
    fem::over_lanes(n, [&]<class R>(int k) {
        using fem::load_lanes;
        const R up = load_lanes<R>(rise_of + k), down = load_lanes<R>(fall_of + k);
        const R u = fem::from_lanes<R>([&](int l) { return q[k + l].real(); });
        const R v = fem::from_lanes<R>([&](int l) { return q[k + l].imag(); });
        const R om_k = load_lanes<R>(w + k) - up * rise - (up * d.zeta_x + down * d.dp_x) * u -
                       (up * d.zeta_y + down * d.dp_y) * v;
        store_spread(om + 2 * k, om_k);
    });
}

// The complex values of one level as the pair of their parts (C = Pair),
// or of two levels side by side (C = Quad), so that a sum or a product by
// a real takes one operation on all parts; the reals of those levels come
// from the spread columns, each twice. Each lane gets the very operations
// of its level alone.
using fem::Pair;
using fem::Quad;
template <class C>
[[gnu::always_inline]] inline C complex_lanes(const Complex* z) {
    return fem::load_lanes<C>(reinterpret_cast<const double*>(z));
}
template <class C>
[[gnu::always_inline]] inline void put(Complex* z, C v) {
    fem::store_lanes(reinterpret_cast<double*>(z), v);
}
// The reals of level k on, from a spread column.
template <class C>
[[gnu::always_inline]] inline C spread_lanes(const double* column, int k) {
    return fem::load_lanes<C>(column + 2 * k);
}
// One complex value at every level.
template <class C>
[[gnu::always_inline]] inline C every_level(Complex z) {
    if constexpr (fem::lanes<C> == 2)
        return C{z.real(), z.imag()};
    else
        return C{z.real(), z.imag(), z.real(), z.imag()};
}
// The real parts of a and the imaginary parts of b.
template <class C>
[[gnu::always_inline]] inline C real_parts_of(C a, C b) {
    if constexpr (fem::lanes<C> == 2)
        return __builtin_shufflevector(a, b, 0, 3);
    else
        return __builtin_shufflevector(a, b, 0, 5, 2, 7);
}
// The parts of each complex swapped.
template <class C>
[[gnu::always_inline]] inline C swapped_parts(C z) {
    if constexpr (fem::lanes<C> == 2)
        return __builtin_shufflevector(z, z, 1, 0);
    else
        return __builtin_shufflevector(z, z, 1, 0, 3, 2);
}

// The levels first .. first + count - 1, two at a time, then one.
template <class Body>
[[gnu::always_inline]] inline void over_levels(int first, int count, const Body& body) {
    int k = first;
    for (; k + 2 <= first + count; k += 2) body.template operator()<Quad>(k);
    if (k < first + count) body.template operator()<Pair>(k);
}

// dq_k of the old profile, between levels k and k + 1, for every k below
// the surface.
void level_slopes(int i) {
    const int n = global_3dvs::NFEN;
    const Complex* q = &global_3dvs::q(i, 1);
    const double* ds = spread_columns.step.data();
    Complex* dq = slope.data();
    over_levels(0, n - 1, [&]<class C>(int k) {
        put(dq + k, (complex_lanes<C>(q + k + 1) - complex_lanes<C>(q + k)) / spread_lanes<C>(ds, k));
    });
}

// The complex product p q of vertical::times at each level, p the same at
// every level: the real part p.re q.re - p.im q.im, the imaginary part
// p.re q.im + p.im q.re.
template <class C>
[[gnu::always_inline]] inline C times(Complex p, C q) {
    const C by_real = p.real() * q;
    const C by_imaginary = p.imag() * swapped_parts(q);
    return real_parts_of(by_real - by_imaginary, by_real + by_imaginary);
}

// R_k: the old velocity turned by the explicit part of the Coriolis term,
// less the baroclinic gradient and the horizontal terms. Each level's load
// enters three rows: formed once.
void old_level_loads(int i, Complex C0) {
    const int n = global_3dvs::NFEN;
    const double dt = global_3dvs::delt;
    const Complex* q = &global_3dvs::q(i, 1);
    const Complex* bpg = &global_3dvs::bpg(i, 1);
    const Complex* adv = advection_term.data();
    const Complex* bh = biharmonic_term.data();
    Complex* load = level_load.data();
    over_levels(0, n, [&]<class C>(int k) {
        put(load + k, times(C0, complex_lanes<C>(q + k)) -
                          dt * (complex_lanes<C>(bpg + k) + complex_lanes<C>(adv + k) + complex_lanes<C>(bh + k)));
    });
}

// The spread columns of the mass matrix and of KM, and the old profile with
// its level terms, as the row loop of one node reads them (levels from 0).
struct LevelColumns {
    const double* m1;
    const double* m2;
    const double* m3;
    const double* k1;
    const double* k2;
    const double* k3;
    const Complex* q;
    const double* omega;
    const Complex* slope;
    const Complex* load;
};

// VA_k, off with the advection switch or the sponge (switches 0: then
// advecting is false). below and above say whether the level has a
// neighbour there.
template <class C, bool below, bool above, bool advecting>
[[gnu::always_inline]] inline C vertical_advection(const LevelColumns& c, int k, double switches, double half1) {
    if constexpr (!advecting) return C{};
    C sum{};
    const auto two_omega = [&] { return 2.0 * spread_lanes<C>(c.omega, k); };
    if constexpr (below)
        sum += spread_lanes<C>(c.m1, k) * (two_omega() + spread_lanes<C>(c.omega, k - 1)) *
               complex_lanes<C>(c.slope + k - 1);
    if constexpr (above)
        sum += spread_lanes<C>(c.m3, k) * (two_omega() + spread_lanes<C>(c.omega, k + 1)) *
               complex_lanes<C>(c.slope + k);
    return switches * sum / fem::every_lane<C>(half1);
}

// VV_k = (K q)_k / h1^2 of the old profile.
template <class C, bool below, bool above>
[[gnu::always_inline]] inline C explicit_vertical_viscosity(const LevelColumns& c, int k, double half1_squared) {
    C sum{};
    if constexpr (below) sum += spread_lanes<C>(c.k1, k) * complex_lanes<C>(c.q + k - 1);
    sum += spread_lanes<C>(c.k2, k) * complex_lanes<C>(c.q + k);
    if constexpr (above) sum += spread_lanes<C>(c.k3, k) * complex_lanes<C>(c.q + k + 1);
    return sum / fem::every_lane<C>(half1_squared);
}

// The mass matrix applied to the old level loads, (M R)_k.
template <class C, bool below, bool above>
[[gnu::always_inline]] inline C mass_times_load(const LevelColumns& c, int k) {
    C r{};
    if constexpr (below) r += spread_lanes<C>(c.m1, k) * complex_lanes<C>(c.load + k - 1);
    r += spread_lanes<C>(c.m2, k) * complex_lanes<C>(c.load + k);
    if constexpr (above) r += spread_lanes<C>(c.m3, k) * complex_lanes<C>(c.load + k + 1);
    return r;
}

// A real plus the complex factor times m, at each level (real and m
// spread): the real is added to the real part alone.
template <class C>
[[gnu::always_inline]] inline C plus_scaled(C real, C factor, C m) {
    const C product = factor * m;
    return real_parts_of(product + real, product);
}

// The rows of the interior equation: the mass matrix with the implicit
// Coriolis factor and the implicit viscosity, and their right side with the
// explicit terms of each level.
void momentum_rows(ColumnRows& rows, int i, double f, const NodeDepths& d, const Complex& G) {
    using namespace global_3dvs;
    const int n = NFEN;
    const Complex C1 = 1.0 + f * idtalp1;
    const Complex C0 = 1.0 - f * idt1malp1;
    const double d3 = dtalp3 / (d.half2 * d.half2);
    const double dt = delt;
    const double explicit_weight = dt1malp3;
    const double switches = global::ifnlct * global::sponge(i);
    const double half1 = d.half1;
    const double half1_squared = d.half1 * d.half1;
    old_level_loads(i, C0);
    const Spread& sp = spread_columns;
    const LevelColumns c{sp.m1.data(), sp.m2.data(), sp.m3.data(), sp.k1.data(),  sp.k2.data(),
                         sp.k3.data(), &q(i, 1),     omega.data(), slope.data(), level_load.data()};
    const double* weight = sp.weight.data();
    Complex* lower = rows.lower.data();
    Complex* diagonal = rows.diagonal.data();
    Complex* upper = rows.upper.data();
    Complex* rhs = rows.rhs.data();
    // Row k, or rows k and k + 1 with C = Quad.
    const auto row = [&]<class C, bool below, bool above, bool advecting>(int k) {
        const C C1_parts = every_level<C>(C1);
        put(lower + k, plus_scaled(spread_lanes<C>(c.k1, k) * d3, C1_parts, spread_lanes<C>(c.m1, k)));
        put(diagonal + k, plus_scaled(spread_lanes<C>(c.k2, k) * d3, C1_parts, spread_lanes<C>(c.m2, k)));
        put(upper + k, plus_scaled(spread_lanes<C>(c.k3, k) * d3, C1_parts, spread_lanes<C>(c.m3, k)));
        const C va = vertical_advection<C, below, above, advecting>(c, k, switches, half1);
        const C vv = explicit_vertical_viscosity<C, below, above>(c, k, half1_squared);
        put(rhs + k, mass_times_load<C, below, above>(c, k) -
                         dt * (va + spread_lanes<C>(weight, k) * every_level<C>(G)) - explicit_weight * vv);
    };
    // The switches are the node's: whether it advects is settled once for
    // all its levels.
    const auto all_rows = [&]<bool advecting>() {
        if (n == 1) {
            row.template operator()<Pair, false, false, advecting>(0);
            return;
        }
        row.template operator()<Pair, false, true, advecting>(0);
        over_levels(1, n - 2,
                    [&]<class C>(int k) { row.template operator()<C, true, true, advecting>(k); });
        row.template operator()<Pair, true, false, advecting>(n - 1);
    };
    if (switches == 0.0)
        all_rows.template operator()<false>();
    else
        all_rows.template operator()<true>();
}

// No slip: the bottom level at rest. Its diagonal is real, so that at a
// flow-boundary node the turned row keeps the bed at rest along the
// boundary too.
void no_slip_bottom_row(ColumnRows& r) {
    r.lower(1) = r.upper(1) = r.rhs(1) = Complex{};
    r.diagonal(1) = Complex{1.0, 0.0};
}

// The bottom friction tk q(1) of a slipping bed, Alp2 on the new level.
void bottom_friction(ColumnRows& r, int i, const NodeDepths& d) {
    using namespace global_3dvs;
    r.lower(1) = Complex{};
    r.diagonal(1) += global::tk(i) * dtalp2 / d.half2;
    r.rhs(1) -= dt1malp2 * global::tk(i) * q(i, 1) / d.half1;
}

// The kinematic wind stress on the surface row, half old and half new.
void surface_stress(ColumnRows& r, int i, const NodeDepths& d) {
    const int n = global_3dvs::NFEN;
    const Complex tau2{global::wsx2(i), global::wsy2(i)};
    const Complex tau1{global::wsx1(i), global::wsy1(i)};
    r.upper(n) = Complex{};
    r.rhs(n) += global_3dvs::delt * 0.5 * (tau2 / d.half2 + tau1 / d.half1);
}

// At a flow-boundary node that lets the flow slip along it: each row is
// turned so that its imaginary part fixes the normal component u cos + v sin
// at Qn = -QN / H2, and its real part is the row's tangential momentum, the
// Coriolis coupling carried by the imaginary parts of the coefficients.
void rotate_to_flow_boundary(ColumnRows& rows, int p, double H2) {
    const double c = boundaries::csii(p), s = boundaries::siii(p);
    const double Qn = -global_3dvs::qnormsp1(p) / H2;
    const Complex turn{s, c};
    for (int k = 1; k <= global_3dvs::NFEN; ++k) {
        const Complex a = rows.lower(k), b = rows.diagonal(k), u = rows.upper(k), r = rows.rhs(k);
        rows.lower(k) = a.real() * turn;
        rows.diagonal(k) = b.real() * turn;
        rows.upper(k) = u.real() * turn;
        rows.rhs(k) = Complex{r.real() * s - r.imag() * c + (a.imag() + b.imag() + u.imag()) * Qn,
                              (a.real() + b.real() + u.real()) * Qn};
    }
}

// The rows of a wet node that is not held by a specified flow.
void wet_node_rows(ColumnRows& r, int i, int it, const NodeDepths& d, int p) {
    using namespace global_3dvs;
    // The eddy viscosity of the column from the previous step's depth mean
    // and bottom stress, and its stiffness matrix.
    const bool wind = global::NWS != 0;
    const double z0 = turbulence_3d::bottom_roughness(i, d.H2);
    eddyvis(d.H2, uu(i), vv(i), wind ? global::wsx1(i) : 0.0, wind ? global::wsy1(i) : 0.0, bsx(i), bsy(i), i, it,
            z0);
    viscosity_matrix();
    // The slopes of the bed, the surface and the head over the node's wet
    // patch, and the flow through the sigma surfaces.
    const NodeGather& g = momentum_3d::gather_horizontal_terms(i);
    const NodeGradients grad = node_gradients(g, i);
    sigma_relative_velocity(i, grad);
    // The slopes of the old profile (each enters two levels) and the
    // horizontal terms.
    level_slopes(i);
    const auto levels = static_cast<std::size_t>(NFEN);
    momentum_3d::horizontal_advection(g, {advection_term.data(), levels});
    momentum_3d::biharmonic_friction(g, {biharmonic_term.data(), levels});
    // The rows, the bed, the surface; then the turn at a boundary.
    momentum_rows(r, i, global::corif(i), d, grad.G);
    if (ISlip == 0)
        no_slip_bottom_row(r);
    else
        bottom_friction(r, i, d);
    surface_stress(r, i, d);
    if (flow_boundary_with_slip(p)) rotate_to_flow_boundary(r, p, 2.0 * d.half2);
}

// The rows of node i into r, and its viscosity and diffusivity profiles,
// the ones last formed, into ev and dv.
void node_rows(ColumnRows& r, int i, int it) {
    using namespace global_3dvs;
    switch_advection(i);
    const NodeDepths d = node_depths(i);
    const int p = flow_boundary_entry(i);
    if (!has_wet_element(i))
        rest_rows(r);
    else if (specified_flow_without_slip(p))
        specified_flow_rows(r, p, 2.0 * d.half2);
    else
        wet_node_rows(r, i, it, d, p);
    const auto bytes = static_cast<std::size_t>(NFEN) * sizeof(double);
    std::memcpy(&ev(i, 1), evtot.data(), bytes);
    std::memcpy(&dv(i, 1), ntvtot.data(), bytes);
}

// The NFEN levels of a column vector, as the solvers take them.
std::span<Complex> levels(hyloma::Array1<Complex>& a) {
    return {a.data(), static_cast<std::size_t>(global_3dvs::NFEN)};
}

// The new velocity of node i, the solution of its system.
std::span<Complex> node_solution(int i) {
    return {&global_3dvs::qkp1(i, 1), static_cast<std::size_t>(global_3dvs::NFEN)};
}

// A system solved alone into the new velocity of node i.
void solve_rows(ColumnRows& r, int i) {
    tridiag(levels(r.lower), levels(r.diagonal), levels(r.upper), levels(r.rhs), node_solution(i),
            global_3dvs::NFEN);
}

// The nodes first .. first + count - 1 (count 2, 4, 8 or 12): their rows
// formed one node after the other, each into its slot, then their systems
// solved side by side straight into their new velocities.
void solve_group(int first, int count, int it) {
    ComplexSystem systems[group_size];
    for (int l = 0; l < count; ++l) {
        ColumnRows& r = slots[l];
        node_rows(r, first + l, it);
        systems[l] = {levels(r.lower), levels(r.diagonal), levels(r.upper), levels(r.rhs), node_solution(first + l)};
    }
    if (tridiag_side_by_side({systems, static_cast<std::size_t>(count)}, global_3dvs::NFEN)) return;
    // A zero pivot: each alone, so that the first one stops the run.
    for (int l = 0; l < count; ++l) solve_rows(slots[l], first + l);
}

}  // namespace

namespace momentum_3d {

void solve_vertical_momentum(std::int32_t it, double) {
    keep_scratch();
    // 1. The equal-height derivatives and Laplacian of the old velocity at
    //    every node and level, which the biharmonic term of each node reads:
    //    formed in step with the nodes' rows, each node's first as far as
    //    its terms read them, so that its patch and readings are still at
    //    hand; the rows change nothing that pass reads.
    begin_horizontal_derivatives_of_q();
    // 2. One column system per node, solved twelve (or eight, four or two)
    //    nodes at a time.
    int i = 1;
    for (; i + group_size - 1 <= mesh::NP; i += group_size) solve_group(i, group_size, it);
    for (const int count : {8, 4, 2})
        if (i + count - 1 <= mesh::NP) {
            solve_group(i, count, it);
            i += count;
        }
    if (i <= mesh::NP) {
        node_rows(slots[0], i, it);
        solve_rows(slots[0], i);
    }
    complete_horizontal_derivatives_of_q();
    // gamma holds the solution of the last node, as a node solved alone
    // leaves it.
    if (mesh::NP >= 1)
        for (int k = 1; k <= global_3dvs::NFEN; ++k) global_3dvs::gamma(k) = global_3dvs::qkp1(mesh::NP, k);
    // 3. The new velocity smoothed horizontally.
    gaussian_filter_complex(mesh::X, mesh::Y, mesh::neitab, mesh::nneigh, global_3dvs::qkp1, mesh::NP,
                            global_3dvs::NFEN, sizes::MNEI);
}

}  // namespace momentum_3d
