// The horizontal Gaussian filters; see gaussian_filter.hpp.
#include "momentum_3d/gaussian_filter.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>
#include <type_traits>

#include "fem/lanes.hpp"
#include "fem/patch.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "runtime/stop.hpp"
#include "momentum_3d/depth_means.hpp"
#include "momentum_3d/work_storage.hpp"
#include "vertical/equal_height.hpp"
#include "vertical/interpolation.hpp"

namespace {

using momentum_3d::keep_storage;
using Complex = std::complex<double>;

// The single-precision constants of the width factor.
constexpr double narrowest = 0.15000000596046448;
constexpr double widest = 0.1850000023841858;
constexpr double ramp = 0.034999996423721313;

// What one call needs beside the field: the accumulated result, the
// distances and weights of a node's slots (one column of weights per level
// for the per-level member), the heights of its levels, and the readings of
// one neighbour at those heights. Taken at the first call and kept.
struct FilterStorage {
    hyloma::ColumnArray<Complex> complex_sum;
    hyloma::ColumnArray<double> real_sum;
    hyloma::Array1<double> distances;
    hyloma::Array2<double> weights;
    hyloma::Array1<double> squares;
    // The spread, slot count, distances and weights of each node's last
    // call of a member with one set of weights.
    hyloma::Array1<double> last_spread;
    hyloma::Array1<int> last_count;
    hyloma::Array2<double> last_distances;
    hyloma::Array2<double> last_weights;
    vertical::HeightReadings heights{"gaussian_filter_level_heights", "gaussian_filter_sigmas"};
    hyloma::Array1<vertical::Reading> readings;
};
FilterStorage storage;

hyloma::ColumnArray<Complex>& sum_storage(Complex) { return storage.complex_sum; }
hyloma::ColumnArray<double>& sum_storage(double) { return storage.real_sum; }

// How the members choose their weights.
enum class Width { ByNodeSpeed, ByQkp1Speed, PerLevel, Fixed };

[[noreturn]] void weights_vanish() {
    constexpr int standard_output = 6;
    io::units::write_line(standard_output, "Possible error in Gaussian filter - error code = 1");
    io::units::flush(standard_output);
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

// Inline in the node loop of the filter.
[[gnu::always_inline]] inline double distance(const hyloma::Array1<double>& X, const hyloma::Array1<double>& Y,
                                              int n, int m) {
    const double dx = X(m) - X(n);
    const double dy = Y(m) - Y(n);
    return std::sqrt(dx * dx + dy * dy);
}

// The largest modulus over the levels of node n of a complex field. The
// squares of the moduli, rounded, pick the levels that can hold it: a level
// whose square lies more than a relative 1e-12 below the largest has a
// modulus smaller than that level's by far more than the rounding of either,
// so only the levels near the largest need their modulus. Squares that
// overflow, are not numbers or are too small to bound the rounding take
// every level's modulus. The squares are formed four levels at a time.
double fastest_level(const hyloma::ColumnArray<Complex>& f, int n, int nfen) {
    const Complex* q = &f(n, 1);
    const double* parts = reinterpret_cast<const double*>(q);
    double* square = storage.squares.data();
    fem::Quad largest4{};
    decltype(fem::Quad{} != fem::Quad{}) unordered4{};
    int k = 0;
    for (; k + 4 <= nfen; k += 4) {
        const fem::Quad a = fem::load_lanes<fem::Quad>(parts + 2 * k);
        const fem::Quad b = fem::load_lanes<fem::Quad>(parts + 2 * k + 4);
        const fem::Quad re = __builtin_shufflevector(a, b, 0, 2, 4, 6);
        const fem::Quad im = __builtin_shufflevector(a, b, 1, 3, 5, 7);
        const fem::Quad s = re * re + im * im;
        fem::store_lanes(square + k, s);
        largest4 = largest4 < s ? s : largest4;
        unordered4 |= s != s;
    }
    double largest = 0.0;
    bool unordered = false;
    for (int l = 0; l < 4; ++l) {
        largest = std::max(largest, largest4[l]);
        unordered = unordered || unordered4[l] != 0;
    }
    for (; k < nfen; ++k) {
        square[k] = q[k].real() * q[k].real() + q[k].imag() * q[k].imag();
        largest = std::max(largest, square[k]);
        unordered = unordered || square[k] != square[k];
    }
    const bool bounded = std::isfinite(largest) && largest >= 1.0e-280 && !unordered;
    double U = 0.0;
    if (!bounded) {
        for (k = 0; k < nfen; ++k) U = std::max(U, std::abs(q[k]));
        return U;
    }
    const double least = largest * (1.0 - 1.0e-12);
    for (k = 0; k < nfen; ++k)
        if (square[k] >= least) U = std::max(U, std::abs(q[k]));
    return U;
}

double mean_viscosity(int n, int nfen) {
    const double* nu = &global_3dvs::biharmonic_viscosity_modified_leith(n, 1);
    double sum = 0.0;
    for (int k = 0; k < nfen; ++k) sum += nu[k];
    return sum / nfen;
}

// The width factor of node n for a member with one set of weights.
template <Width width, class T>
double node_width_factor(const hyloma::ColumnArray<T>& field, int n, int nfen, double t) {
    if constexpr (width == Width::Fixed) return 0.18;
    double U = 0.0;
    if constexpr (std::is_same_v<T, Complex> && width == Width::ByNodeSpeed) U = fastest_level(field, n, nfen);
    if constexpr (width == Width::ByQkp1Speed) U = fastest_level(global_3dvs::qkp1, n, nfen);
    return momentum_3d::filter_width_factor(momentum_3d::cell_reynolds_number(U, t, mean_viscosity(n, nfen)), U);
}

// The normalised weights of the slots 1..nn (their distances in the
// storage) for the spread s, into column col of the weight storage.
void normalised_weights(int nn, double s, int col) {
    auto& w = storage.weights;
    double W = 0.0;
    for (int j = 1; j <= nn; ++j) {
        const double d = storage.distances(j);
        // The node itself weighs 1 whatever the spread.
        w(j, col) = d == 0.0 ? 1.0 : std::exp(-d * d / (2.0 * s * s));
        W += w(j, col);
    }
    if (W < 1.0e-6) weights_vanish();
    for (int j = 1; j <= nn; ++j) w(j, col) /= W;
}

// The weights of node n's slots 1..nn (their distances in the storage) for
// the spread s, into column 1 of the weight storage: those of the node's
// last call when its spread and distances are the same, as they are from
// step to step while its width factor stays (the same operations on the
// same values give the same weights), else formed anew.
void node_weights(int n, int nn, double s) {
    double* const distances = &storage.last_distances(1, n);
    double* const weights = &storage.last_weights(1, n);
    bool same = storage.last_spread(n) == s && storage.last_count(n) == nn;
    for (int j = 1; j <= nn && same; ++j) same = distances[j - 1] == storage.distances(j);
    if (same) {
        for (int j = 1; j <= nn; ++j) storage.weights(j, 1) = weights[j - 1];
        return;
    }
    normalised_weights(nn, s, 1);
    storage.last_spread(n) = s;
    storage.last_count(n) = nn;
    for (int j = 1; j <= nn; ++j) {
        distances[j - 1] = storage.distances(j);
        weights[j - 1] = storage.weights(j, 1);
    }
}

// keep_readings: the member that filters the new velocity at the end of
// the vertical solution hands its readings of the neighbours at the heights
// of the new columns to src/vertical, where the next step's passes take
// them as their old readings.
template <Width width, bool dry_nodes_at_rest, bool keep_readings, class T>
void filter(const hyloma::Array1<double>& X, const hyloma::Array1<double>& Y, const hyloma::Array2<int>& neitab,
            const hyloma::Array1<int>& nneigh, hyloma::ColumnArray<T>& field, int NP, int NFEN) {
    // 1. The storage of the call.
    auto& sum = sum_storage(T{});
    const int mnei = neitab.size(2);
    keep_storage(sum, "gaussian_filter_sum", NP, NFEN);
    keep_storage(storage.distances, "gaussian_filter_distances", mnei);
    keep_storage(storage.weights, "gaussian_filter_weights", mnei, width == Width::PerLevel ? NFEN : 1);
    keep_storage(storage.squares, "gaussian_filter_squares", NFEN);
    if constexpr (width != Width::PerLevel) {
        keep_storage(storage.last_spread, "gaussian_filter_last_spread", NP);
        keep_storage(storage.last_count, "gaussian_filter_last_count", NP);
        keep_storage(storage.last_distances, "gaussian_filter_last_distances", mnei, NP);
        keep_storage(storage.last_weights, "gaussian_filter_last_weights", mnei, NP);
    }
    keep_storage(storage.readings, "gaussian_filter_readings", NFEN);
    storage.heights.begin();
    // Only readings of the mesh's own columns are handed on.
    const bool keep = keep_readings && &neitab == &mesh::neitab && &nneigh == &mesh::nneigh && NP == mesh::NP &&
                      NFEN == global_3dvs::NFEN;
    if (keep) vertical::begin_new_readings();
    for (int n = 1; n <= NP; ++n) {
        T* out = &sum(n, 1);
        // 2. A dry node of the velocity filter stays at rest.
        if (dry_nodes_at_rest && global::nodecode(n) == 0) {
            std::fill_n(out, NFEN, T{});
            continue;
        }
        // 3. The longest edge sets the width; a node without an edge keeps
        //    its profile.
        const int nn = nneigh(n);
        double t = 0.0;
        for (int j = 1; j <= nn; ++j) {
            storage.distances(j) = distance(X, Y, n, neitab(n, j));
            if (j >= 2) t = std::max(t, storage.distances(j));
        }
        if (t == 0.0) {
            std::copy_n(&field(n, 1), NFEN, out);
            continue;
        }
        // 4. The weights of the node, or of each of its levels.
        if constexpr (width == Width::PerLevel) {
            if constexpr (std::is_same_v<T, Complex>) {
                for (int k = 1; k <= NFEN; ++k) {
                    const double U = std::abs(field(n, k));
                    const double Re = momentum_3d::cell_reynolds_number(
                        U, t, global_3dvs::biharmonic_viscosity_modified_leith(n, k));
                    normalised_weights(nn, momentum_3d::filter_width_factor_per_level(Re, U) * t, k);
                }
            }
        } else {
            node_weights(n, nn, node_width_factor<width>(field, n, NFEN, t) * t);
        }
        // 5. Every slot, the node first, read at the heights of the node's
        //    levels in the new columns.
        storage.heights.set_column(fem::total_depth(global::eta2(n), mesh::DP(n)), mesh::DP(n));
        // The readings of the edge neighbours go straight to the store that
        // hands them on.
        vertical::Reading* kept = keep ? vertical::new_readings(n).data() : nullptr;
        for (int j = 1; j <= nn; ++j) {
            const int m = neitab(n, j);
            vertical::Reading* reading = keep && j >= 2 ? kept + (j - 2) * NFEN : storage.readings.data();
            const double dp = mesh::DP(m);
            const T* p = &field(m, 1);
            const auto column = [p](int l) { return p[l]; };
            // The slot's weight at level k (0-based).
            const double slot_weight = storage.weights(j, 1);
            const auto weight = [&](int k) {
                if constexpr (width == Width::PerLevel) return storage.weights(j, k + 1);
                return slot_weight;
            };
            // Each reading summed as soon as it is formed, each sum from 0
            // (the node's own slot, the first, adds its term to 0 in place
            // of a sum stored first as 0).
            const auto start_sum = [&](int k, const vertical::Reading& r) {
                out[k] = T{} + weight(k) * vertical::read(r, column);
            };
            const auto sum_reading = [&](int k, const vertical::Reading& r) {
                out[k] += weight(k) * vertical::read(r, column);
            };
            const double depth = fem::total_depth(global::eta2(m), dp);
            if (j == 1)
                storage.heights.read(dp, depth, reading, start_sum);
            else
                storage.heights.read(dp, depth, reading, sum_reading);
        }
        if (keep) vertical::new_readings_formed(n);
    }
    // 6. Every node filtered from the field of the entry.
    momentum_3d::copy_columns(field, sum, NP, NFEN);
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
    filter<Width::ByNodeSpeed, true, true>(X, Y, neitab, nneigh, field, NP, NFEN);
}

void gaussian_filter_complex_new(const hyloma::Array1<double>& X, const hyloma::Array1<double>& Y,
                                 const hyloma::Array2<int>& neitab, const hyloma::Array1<int>& nneigh,
                                 hyloma::ColumnArray<std::complex<double>>& field, int NP, int NFEN, int /*mnei*/) {
    filter<Width::PerLevel, false, false>(X, Y, neitab, nneigh, field, NP, NFEN);
}

void gaussian_filter_real(const hyloma::Array1<double>& X, const hyloma::Array1<double>& Y,
                          const hyloma::Array2<int>& neitab, const hyloma::Array1<int>& nneigh,
                          hyloma::ColumnArray<double>& field, int NP, int NFEN, int /*mnei*/) {
    filter<Width::ByQkp1Speed, false, false>(X, Y, neitab, nneigh, field, NP, NFEN);
}

void gaussian_filter_complex_bpg(const hyloma::Array1<double>& X, const hyloma::Array1<double>& Y,
                                 const hyloma::Array2<int>& neitab, const hyloma::Array1<int>& nneigh,
                                 hyloma::ColumnArray<std::complex<double>>& field, int NP, int NFEN, int /*mnei*/) {
    filter<Width::Fixed, false, false>(X, Y, neitab, nneigh, field, NP, NFEN);
}
