// The vertical velocity from continuity; see vertical_velocity.hpp.
#include "momentum_3d/vertical_velocity.hpp"

#include <algorithm>
#include <complex>
#include <span>

#include "fem/element.hpp"
#include "fem/lanes.hpp"
#include "fem/patch.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"
#include "momentum_3d/work_storage.hpp"

namespace {

using momentum_3d::keep_storage;
using Complex = std::complex<double>;
using Gradient = fem::PatchGradient<double>;

// The wet patch of the node, each element's columns of the new velocity at
// its nodes (i, b, a) with the coefficients that give the divergence, and
// the divergence of each level, kept from step to step.
hyloma::Array1<fem::PatchElement> patch;
// The x weight of a node pairs with the u part of its velocity and the y
// weight with the v part, so one pair of sums holds sum cx u and sum cy v.
struct DivergenceElement {
    const Complex* q[3] = {};
    fem::Wide c[3] = {};
};
hyloma::Array1<DivergenceElement> divergence_elements;
hyloma::Array1<double> divergence;

// What each layer and level of the present levels contributes whatever the
// node, formed once per call: the thickness sigma(k) - sigma(k - 1) of the
// layer below level k, the factor (sm - 1) / 2 of the slope of its middle
// sm (twice, for the x and the y part side by side), and the share
// (sigma(k) + 1) / 2 of the surface residual at level k.
struct LevelFactors {
    hyloma::Array1<double> thickness;
    hyloma::Array1<double> slope;
    hyloma::Array1<double> slope_xy;
    hyloma::Array1<double> residual_share;
};
LevelFactors factors;

// The two parts of the rise of w through each layer of a column, formed
// for all its layers before the rise is summed up the column: the
// divergence part of layer k at index k - 2, the x and y shear parts at
// 2 (k - 2) and 2 (k - 2) + 1.
struct LayerParts {
    hyloma::Array1<double> divergence;
    hyloma::Array1<double> shear;
};
LayerParts layer_parts;

void form_level_factors() {
    const auto& sigma = global_3dvs::sigma;
    const int n = global_3dvs::NFEN;
    keep_storage(factors.thickness, "momentum_3d_continuity_thickness", n);
    keep_storage(factors.slope, "momentum_3d_continuity_slope", n);
    keep_storage(factors.slope_xy, "momentum_3d_continuity_slope_xy", 2 * n);
    keep_storage(factors.residual_share, "momentum_3d_continuity_residual_share", n);
    keep_storage(layer_parts.divergence, "momentum_3d_continuity_layer_divergence", n);
    keep_storage(layer_parts.shear, "momentum_3d_continuity_layer_shear", 2 * n);
    for (int k = 2; k <= n; ++k) {
        factors.thickness(k) = sigma(k) - sigma(k - 1);
        const double sm = (sigma(k - 1) + sigma(k)) / 2.0;
        factors.slope(k) = (sm - 1.0) / 2.0;
        factors.slope_xy(2 * (k - 2) + 1) = factors.slope_xy(2 * (k - 2) + 2) = factors.slope(k);
    }
    for (int k = 1; k <= n; ++k) factors.residual_share(k) = (sigma(k) + 1.0) / 2.0;
}

// Whether an element around node i is wet: its three nodes wet and the
// element itself on.
bool has_wet_element(int i) {
    for (int m = 1; m <= mesh::neitabele.size(2); ++m) {
        const int e = mesh::neitabele(i, m);
        if (e == 0) continue;
        const int product = global::nodecode(mesh::nm(e, 1)) * global::nodecode(mesh::nm(e, 2)) *
                            global::nodecode(mesh::nm(e, 3)) * global::noff(e);
        if (product != 0) return true;
    }
    return false;
}

// The kinematic condition at the bed z = -DP.
double bed_velocity(Complex q1, const Gradient& dDP) { return -(q1.real() * dDP.x + q1.imag() * dDP.y); }

// The two parts of the rise of w from level k - 1 to level k: the
// divergence along the sigma surfaces over the layer's height, and the
// shear of a velocity part across the sloping sigma surfaces (its slope
// dzeta2 + (sm - 1) / 2 dH in that direction). Several layers at a time
// when R holds lanes: the divergence parts of the layers below the levels
// from index j (0-based) of the divergences and thicknesses, the shear
// parts x and y side by side from index j of the velocity parts and the
// paired slopes (the levels below first, then their layers' upper ends).
template <class R>
R layer_divergence(const double* divergence_at, const double* thickness, int j, double H2) {
    return (fem::load_lanes<R>(divergence_at + j) + fem::load_lanes<R>(divergence_at + j + 1)) *
           fem::load_lanes<R>(thickness + j + 1) * 0.5 * (H2 / 2.0);
}
template <class R>
R sloping_shear(R part_below, R part, R dzeta, R slope, R dH) {
    return (part - part_below) * (dzeta + slope * dH);
}

// What the surface value lacks of the kinematic surface condition.
double surface_residual(int i, Complex qN, double wN, const Gradient& dzeta) {
    return dzeta.x * qN.real() + dzeta.y * qN.imag() + (global::eta2(i) - global::eta1(i)) / global_3dvs::delt - wN;
}

// The levels k, k + 1, ... of a column, as many as the real type R holds
// parts of velocities.
template <class R>
R levels_of(const Complex* q, int k) {
    return fem::load_lanes<R>(reinterpret_cast<const double*>(q + k));
}

// The sums sum cx u and sum cy v of the levels from k on (a level for
// each pair of lanes of R, groups of them side by side so that each
// element's columns and coefficients are taken once for all) over the
// patch, over A, and the divergences from them.
template <class R, int groups>
void divergences_from(const DivergenceElement* first, int count, double A, int k) {
    constexpr int h = fem::lanes<R> / 2;
    R sum[groups] = {};
    for (const DivergenceElement* d = first; d != first + count; ++d) {
        R c[3];
        for (int j = 0; j < 3; ++j) c[j] = fem::load_lanes<R>(reinterpret_cast<const double*>(&d->c[j]));
        for (int g = 0; g < groups; ++g) {
            const int kg = k + g * h;
            sum[g] += c[0] * levels_of<R>(d->q[0], kg) + c[1] * levels_of<R>(d->q[1], kg) +
                      c[2] * levels_of<R>(d->q[2], kg);
        }
    }
    for (int g = 0; g < groups; ++g) {
        const R mean = fem::patch_mean(sum[g], A);
        for (int l = 0; l < fem::lanes<R>; l += 2) divergence(k + g * h + l / 2 + 1) = mean[l] + mean[l + 1];
    }
}

// du/dx + dv/dy of each level along its sigma surface (the x gradient of u
// and the y gradient of v over the patch), the levels of each column side
// by side and several at a time.
void level_divergences(int i, std::span<const fem::PatchElement> elements, double A) {
    using global_3dvs::qkp1;
    const int count = static_cast<int>(elements.size());
    for (int e = 0; e < count; ++e) {
        const fem::PatchElement& p = elements[static_cast<std::size_t>(e)];
        DivergenceElement& d = divergence_elements(e + 1);
        const int nodes[3] = {i, p.b, p.a};
        for (int j = 0; j < 3; ++j) {
            d.q[j] = &qkp1(nodes[j], 1);
            d.c[j] = fem::from_lanes<fem::Wide>([&p, j](int l) { return l % 2 == 0 ? p.cx[j] : p.cy[j]; });
        }
    }
    const DivergenceElement* first = divergence_elements.data();
    constexpr int per_step = fem::lanes<fem::Wide> / 2;
    const int n = global_3dvs::NFEN;
    int k = 0;
    for (; k + 2 * per_step <= n; k += 2 * per_step) divergences_from<fem::Wide, 2>(first, count, A, k);
    for (; k + per_step <= n; k += per_step) divergences_from<fem::Wide, 1>(first, count, A, k);
    for (; k < n; ++k) divergences_from<fem::Pair, 1>(first, count, A, k);
}

void column_velocity(int i) {
    using namespace global_3dvs;
    const int n = NFEN;
    // 1. The patch gradients of the bed, the new surface and each level's
    //    velocity along its sigma surface.
    double A = 0.0;
    const int count = fem::wet_patch(i, {patch.data(), patch.size()}, A);
    const std::span<const fem::PatchElement> elements{patch.data(), static_cast<std::size_t>(count)};
    const Gradient dDP = fem::patch_gradient(elements, A, i, [](int m) { return mesh::DP(m); });
    const Gradient dzeta =
        fem::patch_gradient(elements, A, i, [](int m) { return global::ifnlfa * global::eta2(m); });
    const Gradient dH{dDP.x + dzeta.x, dDP.y + dzeta.y};
    level_divergences(i, elements, A);
    // 2. Up from the bed through every layer.
    const double H2 = std::max(global::h0, fem::total_depth(global::eta2(i), mesh::DP(i)));
    const Complex* q = &qkp1(i, 1);
    double* w = &wzkp1(i, 1);
    //    The parts of every layer first, several layers at a time, then
    //    their sum up the column.
    double* const divergence_part = layer_parts.divergence.data();
    double* const shear_part = layer_parts.shear.data();
    const double* const divergence_at = divergence.data();
    const double* const thickness = factors.thickness.data();
    fem::over_lanes(n - 1, [=]<class L>(int j) {
        fem::store_lanes(divergence_part + j, layer_divergence<L>(divergence_at, thickness, j, H2));
    });
    const double* const parts = reinterpret_cast<const double*>(q);
    const double* const slope = factors.slope_xy.data();
    fem::over_lanes(2 * (n - 1), [=, &dzeta, &dH]<class L>(int j) {
        // Even j: lane l is the x part where l is even, the y part where odd.
        const L dzeta_xy = fem::from_lanes<L>([&dzeta](int l) { return l % 2 == 0 ? dzeta.x : dzeta.y; });
        const L dH_xy = fem::from_lanes<L>([&dH](int l) { return l % 2 == 0 ? dH.x : dH.y; });
        fem::store_lanes(shear_part + j, sloping_shear(fem::load_lanes<L>(parts + j), fem::load_lanes<L>(parts + j + 2),
                                                       dzeta_xy, fem::load_lanes<L>(slope + j), dH_xy));
    });
    double w_below = w[0] = bed_velocity(q[0], dDP);
    for (int k = 2; k <= n; ++k)
        w_below = w[k - 1] = w_below - divergence_part[k - 2] + shear_part[2 * (k - 2)] + shear_part[2 * (k - 2) + 1];
    // 3. The surface condition closes the column.
    const double R = surface_residual(i, q[n - 1], w_below, dzeta);
    const double* share = factors.residual_share.data();
    fem::over_lanes(n, [w, share, R]<class L>(int k) {
        fem::store_lanes(w + k, fem::load_lanes<L>(w + k) + fem::load_lanes<L>(share + k) * R);
    });
}

}  // namespace

namespace momentum_3d {

void vertical_velocity_from_continuity() {
    using namespace global_3dvs;
    keep_storage(patch, "momentum_3d_continuity_patch", mesh::neitab.size(2));
    keep_storage(divergence_elements, "momentum_3d_divergence_elements", mesh::neitab.size(2));
    keep_storage(divergence, "momentum_3d_divergence", NFEN);
    form_level_factors();
    for (int i = 1; i <= mesh::NP; ++i) {
        // A node whose elements are all dry is at rest; one with no element
        // at all still meets the surface condition.
        if (!has_wet_element(i) && mesh::nodele(i) != 0) {
            for (int k = 1; k <= NFEN; ++k) wzkp1(i, k) = 0.0;
            continue;
        }
        column_velocity(i);
    }
}

}  // namespace momentum_3d
