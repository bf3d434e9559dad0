// The explicit horizontal terms of the 3D momentum equation; see
// horizontal_terms.hpp.
#include "momentum_3d/horizontal_terms.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "momentum_3d/work_storage.hpp"
#include "vertical/equal_height.hpp"
#include "vertical/interpolation.hpp"

namespace {

using momentum_3d::keep_storage;
using momentum_3d::Complex;
using momentum_3d::NodeGather;

// A node's readings of its neighbours in a column of another depth than
// its old one (the node's rows bounded by h0), kept from step to step.
hyloma::Array1<vertical::Reading> bounded_readings;

void keep_work_storage() {
    const int mnei = mesh::neitab.size(2);
    const int nfen = global_3dvs::NFEN;
    NodeGather& g = momentum_3d::node_gather;
    keep_storage(g.elements, "momentum_3d_patch", mnei);
    keep_storage(g.q, "momentum_3d_q_at_height", mnei, nfen);
    keep_storage(g.aux, "momentum_3d_aux_at_height", mnei, nfen);
    keep_storage(g.dx, "momentum_3d_dx_at_height", mnei, nfen);
    keep_storage(g.dy, "momentum_3d_dy_at_height", mnei, nfen);
    keep_storage(g.along, "momentum_3d_q_along_sigma", mnei, nfen);
    keep_storage(bounded_readings, "momentum_3d_bounded_readings", std::max((mnei - 1) * nfen, 1));
}

// The readings of node i's neighbours at the heights of its levels in a
// column of depth H: those of its old column formed in the first pass when
// H is its old depth and they still hold.
std::span<const vertical::Reading> node_readings(int i, double H) {
    if (H == fem::total_depth(global::eta1(i), mesh::DP(i))) {
        const std::span<const vertical::Reading> old = vertical::old_readings(i);
        if (!old.empty()) return old;
    }
    const auto count = static_cast<std::size_t>((mesh::nneigh(i) - 1) * global_3dvs::NFEN);
    const std::span<vertical::Reading> out{bounded_readings.data(), count};
    vertical::form_node_readings(i, H, out);
    return out;
}

// One slot of a table: node i's own level values (slot 1), or the profile
// of the field at neighbour m read with the readings of its slot.
void own_levels(const hyloma::ColumnArray<Complex>& field, int i, hyloma::Array2<Complex>& table) {
    for (int k = 1; k <= global_3dvs::NFEN; ++k) table(1, k) = field(i, k);
}
void neighbour_levels(const hyloma::ColumnArray<Complex>& field, int m, const vertical::Reading* r,
                      hyloma::Array2<Complex>& table, int slot) {
    const auto column = [&field, m](int j) { return field(m, j + 1); };
    for (int k = 1; k <= global_3dvs::NFEN; ++k) table(slot, k) = vertical::read(r[k - 1], column);
}

// The values of a table at the nodes (i, b, a) of a patch element, level k.
[[gnu::always_inline]] inline void element_values(const hyloma::Array2<Complex>& table, const fem::PatchElement& p, int k,
                                                  Complex f[3]) {
    f[0] = table(1, k);
    f[1] = table(p.slot_b, k);
    f[2] = table(p.slot_a, k);
}

// The patch gradient and Laplacian of a table at level k.
struct PatchDerivatives {
    Complex dx;
    Complex dy;
    Complex laplacian;
};
PatchDerivatives patch_derivatives(const NodeGather& g, const hyloma::Array2<Complex>& table, int k) {
    Complex sx{}, sy{}, sl{};
    for (int n = 1; n <= g.count; ++n) {
        const fem::PatchElement& p = g.elements(n);
        Complex f[3];
        element_values(table, p, k, f);
        const Complex cx = fem::sum_cx(p, f), cy = fem::sum_cy(p, f);
        sx += cx;
        sy += cy;
        sl += fem::laplacian_term(p, cx, cy);
    }
    return {fem::patch_mean(sx, g.A), fem::patch_mean(sy, g.A), fem::patch_laplacian(sl, g.A)};
}

// The patch Laplacian alone of a table at level k.
Complex patch_laplacian(const NodeGather& g, const hyloma::Array2<Complex>& table, int k) {
    Complex sl{};
    for (int n = 1; n <= g.count; ++n) {
        const fem::PatchElement& p = g.elements(n);
        Complex f[3];
        element_values(table, p, k, f);
        sl += fem::laplacian_term(p, f);
    }
    return fem::patch_laplacian(sl, g.A);
}

// The patch of node i into the gather, and, when an element takes part,
// the tables at the heights of its levels in a column of depth H: of the
// old velocity for the first pass, of the three first-pass fields for the
// terms (their advection reads the velocity along the sigma surface).
enum class Pass { first, fields };

void gather(int i, double H, Pass pass) {
    const bool first_pass = pass == Pass::first;
    using namespace global_3dvs;
    keep_work_storage();
    NodeGather& g = momentum_3d::node_gather;
    g.node = i;
    g.count = fem::wet_patch(i, {g.elements.data(), g.elements.size()}, g.A);
    if (g.count == 0) return;
    if (first_pass) {
        own_levels(q, i, g.q);
    } else {
        own_levels(biharmonic_auxiliary_var, i, g.aux);
        own_levels(d_dx_q_nodes, i, g.dx);
        own_levels(d_dy_q_nodes, i, g.dy);
        for (int slot = 1; slot <= mesh::nneigh(i); ++slot) {
            const int m = mesh::neitab(i, slot);
            for (int k = 1; k <= NFEN; ++k) g.along(slot, k) = q(m, k);
        }
    }
    const vertical::Reading* r = node_readings(i, H).data();
    for (int slot = 2; slot <= mesh::nneigh(i); ++slot, r += NFEN) {
        const int m = mesh::neitab(i, slot);
        if (first_pass) {
            neighbour_levels(q, m, r, g.q, slot);
            continue;
        }
        neighbour_levels(biharmonic_auxiliary_var, m, r, g.aux, slot);
        neighbour_levels(d_dx_q_nodes, m, r, g.dx, slot);
        neighbour_levels(d_dy_q_nodes, m, r, g.dy, slot);
    }
}

}  // namespace

namespace momentum_3d {

void horizontal_derivatives_of_q() {
    using namespace global_3dvs;
    // 1. The four fields start empty every step: a node without a wet
    //    element keeps zeros.
    d_dx_q_nodes.fill(Complex{});
    d_dy_q_nodes.fill(Complex{});
    biharmonic_auxiliary_var.fill(Complex{});
    biharmonic_viscosity_modified_leith.fill(0.0);
    // The readings of the old columns at equal height, for both passes.
    vertical::form_old_readings();
    // 2. Every node: its patch and its neighbours' old velocity at the
    //    heights of its levels in its old, unbounded column.
    for (int i = 1; i <= mesh::NP; ++i) {
        const double H = fem::total_depth(global::eta1(i), mesh::DP(i));
        gather(i, H, Pass::first);
        const NodeGather& g = node_gather;
        if (g.count == 0) continue;
        // 3. The gradient and the Laplacian of each level.
        for (int k = 1; k <= NFEN; ++k) {
            const PatchDerivatives d = patch_derivatives(g, g.q, k);
            d_dx_q_nodes(i, k) = d.dx;
            d_dy_q_nodes(i, k) = d.dy;
            biharmonic_auxiliary_var(i, k) = d.laplacian;
        }
    }
    // The gather of the first pass is not a node's gather of the terms.
    node_gather.node = 0;
}

namespace {
// The old column bounded by h0, as every explicit term of the node.
double bounded_old_depth(int i) { return std::max(global::h0, fem::total_depth(global::eta1(i), mesh::DP(i))); }
}  // namespace

const NodeGather& gather_horizontal_terms(int i) {
    gather(i, bounded_old_depth(i), Pass::fields);
    return node_gather;
}

Complex horizontal_advection(const NodeGather& g, int k) {
    const int i = g.node;
    const double switches = global::ifnlct * global::sponge(i);
    if (g.count == 0 || switches == 0.0) return {};
    // Level-k values of the element's own nodes: the advection runs along
    // the sigma surface.
    Complex sum{};
    for (int n = 1; n <= g.count; ++n) {
        const fem::PatchElement& p = g.elements(n);
        Complex f[3];
        element_values(g.along, p, k, f);
        const double U = (f[0].real() + f[1].real() + f[2].real()) / 3.0;
        const double V = (f[0].imag() + f[1].imag() + f[2].imag()) / 3.0;
        sum += U * fem::sum_cx(p, f) + V * fem::sum_cy(p, f);
    }
    return global::ifnlct * global::sponge(i) * sum / g.A;
}

SecondDerivatives second_derivatives(const NodeGather& g, int k) {
    Complex xx{}, yy{}, xy{};
    for (int n = 1; n <= g.count; ++n) {
        const fem::PatchElement& p = g.elements(n);
        Complex dx[3], dy[3];
        element_values(g.dx, p, k, dx);
        element_values(g.dy, p, k, dy);
        xx += fem::sum_cx(p, dx);
        yy += fem::sum_cy(p, dy);
        xy += fem::sum_cx(p, dy);
    }
    return {fem::patch_mean(xx, g.A), fem::patch_mean(yy, g.A), fem::patch_mean(xy, g.A)};
}

double modified_leith_viscosity(const SecondDerivatives& d, double A) {
    // 2.5^6 under the root makes the coefficient 2.5^3; 8 pi^3 below.
    constexpr double coefficient_squared = 244.140625;
    constexpr double eight_pi_cubed = 248.05021353956445;
    constexpr double least = 0.01;
    const double u_xx = d.xx.real(), v_xx = d.xx.imag();
    const double u_yy = d.yy.real(), v_yy = d.yy.imag();
    const double u_xy = d.xy.real(), v_xy = d.xy.imag();
    const double vorticity_gradient = std::sqrt((v_xx - u_xy) * (v_xx - u_xy) + (v_xy - u_yy) * (v_xy - u_yy));
    const double divergence_gradient = std::sqrt((u_xx + v_xy) * (u_xx + v_xy) + (u_xy + v_yy) * (u_xy + v_yy));
    const double delta = std::sqrt(A / 2.0);
    const double delta2 = delta * delta;
    const double delta5 = delta2 * delta2 * delta;
    const double nu = std::sqrt(coefficient_squared * divergence_gradient * divergence_gradient +
                                coefficient_squared * vorticity_gradient * vorticity_gradient) *
                      delta5 / eight_pi_cubed;
    return std::max(nu, least);
}

Complex biharmonic_friction(const NodeGather& g, int k) {
    if (g.count == 0) return {};
    const double nu = modified_leith_viscosity(second_derivatives(g, k), g.A);
    global_3dvs::biharmonic_viscosity_modified_leith(g.node, k) = nu;
    return nu * patch_laplacian(g, g.aux, k);
}

}  // namespace momentum_3d
