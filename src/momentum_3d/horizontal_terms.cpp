// The explicit horizontal terms of the 3D momentum equation; see
// horizontal_terms.hpp.
#include "momentum_3d/horizontal_terms.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "momentum_3d/work_storage.hpp"
#include "fem/lanes.hpp"
#include "vertical/equal_height.hpp"
#include "vertical/interpolation.hpp"

namespace {

using momentum_3d::keep_storage;
using momentum_3d::Complex;
using momentum_3d::NodeGather;

// A node's readings of its neighbours in a column of another depth than
// its old one (the node's rows bounded by h0), kept from step to step.
hyloma::Array1<vertical::Reading> bounded_readings;

// The level sums of the second derivatives, kept from node to node.
hyloma::Array1<Complex> sum_xx, sum_yy, sum_xy;

// The patches the first pass formed, each kept for the terms of its node a
// little later in the same step while the passes run in step: node i's in
// entry i mod kept_entries (the entry knows its node, -1 for none).
constexpr int kept_entries = 256;
struct KeptPatch {
    int node = -1;
    int count = 0;
    double A = 0.0;
};
hyloma::Array1<KeptPatch> kept;
hyloma::Array1<fem::PatchElement> kept_elements;  // (MNEI kept_entries)
// A patch formed for the terms alone.
hyloma::Array1<fem::PatchElement> own_elements;

// The first pass of the step has passed nodes 1 to first_pass_done; it is
// under way (begun and not complete) while first_pass_due.
int first_pass_done = 0;
bool first_pass_due = false;

// The extents the work storage was last taken for. Whether it still has
// them: the extents and a test of each array, so that each gather checks
// it in a few instructions.
int kept_mnei = -1, kept_nfen = -1;
bool work_storage_fits(int mnei, int nfen) {
    const NodeGather& g = momentum_3d::node_gather;
    return mnei == kept_mnei && nfen == kept_nfen && own_elements.allocated() && kept.allocated() &&
           kept_elements.allocated() && g.q.allocated() && g.aux.allocated() && g.dx.allocated() &&
           g.dy.allocated() && bounded_readings.allocated() && sum_xx.allocated() && sum_yy.allocated() &&
           sum_xy.allocated();
}

void keep_work_storage() {
    const int mnei = mesh::neitab.size(2);
    const int nfen = global_3dvs::NFEN;
    if (work_storage_fits(mnei, nfen)) return;
    NodeGather& g = momentum_3d::node_gather;
    keep_storage(own_elements, "momentum_3d_patch", mnei);
    keep_storage(kept, "momentum_3d_kept_patches", kept_entries);
    keep_storage(kept_elements, "momentum_3d_kept_patch_elements", std::max(mnei, 1) * kept_entries);
    keep_storage(g.q, "momentum_3d_q_at_height", mnei, nfen);
    keep_storage(g.aux, "momentum_3d_aux_at_height", mnei, nfen);
    keep_storage(g.dx, "momentum_3d_dx_at_height", mnei, nfen);
    keep_storage(g.dy, "momentum_3d_dy_at_height", mnei, nfen);
    keep_storage(bounded_readings, "momentum_3d_bounded_readings", std::max((mnei - 1) * nfen, 1));
    keep_storage(sum_xx, "momentum_3d_sum_xx", nfen);
    keep_storage(sum_yy, "momentum_3d_sum_yy", nfen);
    keep_storage(sum_xy, "momentum_3d_sum_xy", nfen);
    kept.fill(KeptPatch{});
    kept_mnei = mnei;
    kept_nfen = nfen;
    // Fresh storage is a fresh run: no pass of a step is under way.
    first_pass_due = false;
}

// The readings of node i's neighbours at the heights of its levels in a
// column of depth H: in the first pass, those of its old column, formed
// now; in the terms pass, those again when H is its old depth and they
// still hold: while the passes run in step, the first pass of the same
// step formed them from what is still at hand.
enum class Pass { first, fields };

std::span<const vertical::Reading> node_readings(int i, double H, Pass pass) {
    if (pass == Pass::first) return vertical::form_old_readings(i);
    if (H == fem::total_depth(global::eta1(i), mesh::DP(i))) {
        if (first_pass_due) return vertical::form_old_readings(i);
        const std::span<const vertical::Reading> old = vertical::old_readings(i);
        if (!old.empty()) return old;
    }
    const auto count = static_cast<std::size_t>((mesh::nneigh(i) - 1) * global_3dvs::NFEN);
    const std::span<vertical::Reading> out{bounded_readings.data(), count};
    vertical::form_node_readings(i, H, out);
    return out;
}

// The levels of a column of a complex field, in lanes: two levels at a
// time, a Quad holding the real and imaginary parts of levels k and k + 1,
// and an odd last level alone in a Pair. Every operation on lanes is the
// operation of std::complex part by part, so each level gets the bits it
// would get alone. body<R>(k) takes the 0-based level k.
// Four levels a turn, so the loop's own count and test are paid once for
// four levels.
template <class Body>
[[gnu::always_inline]] inline void over_levels(int n, const Body& body) {
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        body.template operator()<fem::Quad>(k);
        body.template operator()<fem::Quad>(k + 2);
    }
    if (k + 2 <= n) {
        body.template operator()<fem::Quad>(k);
        k += 2;
    }
    if (k < n) body.template operator()<fem::Pair>(k);
}
template <class R>
[[gnu::always_inline]] inline R at(const Complex* column, int k) {
    return fem::load_lanes<R>(reinterpret_cast<const double*>(column + k));
}
template <class R>
[[gnu::always_inline]] inline void put(Complex* column, int k, R value) {
    fem::store_lanes(reinterpret_cast<double*>(column + k), value);
}
// The elements 1 to count of a patch in order, the first one told apart:
// body(e, first) with first std::true_type for element 1 and
// std::false_type after it. A level sum then starts at the first element
// from nothing (sum_before) instead of from zeros stored before the loop.
template <class Body>
[[gnu::always_inline]] inline void over_elements(int count, const Body& body) {
    if (count >= 1) body(1, std::true_type{});
    for (int e = 2; e <= count; ++e) body(e, std::false_type{});
}
template <class R>
[[gnu::always_inline]] inline R sum_before(std::true_type, const Complex*, int) {
    return R{};
}
template <class R>
[[gnu::always_inline]] inline R sum_before(std::false_type, const Complex* sum, int k) {
    return at<R>(sum, k);
}

// The real parts of each level on both lanes of the level, and the
// imaginary parts.
inline fem::Quad real_parts(fem::Quad v) { return __builtin_shufflevector(v, v, 0, 0, 2, 2); }
inline fem::Pair real_parts(fem::Pair v) { return __builtin_shufflevector(v, v, 0, 0); }
inline fem::Quad imaginary_parts(fem::Quad v) { return __builtin_shufflevector(v, v, 1, 1, 3, 3); }
inline fem::Pair imaginary_parts(fem::Pair v) { return __builtin_shufflevector(v, v, 1, 1); }
// The real parts of the levels, one lane per level, and the imaginary
// parts; a real per level spread on both parts of its level; the reals of
// the levels stored side by side.
inline fem::Pair real_lanes(fem::Quad v) { return __builtin_shufflevector(v, v, 0, 2); }
inline double real_lanes(fem::Pair v) { return v[0]; }
inline fem::Pair imaginary_lanes(fem::Quad v) { return __builtin_shufflevector(v, v, 1, 3); }
inline double imaginary_lanes(fem::Pair v) { return v[1]; }
// The same for the four levels of two Quads, and a real per level of four
// levels spread on the parts of the lower two levels and of the upper two.
inline fem::Quad real_lanes(fem::Quad v, fem::Quad w) { return __builtin_shufflevector(v, w, 0, 2, 4, 6); }
inline fem::Quad imaginary_lanes(fem::Quad v, fem::Quad w) { return __builtin_shufflevector(v, w, 1, 3, 5, 7); }
inline fem::Quad lower_levels(fem::Quad v) { return __builtin_shufflevector(v, v, 0, 0, 1, 1); }
inline fem::Quad upper_levels(fem::Quad v) { return __builtin_shufflevector(v, v, 2, 2, 3, 3); }
inline fem::Quad spread(fem::Pair v) { return __builtin_shufflevector(v, v, 0, 0, 1, 1); }
inline fem::Pair spread(double v) { return fem::Pair{v, v}; }
inline void store_levels(double* p, fem::Pair v) { fem::store_lanes(p, v); }
inline void store_levels(double* p, double v) { *p = v; }

// The coefficients of a patch element held apart from the element, so the
// level loops keep them in registers while they store their sums.
struct Coefficients {
    double cx0, cx1, cx2, cy0, cy1, cy2, area;
    explicit Coefficients(const fem::PatchElement& p)
        : cx0(p.cx[0]), cx1(p.cx[1]), cx2(p.cx[2]), cy0(p.cy[0]), cy1(p.cy[1]), cy2(p.cy[2]), area(p.area) {}
    // sum cx f and sum cy f, and the weak Laplacian term from them
    // (fem::sum_cx, fem::sum_cy, fem::laplacian_term).
    template <class R>
    [[gnu::always_inline]] R sum_cx(R f0, R f1, R f2) const {
        return cx0 * f0 + cx1 * f1 + cx2 * f2;
    }
    template <class R>
    [[gnu::always_inline]] R sum_cy(R f0, R f1, R f2) const {
        return cy0 * f0 + cy1 * f1 + cy2 * f2;
    }
    template <class R>
    [[gnu::always_inline]] R laplacian_term(R sum_cx_f, R sum_cy_f) const {
        return (cx0 * sum_cx_f + cy0 * sum_cy_f) / area;
    }
};

// The columns of a gathered table at the nodes b and a of a patch element.
struct ElementColumns {
    const Complex* b;
    const Complex* a;
};

ElementColumns element_columns(const momentum_3d::LevelTable& table, const fem::PatchElement& p) {
    return {&table(p.slot_b, 1), &table(p.slot_a, 1)};
}

// Zero derivatives and Laplacian at node i, at every level.
void zero_columns(int i) {
    using namespace global_3dvs;
    std::fill_n(&d_dx_q_nodes(i, 1), NFEN, Complex{});
    std::fill_n(&d_dy_q_nodes(i, 1), NFEN, Complex{});
    std::fill_n(&biharmonic_auxiliary_var(i, 1), NFEN, Complex{});
}

// body(k) for the 0-based levels k = 0 to n - 1, four levels a turn and
// the last ones one by one: the gathers' loops then pay their own count
// and test once for four levels.
template <class Body>
[[gnu::always_inline]] inline void levels_four_a_turn(int n, const Body& body) {
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        body(k);
        body(k + 1);
        body(k + 2);
        body(k + 3);
    }
    for (; k < n; ++k) body(k);
}

// The profiles of neighbour m at the heights of the node's levels through
// the readings r of its slot: of one field, and of the three first-pass
// fields at once, each reading taken once for the three. A level's real
// and imaginary parts are read together in the lanes of a Pair, as
// std::complex reads them part by part.
[[gnu::always_inline]] inline fem::Pair read_level(const vertical::Reading& r, const Complex* column) {
    return vertical::read(r, [column](int j) { return at<fem::Pair>(column, j); });
}
void neighbour_levels(const hyloma::ColumnArray<Complex>& field, int m, const vertical::Reading* r,
                      momentum_3d::LevelTable& table, int slot) {
    const Complex* column = &field(m, 1);
    Complex* out = &table(slot, 1);
    levels_four_a_turn(global_3dvs::NFEN,
                       [&](int k) __attribute__((always_inline)) { put(out, k, read_level(r[k], column)); });
}
void neighbour_fields(int m, const vertical::Reading* r, NodeGather& g, int slot) {
    using namespace global_3dvs;
    const Complex* const aux = &biharmonic_auxiliary_var(m, 1);
    const Complex* const dx = &d_dx_q_nodes(m, 1);
    const Complex* const dy = &d_dy_q_nodes(m, 1);
    Complex* const aux_out = &g.aux(slot, 1);
    Complex* const dx_out = &g.dx(slot, 1);
    Complex* const dy_out = &g.dy(slot, 1);
    levels_four_a_turn(NFEN, [&](int k) __attribute__((always_inline)) {
        const vertical::Reading reading = r[k];
        put(aux_out, k, read_level(reading, aux));
        put(dx_out, k, read_level(reading, dx));
        put(dy_out, k, read_level(reading, dy));
    });
}

// The patch of node i into the gather, and, when an element takes part,
// the neighbours' tables at the heights of its levels in a column of depth
// H: of the old velocity for the first pass, of the three first-pass
// fields for the terms. The node's own values are read from the fields.

void gather(int i, double H, Pass pass) {
    const bool first_pass = pass == Pass::first;
    using namespace global_3dvs;
    NodeGather& g = momentum_3d::node_gather;
    g.node = i;
    const int mnei = kept_mnei;
    KeptPatch& entry = kept(i % kept_entries + 1);
    fem::PatchElement* const at_entry = &kept_elements((i % kept_entries) * mnei + 1);
    if (first_pass) {
        // Formed into the node's entry, for its terms.
        g.elements = at_entry;
        g.count = fem::wet_patch(i, {at_entry, static_cast<std::size_t>(mnei)}, g.A);
        entry = {i, g.count, g.A};
    } else if (first_pass_due && entry.node == i) {
        g.elements = at_entry;
        g.count = entry.count;
        g.A = entry.A;
    } else {
        g.elements = own_elements.data();
        g.count = fem::wet_patch(i, {own_elements.data(), static_cast<std::size_t>(mnei)}, g.A);
    }
    if (g.count == 0) return;
    const vertical::Reading* r = node_readings(i, H, pass).data();
    for (int slot = 2; slot <= mesh::nneigh(i); ++slot, r += NFEN) {
        const int m = mesh::neitab(i, slot);
        if (first_pass)
            neighbour_levels(q, m, r, g.q, slot);
        else
            neighbour_fields(m, r, g, slot);
    }
}

// The patch gradient and Laplacian of the gathered old velocity at every
// level of node i, into its columns of the three first-pass fields: the
// element sums gather there level by level, then are divided by A.
void patch_derivatives(const NodeGather& g, int i) {
    using namespace global_3dvs;
    const int n = NFEN;
    Complex* const sx = &d_dx_q_nodes(i, 1);
    Complex* const sy = &d_dy_q_nodes(i, 1);
    Complex* const sl = &biharmonic_auxiliary_var(i, 1);
    const Complex* const qi = &q(i, 1);
    over_elements(g.count, [&](int e, auto first) {
        const Coefficients c(g.element(e));
        const ElementColumns q_at = element_columns(g.q, g.element(e));
        over_levels(n, [&]<class R>(int k) __attribute__((always_inline)) {
            const R f0 = at<R>(qi, k), f1 = at<R>(q_at.b, k), f2 = at<R>(q_at.a, k);
            const R cx = c.sum_cx(f0, f1, f2), cy = c.sum_cy(f0, f1, f2);
            put(sx, k, sum_before<R>(first, sx, k) + cx);
            put(sy, k, sum_before<R>(first, sy, k) + cy);
            put(sl, k, sum_before<R>(first, sl, k) + c.laplacian_term(cx, cy));
        });
    });
    // Over A (fem::patch_mean, fem::patch_laplacian).
    const double A = g.A;
    if (A == 0.0) {
        std::fill_n(sx, n, Complex{});
        std::fill_n(sy, n, Complex{});
        std::fill_n(sl, n, Complex{});
        return;
    }
    over_levels(n, [&]<class R>(int k) __attribute__((always_inline)) {
        put(sx, k, at<R>(sx, k) / A);
        put(sy, k, at<R>(sy, k) / A);
        put(sl, k, -3.0 * at<R>(sl, k) / A);
    });
}

// Delta^5 of the modified Leith viscosity, Delta = sqrt(A / 2) the root of
// the patch area.
double leith_length_power(double A) {
    const double delta = std::sqrt(A / 2.0);
    const double delta2 = delta * delta;
    return delta2 * delta2 * delta;
}

// The modified Leith viscosity (m^4/s) of the second derivatives u_xx + i
// v_xx, u_yy + i v_yy, u_xy + i v_xy of one or more levels (a lane each),
// at least 0.01.
template <class R>
[[gnu::always_inline]] inline R leith_viscosity(R u_xx, R v_xx, R u_yy, R v_yy, R u_xy, R v_xy, double delta5) {
    // 2.5^6 under the root makes the coefficient 2.5^3; 8 pi^3 below.
    constexpr double coefficient_squared = 244.140625;
    constexpr double eight_pi_cubed = 248.05021353956445;
    constexpr double least = 0.01;
    const R vorticity_gradient = fem::sqrt_lanes((v_xx - u_xy) * (v_xx - u_xy) + (v_xy - u_yy) * (v_xy - u_yy));
    const R divergence_gradient = fem::sqrt_lanes((u_xx + v_xy) * (u_xx + v_xy) + (u_xy + v_yy) * (u_xy + v_yy));
    const R nu = fem::sqrt_lanes(coefficient_squared * divergence_gradient * divergence_gradient +
                                 coefficient_squared * vorticity_gradient * vorticity_gradient) *
                 delta5 / eight_pi_cubed;
    // std::max(nu, least), lane by lane.
    return nu < least ? least : nu;
}

// The first pass at node i: its viscosity emptied, its patch and its
// neighbours' old velocity at the heights of its levels in its old,
// unbounded column, then the gradient and the Laplacian of each level.
void first_pass_node(int i) {
    using namespace global_3dvs;
    auto& viscosity = biharmonic_viscosity_modified_leith;
    const int levels = viscosity.size(2);
    if (levels > 0) std::fill_n(&viscosity(i, 1), levels, 0.0);
    const double H = fem::total_depth(global::eta1(i), mesh::DP(i));
    NodeGather& g = momentum_3d::node_gather;
    gather(i, H, Pass::first);
    if (g.count != 0)
        patch_derivatives(g, i);
    else
        zero_columns(i);
}

// The first pass through node n.
void first_pass_through(int n) {
    while (first_pass_done < n) first_pass_node(++first_pass_done);
}

// The last node whose first-pass fields the terms of node i read: i and
// its neighbours.
int reach(int i) {
    int last = i;
    for (int slot = 2; slot <= mesh::nneigh(i); ++slot) last = std::max(last, mesh::neitab(i, slot));
    return last;
}

}  // namespace

namespace momentum_3d {

void begin_horizontal_derivatives_of_q() {
    using namespace global_3dvs;
    // 1. The viscosity starts empty every step: a node whose terms are not
    //    taken keeps zeros (the three derivative fields of each node are
    //    written as the node is passed, zeros without a wet element). Each
    //    node's levels are emptied as the node is passed, the rows past NP
    //    here.
    auto& viscosity = biharmonic_viscosity_modified_leith;
    const int rows = viscosity.size(1);
    const int levels = viscosity.size(2);
    if (rows > mesh::NP) std::fill_n(&viscosity(mesh::NP + 1, 1), (rows - mesh::NP) * levels, 0.0);
    // The readings of the old columns at equal height, for both passes:
    // each node's formed as the node is gathered.
    vertical::begin_old_readings();
    keep_work_storage();
    first_pass_done = 0;
    first_pass_due = true;
}

void complete_horizontal_derivatives_of_q() {
    first_pass_through(mesh::NP);
    first_pass_due = false;
    // The gather of the first pass is not a node's gather of the terms.
    node_gather.node = 0;
}

void horizontal_derivatives_of_q() {
    begin_horizontal_derivatives_of_q();
    complete_horizontal_derivatives_of_q();
}

namespace {
// The old column bounded by h0, as every explicit term of the node.
double bounded_old_depth(int i) { return std::max(global::h0, fem::total_depth(global::eta1(i), mesh::DP(i))); }
}  // namespace

const NodeGather& gather_horizontal_terms(int i) {
    keep_work_storage();
    if (first_pass_due) first_pass_through(std::min(reach(i), mesh::NP));
    gather(i, bounded_old_depth(i), Pass::fields);
    return node_gather;
}

void horizontal_advection(const NodeGather& g, std::span<Complex> adv) {
    const int i = g.node;
    const int n = static_cast<int>(adv.size());
    const double switches = global::ifnlct * global::sponge(i);
    if (g.count == 0 || switches == 0.0) {
        std::fill(adv.begin(), adv.end(), Complex{});
        return;
    }
    // Level-k values of the element's own nodes: the advection runs along
    // the sigma surface.
    Complex* const sum = adv.data();
    const Complex* const qi = &global_3dvs::q(i, 1);
    over_elements(g.count, [&](int e, auto first) {
        const fem::PatchElement& p = g.element(e);
        const Coefficients c(p);
        const Complex* const qb = &global_3dvs::q(p.b, 1);
        const Complex* const qa = &global_3dvs::q(p.a, 1);
        over_levels(n, [&]<class R>(int k) __attribute__((always_inline)) {
            const R f0 = at<R>(qi, k), f1 = at<R>(qb, k), f2 = at<R>(qa, k);
            const R mean = (f0 + f1 + f2) / 3.0;
            put(sum, k, sum_before<R>(first, sum, k) + (real_parts(mean) * c.sum_cx(f0, f1, f2) +
                                                        imaginary_parts(mean) * c.sum_cy(f0, f1, f2)));
        });
    });
    const double A = g.A;
    over_levels(n, [&]<class R>(int k)
                       __attribute__((always_inline)) { put(sum, k, switches * at<R>(sum, k) / A); });
}

void biharmonic_friction(const NodeGather& g, std::span<Complex> bh) {
    using namespace global_3dvs;
    const int i = g.node;
    const int n = static_cast<int>(bh.size());
    if (g.count == 0) {
        std::fill(bh.begin(), bh.end(), Complex{});
        return;
    }
    Complex* const xx = sum_xx.data();
    Complex* const yy = sum_yy.data();
    Complex* const xy = sum_xy.data();
    Complex* const sl = bh.data();
    // The second derivatives from the first-pass derivatives Dx, Dy and the
    // Laplacian of L, all at equal height, node i's own values at i.
    const Complex* const dxi = &d_dx_q_nodes(i, 1);
    const Complex* const dyi = &d_dy_q_nodes(i, 1);
    const Complex* const li = &biharmonic_auxiliary_var(i, 1);
    over_elements(g.count, [&](int e, auto first) {
        const Coefficients c(g.element(e));
        const ElementColumns dx = element_columns(g.dx, g.element(e));
        const ElementColumns dy = element_columns(g.dy, g.element(e));
        const ElementColumns l = element_columns(g.aux, g.element(e));
        over_levels(n, [&]<class R>(int k) __attribute__((always_inline)) {
            const R dx0 = at<R>(dxi, k), dx1 = at<R>(dx.b, k), dx2 = at<R>(dx.a, k);
            const R dy0 = at<R>(dyi, k), dy1 = at<R>(dy.b, k), dy2 = at<R>(dy.a, k);
            put(xx, k, sum_before<R>(first, xx, k) + c.sum_cx(dx0, dx1, dx2));
            put(yy, k, sum_before<R>(first, yy, k) + c.sum_cy(dy0, dy1, dy2));
            put(xy, k, sum_before<R>(first, xy, k) + c.sum_cx(dy0, dy1, dy2));
            const R l0 = at<R>(li, k), l1 = at<R>(l.b, k), l2 = at<R>(l.a, k);
            put(sl, k, sum_before<R>(first, sl, k) + c.laplacian_term(c.sum_cx(l0, l1, l2), c.sum_cy(l0, l1, l2)));
        });
    });
    // The second derivatives and the patch Laplacian of L (nothing without
    // an area); then the viscosity of each level, kept, times that
    // Laplacian: one pass, the square roots of four levels at a time.
    const double A = g.A;
    const double delta5 = leith_length_power(A);
    double* const viscosity = &biharmonic_viscosity_modified_leith(i, 1);
    // The sums of levels k and k + 1 (R = Quad) or level k (Pair) over A.
    const auto over_area = [&]<class R>(int k) __attribute__((always_inline)) {
        R uxx{}, uyy{}, uxy{}, l{};
        if (A != 0.0) {
            uxx = at<R>(xx, k) / A;
            uyy = at<R>(yy, k) / A;
            uxy = at<R>(xy, k) / A;
            l = -3.0 * at<R>(sl, k) / A;
        }
        return std::array<R, 4>{uxx, uyy, uxy, l};
    };
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const auto d = over_area.template operator()<fem::Quad>(k);
        const auto e = over_area.template operator()<fem::Quad>(k + 2);
        const fem::Quad nu = leith_viscosity(real_lanes(d[0], e[0]), imaginary_lanes(d[0], e[0]),
                                             real_lanes(d[1], e[1]), imaginary_lanes(d[1], e[1]),
                                             real_lanes(d[2], e[2]), imaginary_lanes(d[2], e[2]), delta5);
        fem::store_lanes(viscosity + k, nu);
        put(sl, k, lower_levels(nu) * d[3]);
        put(sl, k + 2, upper_levels(nu) * e[3]);
    }
    over_levels(n - k, [&]<class R>(int j) __attribute__((always_inline)) {
        const auto d = over_area.template operator()<R>(k + j);
        const auto nu = leith_viscosity(real_lanes(d[0]), imaginary_lanes(d[0]), real_lanes(d[1]),
                                        imaginary_lanes(d[1]), real_lanes(d[2]), imaginary_lanes(d[2]), delta5);
        store_levels(viscosity + k + j, nu);
        put(sl, k + j, spread(nu) * d[3]);
    });
}

}  // namespace momentum_3d
