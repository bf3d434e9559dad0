// The horizontal Gaussian filters; see gaussian_filter.hpp.
#include "momentum_3d/gaussian_filter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>
#include <type_traits>

#include "fem/patch.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "runtime/stop.hpp"
#include "momentum_3d/work_storage.hpp"
#include "vertical/interpolation.hpp"

namespace {

using momentum_3d::keep_storage;
using Complex = std::complex<double>;

// The single-precision constants of the width factor.
constexpr double narrowest = 0.15000000596046448;
constexpr double widest = 0.1850000023841858;
constexpr double ramp = 0.034999996423721313;

// What one call needs beside the field: the accumulated result, the
// weights of a node (one column per level for the per-level member) and the
// heights of its levels. Taken at the first call and kept.
struct FilterStorage {
    hyloma::ColumnArray<Complex> complex_sum;
    hyloma::ColumnArray<double> real_sum;
    hyloma::Array2<double> weights;
    hyloma::Array1<double> level_heights;
};
FilterStorage storage;

hyloma::ColumnArray<Complex>& sum_storage(Complex) { return storage.complex_sum; }
hyloma::ColumnArray<double>& sum_storage(double) { return storage.real_sum; }

// How the members choose their weights.
enum class Width { ByNodeSpeed, ByQkp1Speed, PerLevel, Fixed };

struct Member {
    Width width;
    bool dry_nodes_at_rest;
};

[[noreturn]] void weights_vanish() {
    constexpr int standard_output = 6;
    io::units::write_line(standard_output, "Possible error in Gaussian filter - error code = 1");
    io::units::flush(standard_output);
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

double distance(const hyloma::Array1<double>& X, const hyloma::Array1<double>& Y, int n, int m) {
    const double dx = X(m) - X(n);
    const double dy = Y(m) - Y(n);
    return std::sqrt(dx * dx + dy * dy);
}

// The largest modulus over the levels of node n of a complex field.
double fastest_level(const hyloma::ColumnArray<Complex>& f, int n, int nfen) {
    double U = 0.0;
    for (int k = 1; k <= nfen; ++k) U = std::max(U, std::abs(f(n, k)));
    return U;
}

double mean_viscosity(int n, int nfen) {
    double sum = 0.0;
    for (int k = 1; k <= nfen; ++k) sum += global_3dvs::biharmonic_viscosity_modified_leith(n, k);
    return sum / nfen;
}

// The width factor of node n for a member with one set of weights.
template <class T>
double node_width_factor(const Member& member, const hyloma::ColumnArray<T>& field, int n, int nfen, double t) {
    if (member.width == Width::Fixed) return 0.18;
    double U = 0.0;
    if constexpr (std::is_same_v<T, Complex>) {
        if (member.width == Width::ByNodeSpeed) U = fastest_level(field, n, nfen);
    }
    if (member.width == Width::ByQkp1Speed) U = fastest_level(global_3dvs::qkp1, n, nfen);
    return momentum_3d::filter_width_factor(momentum_3d::cell_reynolds_number(U, t, mean_viscosity(n, nfen)), U);
}

// The normalised weights of the slots 1..nn of node n for the spread s,
// into column col of the weight storage.
void normalised_weights(const hyloma::Array1<double>& X, const hyloma::Array1<double>& Y,
                        const hyloma::Array2<int>& neitab, int n, int nn, double s, int col) {
    auto& w = storage.weights;
    double W = 0.0;
    for (int j = 1; j <= nn; ++j) {
        const double d = distance(X, Y, n, neitab(n, j));
        // The node itself weighs 1 whatever the spread.
        w(j, col) = d == 0.0 ? 1.0 : std::exp(-d * d / (2.0 * s * s));
        W += w(j, col);
    }
    if (W < 1.0e-6) weights_vanish();
    for (int j = 1; j <= nn; ++j) w(j, col) /= W;
}

template <class T>
void filter(const Member& member, const hyloma::Array1<double>& X, const hyloma::Array1<double>& Y,
            const hyloma::Array2<int>& neitab, const hyloma::Array1<int>& nneigh, hyloma::ColumnArray<T>& field, int NP,
            int NFEN) {
    // 1. The storage of the call, the sum starting at zero.
    auto& sum = sum_storage(T{});
    keep_storage(sum, "gaussian_filter_sum", NP, NFEN);
    keep_storage(storage.level_heights, "gaussian_filter_level_heights", NFEN);
    keep_storage(storage.weights, "gaussian_filter_weights", neitab.size(2),
                 member.width == Width::PerLevel ? NFEN : 1);
    sum.fill(T{});
    const std::span<const double> levels{global_3dvs::sigma.data(), static_cast<std::size_t>(NFEN)};
    for (int n = 1; n <= NP; ++n) {
        // 2. A dry node of the velocity filter stays at rest.
        if (member.dry_nodes_at_rest && global::nodecode(n) == 0) continue;
        // 3. The longest edge sets the width; a node without an edge keeps
        //    its profile.
        const int nn = nneigh(n);
        double t = 0.0;
        for (int j = 2; j <= nn; ++j) t = std::max(t, distance(X, Y, n, neitab(n, j)));
        if (t == 0.0) {
            for (int k = 1; k <= NFEN; ++k) sum(n, k) = field(n, k);
            continue;
        }
        // 4. The weights of the node, or of each of its levels.
        if (member.width == Width::PerLevel) {
            if constexpr (std::is_same_v<T, Complex>) {
                for (int k = 1; k <= NFEN; ++k) {
                    const double U = std::abs(field(n, k));
                    const double Re = momentum_3d::cell_reynolds_number(
                        U, t, global_3dvs::biharmonic_viscosity_modified_leith(n, k));
                    normalised_weights(X, Y, neitab, n, nn, momentum_3d::filter_width_factor_per_level(Re, U) * t, k);
                }
            }
        } else {
            normalised_weights(X, Y, neitab, n, nn, node_width_factor(member, field, n, NFEN, t) * t, 1);
        }
        // 5. Every slot, the node first, read at the heights of the node's
        //    levels in the new columns.
        const double H = fem::total_depth(global::eta2(n), mesh::DP(n));
        auto& z = storage.level_heights;
        for (int k = 1; k <= NFEN; ++k) z(k) = fem::level_height(global_3dvs::sigma(k), H, mesh::DP(n));
        for (int j = 1; j <= nn; ++j) {
            const int m = neitab(n, j);
            const auto column = [&field, m](int l) { return field(m, l + 1); };
            for (int k = 1; k <= NFEN; ++k) {
                const double s = fem::sigma_at_height(z(k), m, global::eta2(m));
                const double w = storage.weights(j, member.width == Width::PerLevel ? k : 1);
                sum(n, k) += w * vertical::read(vertical::reading_in_sigma(levels, s, k), column);
            }
        }
    }
    // 6. Every node filtered from the field of the entry.
    for (int n = 1; n <= NP; ++n)
        for (int k = 1; k <= NFEN; ++k) field(n, k) = sum(n, k);
}

}  // namespace

namespace momentum_3d {

double cell_reynolds_number(double U, double t, double nu) {
    const double Ut = U * t;
    if (nu == 0.0) return Ut == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
    return Ut / nu;
}

double filter_width_factor(double Re, double U) {
    if (U > 1.8) return 0.19;
    if (Re < 1.0) return narrowest;
    if (Re > 16.0) return widest;
    return narrowest + ramp * std::sqrt((Re - 1.0) / 15.0);
}

double filter_width_factor_per_level(double Re, double U) {
    if (U > 1.8) return widest;
    if (Re < 1.0) return narrowest;
    if (Re > 10.0) return widest;
    return narrowest + ramp * std::sqrt((Re - 1.0) / 9.0);
}

}  // namespace momentum_3d

void gaussian_filter_complex(const hyloma::Array1<double>& X, const hyloma::Array1<double>& Y,
                             const hyloma::Array2<int>& neitab, const hyloma::Array1<int>& nneigh,
                             hyloma::ColumnArray<std::complex<double>>& field, int NP, int NFEN, int /*mnei*/) {
    filter(Member{Width::ByNodeSpeed, true}, X, Y, neitab, nneigh, field, NP, NFEN);
}

void gaussian_filter_complex_new(const hyloma::Array1<double>& X, const hyloma::Array1<double>& Y,
                                 const hyloma::Array2<int>& neitab, const hyloma::Array1<int>& nneigh,
                                 hyloma::ColumnArray<std::complex<double>>& field, int NP, int NFEN, int /*mnei*/) {
    filter(Member{Width::PerLevel, false}, X, Y, neitab, nneigh, field, NP, NFEN);
}

void gaussian_filter_real(const hyloma::Array1<double>& X, const hyloma::Array1<double>& Y,
                          const hyloma::Array2<int>& neitab, const hyloma::Array1<int>& nneigh,
                          hyloma::ColumnArray<double>& field, int NP, int NFEN, int /*mnei*/) {
    filter(Member{Width::ByQkp1Speed, false}, X, Y, neitab, nneigh, field, NP, NFEN);
}

void gaussian_filter_complex_bpg(const hyloma::Array1<double>& X, const hyloma::Array1<double>& Y,
                                 const hyloma::Array2<int>& neitab, const hyloma::Array1<int>& nneigh,
                                 hyloma::ColumnArray<std::complex<double>>& field, int NP, int NFEN, int /*mnei*/) {
    filter(Member{Width::Fixed, false}, X, Y, neitab, nneigh, field, NP, NFEN);
}
