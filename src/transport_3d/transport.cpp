// The salinity and temperature transport of a 3D run; see transport.hpp.
#include "transport_3d/transport.hpp"

#include <algorithm>
#include <complex>
#include <span>
#include <type_traits>

#include "fem/element.hpp"
#include "fem/lanes.hpp"
#include "fem/patch.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"
#include "momentum_3d/work_storage.hpp"
#include "nodalattr/nodalattr.hpp"
#include "transport_3d/boundary_faces.hpp"
#include "transport_3d/surface_heat_flux.hpp"
#include "transport_3d/tridag2.hpp"
#include "vertical/equal_height.hpp"
#include "vertical/interpolation.hpp"

namespace {

using fem::store_lanes;
using momentum_3d::keep_storage;

// The level loops take several levels at a time (fem::over_lanes), each
// lane one level with the operations of that level in their order, so
// every level keeps the bits it would have alone.

// The lanes of R of an array from its 0-based index k.
template <class R>
[[gnu::always_inline]] inline R at(const double* p, int k) {
    return fem::load_lanes<R>(p + k);
}

// The work of one call, kept from the first call on so that the time steps
// allocate nothing; every call sets what it reads.
struct Work {
    transport_3d::InflowSums faces;  // B
    hyloma::Array1<fem::PatchElement> elements;
    const fem::PatchElement* patch = nullptr;  // the node's patch: elements or its kept slot
    int count = 0;                             // taking-part elements of the node
    double S = 0.0;  // their sum of twice the areas
    // Values at the heights of the node's levels, (NFEN, MNEI):
    // column j the neighbour of slot j of the node's neitab row (column 1
    // is not used: the node's own are its level values).
    hyloma::Array2<double> at_height;
    // Each node's readings of its neighbours at the heights of its levels
    // in its old, unbounded column: the shared set of the step, looked up
    // once per call.
    hyloma::Array1<const vertical::Reading*> old_readings;
    // The readings of a node in a column of another depth ((MNEI - 1) NFEN).
    hyloma::Array1<vertical::Reading> other_readings;
    // The systems of the group of nodes solved together, NFEN each per
    // node of the group, and the slot of the node whose rows are formed.
    hyloma::Array1<double> lower, diagonal, upper, right;
    int system = 0;
    // The node's level terms, NFEN each.
    hyloma::Array1<double> e;          // diffusion coefficients of the intervals
    hyloma::Array1<double> d1, d2, d3;  // the diffusion matrix rows
    hyloma::Array1<double> dsigma;     // sigma_k+1 - sigma_k
    hyloma::Array1<double> up, down;   // (sigma_k + 1) / 2, (sigma_k - 1) / 2
    bool constant_diffusion = false;   // d1, d2, d3 formed for the whole call
    hyloma::Array1<double> g;          // vertical gradient of the node's column
    hyloma::Array1<double> zeta;       // the surface of the step at every node
    hyloma::Array1<double> omega;      // sigma-relative vertical velocity
    hyloma::Array1<double> advection;  // A_k
    hyloma::Array1<double> laplacian;  // patch Laplacian at equal height
    hyloma::Array1<double> R;          // C - dt T
};
Work work;

// The columns of this many consecutive nodes are solved side by side.
constexpr int systems_together = 4;

// The rows of one node's system: its three diagonals and its right side.
struct SystemRows {
    double* lower;
    double* diagonal;
    double* upper;
    double* right;
};
// The rows of the node being formed, at its slot of the group.
SystemRows rows_of_system() {
    const int at = work.system * global_3dvs::NFEN;
    return {work.lower.data() + at, work.diagonal.data() + at, work.upper.data() + at, work.right.data() + at};
}

void keep_work_storage() {
    const int np = mesh::NP;
    const int nfen = global_3dvs::NFEN;
    const int mnei = mesh::neitab.size(2);
    keep_storage(work.elements, "trans_3d_patch", mnei);
    keep_storage(work.at_height, "trans_3d_at_height", nfen, mnei);
    keep_storage(work.old_readings, "trans_3d_old_readings", np);
    keep_storage(work.other_readings, "trans_3d_other_readings", std::max((mnei - 1) * nfen, 1));
    keep_storage(work.lower, "trans_3d_lower", systems_together * nfen);
    keep_storage(work.diagonal, "trans_3d_diagonal", systems_together * nfen);
    keep_storage(work.upper, "trans_3d_upper", systems_together * nfen);
    keep_storage(work.right, "trans_3d_right", systems_together * nfen);
    keep_storage(work.e, "trans_3d_diffusion", nfen);
    keep_storage(work.d1, "trans_3d_diffusion_lower", nfen);
    keep_storage(work.d2, "trans_3d_diffusion_diagonal", nfen);
    keep_storage(work.d3, "trans_3d_diffusion_upper", nfen);
    keep_storage(work.dsigma, "trans_3d_dsigma", nfen);
    keep_storage(work.up, "trans_3d_level_up", nfen);
    keep_storage(work.down, "trans_3d_level_down", nfen);
    keep_storage(work.g, "trans_3d_vertical_gradient", nfen);
    keep_storage(work.zeta, "trans_3d_surface", np);
    keep_storage(work.omega, "trans_3d_omega", nfen);
    keep_storage(work.advection, "trans_3d_advection", nfen);
    keep_storage(work.laplacian, "trans_3d_laplacian", nfen);
    keep_storage(work.R, "trans_3d_explicit", nfen);
}

// The patches of the nodes whose columns are still to be solved in the
// sweep, kept from their Laplacian to their column (slot i mod size of
// node i, MNEI elements each) when the neighbour lists reach ahead by
// little enough for them to stay in the cache; else each is gathered again.
struct KeptPatches {
    hyloma::Array1<fem::PatchElement> elements;
    hyloma::Array1<int> count;
    hyloma::Array1<double> S;
    int size = 0;  // nodes held, 0 when none is kept
};
KeptPatches kept;
constexpr int most_kept_patches = 4096;

void keep_patches(int lag) {
    const int mnei = mesh::neitab.size(2);
    kept.size = lag < most_kept_patches ? lag + 1 : 0;
    if (kept.size == 0) return;
    keep_storage(kept.elements, "trans_3d_kept_patches", kept.size * mnei);
    keep_storage(kept.count, "trans_3d_kept_patch_counts", kept.size);
    keep_storage(kept.S, "trans_3d_kept_patch_areas", kept.size);
}

// The wet patch of node i, into its slot where patches are kept, else
// into the work.
void gather_patch(int i) {
    const int mnei = mesh::neitab.size(2);
    fem::PatchElement* to = kept.size == 0 ? work.elements.data() : &kept.elements((i % kept.size) * mnei + 1);
    work.count = fem::wet_patch(i, {to, static_cast<std::size_t>(mnei)}, work.S);
    work.patch = to;
    if (kept.size == 0) return;
    kept.count(i % kept.size + 1) = work.count;
    kept.S(i % kept.size + 1) = work.S;
}
// The patch of node i gathered before in the sweep, from its slot.
void recall_patch(int i) {
    if (kept.size == 0) {
        gather_patch(i);
        return;
    }
    const int mnei = mesh::neitab.size(2);
    const int slot = i % kept.size;
    work.count = kept.count(slot + 1);
    work.S = kept.S(slot + 1);
    work.patch = &kept.elements(slot * mnei + 1);
}
std::span<const fem::PatchElement> patch() { return {work.patch, static_cast<std::size_t>(work.count)}; }

// The column of node n of a level-side-by-side field.
const double* profile(const hyloma::ColumnArray<double>& field, int n) { return &field(n, 1); }

// Every node's readings of its neighbours at the heights of its levels in
// its old, unbounded column: the shared set of the step, a set no pass has
// formed yet formed here, once for both fields of the step.
void look_up_old_readings() {
    for (int n = 1; n <= mesh::NP; ++n) work.old_readings(n) = vertical::old_readings_at_hand(n).data();
}

// The profile p read at the node's heights by the readings r. The surface
// reading of a neighbour reads one level or two as the neighbour's column
// is shallower or deeper, which no branch predicts: it is read without one.
void read_column(const double* p, const vertical::Reading* r, double* out) {
    const auto level = [p](int j) { return p[j]; };
    const int surface = global_3dvs::NFEN - 1;
#pragma GCC unroll 2
    for (int k = 0; k < surface; ++k) out[k] = vertical::read(r[k], level);
    out[surface] = vertical::read_without_branch(r[surface], p);
}

// The field at the heights of the levels of node i in a column of depth
// H: each neighbour's old profile (depth ifnlfa eta1 + DP, not bounded)
// read at those heights. The old unbounded column takes the readings of
// the step; any other depth forms its own.
void values_at_height(const hyloma::ColumnArray<double>& field, int i, double H) {
    const int nfen = global_3dvs::NFEN;
    const vertical::Reading* r = work.old_readings(i);
    if (H != fem::total_depth(global::eta1(i), mesh::DP(i))) {
        const auto count = static_cast<std::size_t>((mesh::nneigh(i) - 1) * nfen);
        vertical::form_node_readings(i, H, {work.other_readings.data(), count});
        r = work.other_readings.data();
    }
    for (int slot = 2; slot <= mesh::nneigh(i); ++slot, r += nfen)
        read_column(profile(field, mesh::neitab(i, slot)), r, &work.at_height(1, slot));
}

// The old velocity of node n, u and v of each level side by side.
const double* velocity_column(int n) { return reinterpret_cast<const double*>(&global_3dvs::q(n, 1)); }

// The lanes of R of u and of v from the 0-based level k of such a
// column, the velocity from each lane of R of the pairs (u, v) it holds:
// an operation on the pairs is the operation on u and on v.
template <class R>
struct VelocityLanes;
template <>
struct VelocityLanes<fem::Quad> {
    fem::Quad low, high;  // (u, v) of the levels k, k + 1, and k + 2, k + 3
    static VelocityLanes load(const double* q, int k) {
        return {fem::load_lanes<fem::Quad>(q + 2 * k), fem::load_lanes<fem::Quad>(q + 2 * k + 4)};
    }
    fem::Quad u() const { return __builtin_shufflevector(low, high, 0, 2, 4, 6); }
    fem::Quad v() const { return __builtin_shufflevector(low, high, 1, 3, 5, 7); }
};
template <>
struct VelocityLanes<fem::Pair> {
    fem::Quad pairs;  // (u, v) of the levels k, k + 1
    static VelocityLanes load(const double* q, int k) { return {fem::load_lanes<fem::Quad>(q + 2 * k)}; }
    fem::Pair u() const { return __builtin_shufflevector(pairs, pairs, 0, 2); }
    fem::Pair v() const { return __builtin_shufflevector(pairs, pairs, 1, 3); }
};
template <>
struct VelocityLanes<double> {
    fem::Pair pair;  // (u, v) of level k
    static VelocityLanes load(const double* q, int k) { return {fem::load_lanes<fem::Pair>(q + 2 * k)}; }
    double u() const { return pair[0]; }
    double v() const { return pair[1]; }
};
// The mean (q_i + q_b + q_a) / 3 of the velocity of three columns at the
// levels of R from k, u and v of each level side by side.
template <class R>
[[gnu::always_inline]] inline VelocityLanes<R> mean_velocity(const double* q, const double* q_b, const double* q_a,
                                                              int k) {
    using V = VelocityLanes<R>;
    const V i = V::load(q, k), b = V::load(q_b, k), a = V::load(q_a, k);
    if constexpr (std::is_same_v<R, fem::Quad>)
        return {(i.low + b.low + a.low) / 3.0, (i.high + b.high + a.high) / 3.0};
    else if constexpr (std::is_same_v<R, fem::Pair>)
        return {(i.pairs + b.pairs + a.pairs) / 3.0};
    else
        return {(i.pair + b.pair + a.pair) / 3.0};
}

// The patch Laplacian of the values gathered at equal height, own the
// node's own level values, at every level into out.
// The elements are taken one after the other, each over all levels with its
// coefficients held, the sum of every level still in element order.
void laplacian_at_heights(const double* own, double* out) {
    const int n = global_3dvs::NFEN;
    std::fill(out, out + n, 0.0);
    // Each element is copied: its coefficients then stay in registers
    // over the levels, as the stores cannot reach them.
    for (const fem::PatchElement& element : patch()) {
        const fem::PatchElement p = element;
        const double* at_b = &work.at_height(1, p.slot_b);
        const double* at_a = &work.at_height(1, p.slot_a);
        fem::over_lanes(n, [&]<class R>(int k) {
            const R f[3] = {at<R>(own, k), at<R>(at_b, k), at<R>(at_a, k)};
            store_lanes(out + k, at<R>(out, k) + fem::laplacian_term(p, f));
        });
    }
    fem::over_lanes(n, [&]<class R>(int k) { store_lanes(out + k, fem::patch_laplacian(at<R>(out, k), work.S)); });
}

// L at node i = the patch Laplacian of C at equal height, heights from the
// old unbounded depth; 0 where no element takes part.
void laplacian_at(const hyloma::ColumnArray<double>& C, int i) {
    auto& L = global_3dvs::biharmonic_auxiliary_var_salortemp;
    gather_patch(i);
    if (work.count == 0) {
        for (int k = 1; k <= global_3dvs::NFEN; ++k) L(i, k) = 0.0;
        return;
    }
    values_at_height(C, i, fem::total_depth(global::eta1(i), mesh::DP(i)));
    laplacian_at_heights(profile(C, i), &L(i, 1));
}

// How far the neighbour lists reach ahead: the most by which a neighbour's
// number exceeds its node's.
// The table is walked slot by slot, along its columns.
int neighbour_reach() {
    int reach = 0;
    for (int slot = 2; slot <= mesh::neitab.size(2); ++slot) {
        const int* neighbour = &mesh::neitab(1, slot);
        for (int i = 1; i <= mesh::NP; ++i)
            if (slot <= mesh::nneigh(i)) reach = std::max(reach, neighbour[i - 1] - i);
    }
    return reach;
}

// The advection switch of node i from the advection-state attribute: off
// where the still-water depth is below the attribute's value.
void advection_switch(int i) {
    if (!nodalattributes::loadadvectionstate) return;
    global::ifnlct = mesh::DP(i) < nodalattributes::advectionstate(i) ? 0 : global::ifnlcte;
}

// A node is wet when an element around it is on and has three wet nodes.
bool node_is_wet(int i) {
    int listed = 0;
    for (int j = 1; j <= mesh::neitabele.size(2) && listed < mesh::nodele(i); ++j) {
        const int e = mesh::neitabele(i, j);
        if (e == 0) continue;
        ++listed;
        if (global::noff(e) != 0 && global::nodecode(mesh::nm(e, 1)) != 0 &&
            global::nodecode(mesh::nm(e, 2)) != 0 && global::nodecode(mesh::nm(e, 3)) != 0)
            return true;
    }
    return false;
}

// The level spacing sigma_k+1 - sigma_k of the grid, and the weights
// (sigma_k + 1) / 2 and (sigma_k - 1) / 2 of the surface and the bed at
// each level.
void level_spacing() {
    using global_3dvs::sigma;
    for (int k = 1; k <= global_3dvs::NFEN - 1; ++k) work.dsigma(k) = sigma(k + 1) - sigma(k);
    for (int k = 1; k <= global_3dvs::NFEN; ++k) {
        work.up(k) = (sigma(k) + 1.0) / 2.0;
        work.down(k) = (sigma(k) - 1.0) / 2.0;
    }
}

// The diffusivity profile of node i, the coefficients of its intervals,
// e_k = (K_k + K_k+1) / 2 / (sigma_k+1 - sigma_k), and the rows
// D(k, 1), D(k, 2), D(k, 3) of the diffusion matrix; the ends are closed.
// A constant diffusivity gives every node the same matrix: it is formed
// at the first wet node of the call and kept.
void diffusion_matrix(int i, double vertical) {
    using namespace global_3dvs;
    const int n = NFEN;
    double* K = ntvtot.data();
    if (IEVC == 50 || IEVC == 51) {
        std::copy(&dv(i, 1), &dv(i, 1) + n, K);
    } else {
        if (work.constant_diffusion) return;
        work.constant_diffusion = true;
        std::fill(K, K + n, vertical);
    }
    double* e = work.e.data();
    const double* dsigma = work.dsigma.data();
    for (int k = 0; k < n - 1; ++k) e[k] = (K[k] + K[k + 1]) / 2.0 / dsigma[k];
    double* d1 = work.d1.data();
    double* d2 = work.d2.data();
    double* d3 = work.d3.data();
    for (int k = 0; k < n; ++k) {
        const double lower = k > 0 ? -e[k - 1] : 0.0;
        const double upper = k < n - 1 ? -e[k] : 0.0;
        d1[k] = lower;
        d2[k] = -lower - upper;
        d3[k] = upper;
    }
}

// The surface zeta = ifnlfa (eta1 + eta2) / 2 of the step at every node,
// formed once for the patches of all nodes.
void surface_of_step() {
    for (int n = 1; n <= mesh::NP; ++n) work.zeta(n) = global::ifnlfa * (global::eta1(n) + global::eta2(n)) / 2.0;
}

// The vertical velocity of node i relative to its sigma levels, with the
// surface zeta moving at (eta2 - eta1) / dt.
void sigma_relative_velocity(int i) {
    using namespace global_3dvs;
    const auto dp = fem::patch_gradient(patch(), work.S, i, [](int n) { return mesh::DP(n); });
    const double* const surface = &work.zeta(1);
    const auto zeta = fem::patch_gradient(patch(), work.S, i, [surface](int n) { return surface[n - 1]; });
    const double dzeta_dt = (global::eta2(i) - global::eta1(i)) / delt;
    const double* q = velocity_column(i);
    const double* w = &wz(i, 1);
    double* omega = work.omega.data();
    fem::over_lanes(NFEN, [&]<class R>(int k) {
        const R up = at<R>(work.up.data(), k);
        const R down = at<R>(work.down.data(), k);
        const VelocityLanes<R> velocity = VelocityLanes<R>::load(q, k);
        store_lanes(omega + k, at<R>(w, k) - up * dzeta_dt - (up * zeta.x + down * dp.x) * velocity.u() -
                                   (up * zeta.y + down * dp.y) * velocity.v());
    });
}

// The vertical gradient g_k = (C_k+1 - C_k) / (sigma_k+1 - sigma_k) of the
// column c of a node.
void vertical_gradients(const double* c) {
    double* g = work.g.data();
    const double* dsigma = work.dsigma.data();
    fem::over_lanes(global_3dvs::NFEN - 1, [&]<class R>(int k) {
        store_lanes(g + k, (at<R>(c, k + 1) - at<R>(c, k)) / at<R>(dsigma, k));
    });
}

// The columns of the mass matrix: sub-diagonal, diagonal, super-diagonal.
struct MassColumns {
    const double* lower;
    const double* diagonal;
    const double* upper;
};
MassColumns mass_columns() {
    using global_3dvs::inm;
    return {&inm(1, 1), &inm(1, 2), &inm(1, 3)};
}

// V_k at level k (0-based) without its switches and h1: the sigma-relative
// velocity across the levels; the level below is absent at the bottom and
// the one above at the surface. R holds one level or several side by side.
template <class R, bool bottom, bool surface>
[[gnu::always_inline]] inline R vertical_advection_sum(const MassColumns& m, int k) {
    const double* omega = work.omega.data();
    const double* g = work.g.data();
    R sum{};
    if constexpr (!bottom)
        sum += at<R>(m.lower, k) * (2.0 * at<R>(omega, k) + at<R>(omega, k - 1)) * at<R>(g, k - 1);
    if constexpr (!surface) sum += at<R>(m.upper, k) * (2.0 * at<R>(omega, k) + at<R>(omega, k + 1)) * at<R>(g, k);
    return sum;
}

// E_k at level k (0-based) without h1^2: the diffusion D C of the old
// level, c the node's column.
template <class R, bool bottom, bool surface>
[[gnu::always_inline]] inline R explicit_diffusion_sum(const double* c, int k) {
    R sum = at<R>(work.d2.data(), k) * at<R>(c, k);
    if constexpr (!bottom) sum = at<R>(work.d1.data(), k) * at<R>(c, k - 1) + sum;
    if constexpr (!surface) sum += at<R>(work.d3.data(), k) * at<R>(c, k + 1);
    return sum;
}

// The mass matrix applied to R at level k (0-based).
template <class R, bool bottom, bool surface>
[[gnu::always_inline]] inline R mass_times_R(const MassColumns& m, int k) {
    const double* R_ = work.R.data();
    R r = at<R>(m.diagonal, k) * at<R>(R_, k);
    if constexpr (!bottom) r = at<R>(m.lower, k) * at<R>(R_, k - 1) + r;
    if constexpr (!surface) r += at<R>(m.upper, k) * at<R>(R_, k + 1);
    return r;
}

// The quantities of a node's rows that do not change from level to level.
struct RowScalars {
    double dt, alpha, beta, h1, h2sq, switches, S, F;
    const double* c;   // the node's old column
    SystemRows to;     // where its rows go
    const double* B;   // its boundary faces, null where no face reaches it
    double no_inflow;  // 3 dt B / S where no face reaches the node (B = 0)
};

// Row k (0-based) of the node's system, or the rows k, k + 1, ... of the
// lanes of R.
template <class R, bool bottom, bool surface>
[[gnu::always_inline]] inline void row(const MassColumns& m, const RowScalars& q, int k) {
    store_lanes(q.to.lower + k, at<R>(m.lower, k) + q.alpha * at<R>(work.d1.data(), k) / q.h2sq);
    store_lanes(q.to.diagonal + k, at<R>(m.diagonal, k) + q.alpha * at<R>(work.d2.data(), k) / q.h2sq);
    store_lanes(q.to.upper + k, at<R>(m.upper, k) + q.alpha * at<R>(work.d3.data(), k) / q.h2sq);
    R V{};
    if (q.switches != 0.0) V = q.switches * vertical_advection_sum<R, bottom, surface>(m, k) / q.h1;
    const R E = explicit_diffusion_sum<R, bottom, surface>(q.c, k) / (q.h1 * q.h1);
    R r = mass_times_R<R, bottom, surface>(m, k);
    r = r - q.dt * V - q.beta * E;
    if (q.S != 0.0) {
        if (q.B != nullptr)
            r += 3.0 * q.dt * at<R>(q.B, k) / q.S;
        else
            r += q.no_inflow;
    }
    if constexpr (surface) r += q.F;
    store_lanes(q.to.right + k, r);
}

// The rows of the node's system: the bottom and the surface without their
// outer levels, the levels between several at a time.
void rows(const MassColumns& m, const RowScalars& q) {
    const int n = global_3dvs::NFEN;
    row<double, true, false>(m, q, 0);
    fem::over_lanes(n - 2, [&]<class R>(int j) { row<R, false, false>(m, q, j + 1); });
    row<double, false, true>(m, q, n - 1);
}

// A_k at every level into work.advection: the old velocity of level k
// along the sigma level, each element with the mean velocity and the
// values of its own nodes; the elements one after the other, each over all
// levels.
void horizontal_advection(const hyloma::ColumnArray<double>& field, int i) {
    const int n = global_3dvs::NFEN;
    double* out = work.advection.data();
    const double switches = global::ifnlct * global::sponge(i);
    std::fill(out, out + n, 0.0);
    if (work.count == 0 || switches == 0.0) return;
    const double* C = profile(field, i);
    const double* q = velocity_column(i);
    for (const fem::PatchElement& element : patch()) {
        const fem::PatchElement p = element;
        const double* C_b = profile(field, p.b);
        const double* C_a = profile(field, p.a);
        const double* q_b = velocity_column(p.b);
        const double* q_a = velocity_column(p.a);
        fem::over_lanes(n, [&]<class R>(int k) {
            const R f[3] = {at<R>(C, k), at<R>(C_b, k), at<R>(C_a, k)};
            const VelocityLanes<R> mean = mean_velocity<R>(q, q_b, q_a, k);
            const R U = mean.u(), V = mean.v();
            store_lanes(out + k, at<R>(out, k) + (U * fem::sum_cx(p, f) + V * fem::sum_cy(p, f)));
        });
    }
    fem::over_lanes(n, [&]<class R>(int k) { store_lanes(out + k, switches * at<R>(out, k) / work.S); });
}

// M_k: the viscosity of the step times the patch Laplacian of L, with L
// gathered at the heights of the node's levels.
template <class R>
[[gnu::always_inline]] inline R biharmonic_mixing(const double* nu, int k) {
    return at<R>(nu, k) * at<R>(work.laplacian.data(), k);
}

// R_k = C_k - dt T_k, T_k = A_k + M_k, at every level of node i; M is 0
// where no element takes part.
void explicit_terms(int i, const double* c, double dt) {
    const double* nu = &global_3dvs::biharmonic_viscosity_modified_leith(i, 1);
    const double* A = work.advection.data();
    double* R_ = work.R.data();
    if (work.count == 0)
        fem::over_lanes(global_3dvs::NFEN, [&]<class R>(int k) {
            store_lanes(R_ + k, at<R>(c, k) - dt * (at<R>(A, k) + R{}));
        });
    else
        fem::over_lanes(global_3dvs::NFEN, [&]<class R>(int k) {
            store_lanes(R_ + k, at<R>(c, k) - dt * (at<R>(A, k) + biharmonic_mixing<R>(nu, k)));
        });
}

// The rows of a dry node: C_new = 0 at every level.
void dry_rows() {
    const int n = global_3dvs::NFEN;
    const SystemRows to = rows_of_system();
    std::fill(to.lower, to.lower + n, 0.0);
    std::fill(to.diagonal, to.diagonal + n, 1.0);
    std::fill(to.upper, to.upper + n, 0.0);
    std::fill(to.right, to.right + n, 0.0);
}

// The systems of the group, the last node's i, solved into their columns
// of Cnew.
void solve_group(hyloma::ColumnArray<double>& Cnew, int i) {
    const int n = global_3dvs::NFEN;
    RealSystem systems[systems_together];
    const int first = i - work.system + 1;
    for (int s = 0; s < work.system; ++s)
        systems[s] = {work.lower.data() + s * n, work.diagonal.data() + s * n, work.upper.data() + s * n,
                      work.right.data() + s * n, &Cnew(first + s, 1)};
    tridag2_side_by_side({systems, static_cast<std::size_t>(work.system)}, n);
    work.system = 0;
}

// The rows of wet node i.
void wet_rows(const hyloma::ColumnArray<double>& C, int i, int kind, double vertical) {
    using namespace global_3dvs;
    const double dt = delt;
    const double alpha = dtalp4;
    const double beta = dt1malp4;
    const double H_old = fem::total_depth(global::eta1(i), mesh::DP(i));
    const double h1 = std::max(global::h0, H_old) / 2.0;
    double h2 = fem::total_depth(global::eta2(i), mesh::DP(i)) / 2.0;
    // A column the step has emptied is divided by the least depth instead.
    if (h2 <= 0.0) h2 = global::h0 / 2.0;
    const double* c = profile(C, i);

    // 1. The diffusion, the patch and the velocity across the levels.
    diffusion_matrix(i, vertical);
    recall_patch(i);
    sigma_relative_velocity(i);
    vertical_gradients(c);
    // 2. The explicit horizontal terms, the Laplacian read at the heights
    //    of the bounded old column.
    horizontal_advection(C, i);
    if (work.count > 0) {
        const auto& L = global_3dvs::biharmonic_auxiliary_var_salortemp;
        values_at_height(L, i, std::max(global::h0, H_old));
        laplacian_at_heights(profile(L, i), work.laplacian.data());
    }
    explicit_terms(i, c, dt);
    // 3. The surface flux of the temperature.
    const double F = transport_3d::surface_heat_flux(i, kind, h1, h2);
    // 4. The rows, the bottom and the surface without their outer levels.
    const MassColumns m = mass_columns();
    const RowScalars q{dt,   alpha, beta, h1, h2 * h2, global::ifnlct * global::sponge(i), work.S, F, c, rows_of_system(), work.faces.column(i),
                       3.0 * dt * 0.0 / work.S};
    rows(m, q);
}

}  // namespace

void trans_3d(const hyloma::ColumnArray<double>& C, double /*lateral*/, double vertical, hyloma::ColumnArray<double>& Cnew,
              int kind, double TimeLoc) {
    using namespace global_3dvs;
    keep_work_storage();
    // 1. The level spacing and the surface of the step; the readings of
    //    the neighbours at the heights of each node's levels.
    level_spacing();
    surface_of_step();
    work.constant_diffusion = false;
    look_up_old_readings();
    // 2. Inflow through the elevation boundaries.
    work.faces.start(mesh::NP, NFEN);
    transport_3d::elevation_boundary_faces(C, kind, work.faces);
    // 3. The surface heat flux of this time.
    if (kind == 3) transport_3d::advance_surface_heat_flux(TimeLoc);
    // 4. Inflow through the river boundaries.
    transport_3d::river_boundary_faces(C, kind, work.faces);
    // 5. The Laplacian L of the old field at equal height at every node,
    //    and each node's column: its rows, solved into Cnew. A column's biharmonic mixing
    //    reads L at its neighbours, so it is solved once L has reached its
    //    farthest neighbour: the sweeps run together that far apart, and
    //    what the column reads is still in the cache.
    //    The columns of consecutive nodes are solved together, their
    //    rows formed node by node.
    const int lag = neighbour_reach();
    keep_patches(lag);
    work.system = 0;
    for (int next = 1; next <= mesh::NP + lag; ++next) {
        if (next <= mesh::NP) laplacian_at(C, next);
        const int i = next - lag;
        if (i < 1) continue;
        advection_switch(i);
        if (node_is_wet(i))
            wet_rows(C, i, kind, vertical);
        else
            dry_rows();
        ++work.system;
        if (work.system == systems_together || i == mesh::NP) solve_group(Cnew, i);
    }
    // The work vector of the solve holds the last column, as a solve into
    // it would leave it.
    if (mesh::NP >= 1)
        for (int k = 1; k <= NFEN; ++k) gammatrans(k) = Cnew(mesh::NP, k);
}
