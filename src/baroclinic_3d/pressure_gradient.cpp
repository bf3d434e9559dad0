// The baroclinic pressure gradient of a 3D run; see pressure_gradient.hpp.
#include "baroclinic_3d/pressure_gradient.hpp"

#include <algorithm>
#include <complex>
#include <span>

#include "fem/element.hpp"
#include "fem/patch.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"
#include "vertical/interpolation.hpp"

namespace {

using global_3dvs::Complex;

// 1/6 in single precision, the weight of Simpson's rule.
constexpr double sixth = 0.1666666716337204;

// The polynomial through the values f at the count levels of sigma from
// level first on, at s (Lagrange's form).
template <class T>
T through_levels(int first, int count, const T* f, double s) {
    const auto& sigma = global_3dvs::sigma;
    T value{};
    for (int j = 0; j < count; ++j) {
        double weight = 1.0;
        for (int i = 0; i < count; ++i)
            if (i != j) weight *= (s - sigma(first + i)) / (sigma(first + j) - sigma(first + i));
        value += weight * f[j];
    }
    return value;
}

// The first of the three levels whose quadratic gives the midpoint of the
// interval from level k to k + 1: k itself, the top interval the three
// top levels; the two levels of a two-level grid.
int midpoint_stencil(int k, int nfen, int& count) {
    count = std::min(3, nfen);
    return std::max(1, std::min(k, nfen - 2));
}

// Simpson's rule on the interval from level k to k + 1 of the column f
// (one value per level).
template <class Column>
auto simpson_interval(const Column& f, int k) {
    using global_3dvs::sigma;
    const int nfen = global_3dvs::NFEN;
    int count = 0;
    const int first = midpoint_stencil(k, nfen, count);
    decltype(f(1)) values[3];
    for (int j = 0; j < count; ++j) values[j] = f(first + j);
    const auto mid = through_levels(first, count, values, (sigma(k) + sigma(k + 1)) / 2.0);
    return (sigma(k + 1) - sigma(k)) * sixth * (f(k) + 4.0 * mid + f(k + 1));
}

// The buoyancy integral of every node, from the surface (0) down.
void buoyancy_integral() {
    using namespace global_3dvs;
    for (int n = 1; n <= mesh::NP; ++n) {
        const double Hg = fem::total_depth(global::eta2(n), mesh::DP(n)) * gorhooamb;
        const auto column = [n](int k) { return sigt(n, k); };
        bcp(n, NFEN) = 0.0;
        for (int k = NFEN - 1; k >= 1; --k) bcp(n, k) = bcp(n, k + 1) + Hg * simpson_interval(column, k);
    }
}

// bcp of neighbour m at the height z, searched from level k.
double neighbour_buoyancy(int m, double z, int k) {
    const double s = 2.0 * (mesh::DP(m) + z) / fem::total_depth(global::eta2(m), mesh::DP(m)) - 1.0;
    return baroclinic_3d::buoyancy_at_sigma(m, s, k);
}

// The gradient of bcp at the height of level k of node n over the elements
// whose corners all reach that height.
Complex gradient_at_equal_height(int n, int k) {
    using baroclinic_3d::outside_column;
    const int nn = mesh::nneigh(n);
    if (nn < 2) return {0.0, 0.0};
    const double z = (global_3dvs::sigma(k) + 1.0) * fem::total_depth(global::eta2(n), mesh::DP(n)) / 2.0 - mesh::DP(n);
    const double bn = global_3dvs::bcp(n, k);
    // The ring of neighbours, each taken once: slot 2 opens and closes it.
    const double b_first = neighbour_buoyancy(mesh::neitab(n, 2), z, k);
    double b_a = b_first;
    fem::PatchSums sums;
    for (int m = 3; m <= nn + 1; ++m) {
        const int a = mesh::neitab(n, m - 1);
        const int b = mesh::neitab(n, fem::patch_slot(n, m));
        const double b_b = m <= nn ? neighbour_buoyancy(b, z, k) : b_first;
        const int e = fem::patch_element(n, m);
        if (fem::patch_element_takes_part(e, n, a, b) && b_a != outside_column && b_b != outside_column)
            sums.add(e, n, a, b, bn, b_a, b_b);
        b_a = b_b;
    }
    return {sums.dx(), sums.dy()};
}

// Half the integral of the gradient over the column of every node.
void depth_means() {
    using namespace global_3dvs;
    for (int n = 1; n <= mesh::NP; ++n) {
        const auto column = [n](int k) { return bpg(n, k); };
        Complex sum{0.0, 0.0};
        for (int k = 1; k <= NFEN - 1; ++k) sum += simpson_interval(column, k);
        global::vidbcpdxoh(n) = 0.5 * sum.real();
        global::vidbcpdyoh(n) = 0.5 * sum.imag();
    }
}

}  // namespace

namespace baroclinic_3d {

double buoyancy_at_sigma(int m, double s, int start) {
    using namespace global_3dvs;
    if (s <= -1.0001 || s >= 1.0001) return outside_column;
    if (s <= -1.0) return bcp(m, 1);
    if (s >= 1.0) return bcp(m, NFEN);
    // The cubic through the bracketing levels and one more on either side,
    // kept inside the column at its ends.
    const int g = vertical::bracket_level({sigma.data(), static_cast<std::size_t>(NFEN)}, s, start);
    const int count = std::min(4, NFEN);
    const int first = std::max(1, std::min(g - 1, NFEN - 3));
    double values[4];
    for (int j = 0; j < count; ++j) values[j] = bcp(m, first + j);
    return through_levels(first, count, values, s);
}

}  // namespace baroclinic_3d

void bpg3D(int /*it*/) {
    global::ScopedSource source("bpg3D");
    // 1. Without density there is no gradient to drive the depth means.
    if (global::IDEN == 0) {
        for (int n = 1; n <= mesh::NP; ++n) global::vidbcpdxoh(n) = global::vidbcpdyoh(n) = 0.0;
        return;
    }
    // 2. The buoyancy integral of every column, before any gradient reads
    //    a neighbour's.
    buoyancy_integral();
    // 3. Its gradient at the height of every level.
    for (int k = 1; k <= global_3dvs::NFEN; ++k)
        for (int n = 1; n <= mesh::NP; ++n) global_3dvs::bpg(n, k) = gradient_at_equal_height(n, k);
    // 4. The depth means for the depth-averaged equations.
    depth_means();
}

void zsurfbuoy_p3(double sigma, double& value, int node, int k) {
    global::ScopedSource source("zsurfbuoy_p3");
    value = baroclinic_3d::buoyancy_at_sigma(node, sigma, k);
}
