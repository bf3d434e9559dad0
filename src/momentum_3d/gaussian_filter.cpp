// The horizontal Gaussian filters; see gaussian_filter.hpp.
#include "momentum_3d/gaussian_filter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>
#include <type_traits>

#include "fem/lanes.hpp"
#include "fem/patch.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "runtime/stop.hpp"
#include "momentum_3d/work_storage.hpp"
#include "vertical/equal_height.hpp"
#include "vertical/interpolation.hpp"

namespace {

using momentum_3d::keep_storage;
using Complex = std::complex<double>;
using fem::Wide;

// The single-precision constants of the width factor.
constexpr double narrowest = 0.15000000596046448;
constexpr double widest = 0.1850000023841858;
constexpr double ramp = 0.034999996423721313;

// The sigmas and weights of a neighbour's readings are formed several
// levels at a time, each lane one level with the operations of that level
// in their order; the level arrays are padded to a whole number of lanes.
constexpr int lanes = fem::lanes<Wide>;
int padded(int nfen) { return (nfen + lanes - 1) / lanes * lanes; }
Wide load(const double* p) { return fem::load_lanes<Wide>(p); }
void store(double* p, Wide v) { fem::store_lanes(p, v); }

// What one call needs beside the field: the accumulated result, the
// distances and weights of a node's slots (one column of weights per level
// for the per-level member), the heights of its levels, and the readings of
// one neighbour at those heights with the sigmas and the parts of the
// weights they come from. Taken at the first call and kept.
struct FilterStorage {
    hyloma::ColumnArray<Complex> complex_sum;
    hyloma::ColumnArray<double> real_sum;
    hyloma::Array1<double> distances;
    hyloma::Array2<double> weights;
    hyloma::Array1<double> level_heights;
    hyloma::Array1<double> gaps;
    hyloma::Array1<double> squares;
    hyloma::Array1<double> sigmas;
    hyloma::Array1<double> above;
    hyloma::Array1<double> spacing;
    hyloma::Array1<double> fractions;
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

double distance(const hyloma::Array1<double>& X, const hyloma::Array1<double>& Y, int n, int m) {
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
// every level's modulus.
double fastest_level(const hyloma::ColumnArray<Complex>& f, int n, int nfen) {
    const Complex* q = &f(n, 1);
    double* square = storage.squares.data();
    double largest = 0.0;
    for (int k = 0; k < nfen; ++k) {
        square[k] = q[k].real() * q[k].real() + q[k].imag() * q[k].imag();
        largest = std::max(largest, square[k]);
    }
    const bool bounded = std::isfinite(largest) && largest >= 1.0e-280 &&
                         std::all_of(square, square + nfen, [](double s) { return s == s; });
    const double least = bounded ? largest * (1.0 - 1.0e-12) : -1.0;
    double U = 0.0;
    for (int k = 0; k < nfen; ++k)
        if (square[k] >= least || !bounded) U = std::max(U, std::abs(q[k]));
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

// Whether the levels rise strictly from the bottom to the surface.
bool levels_rise(int nfen) {
    for (int k = 2; k <= nfen; ++k)
        if (!(global_3dvs::sigma(k) > global_3dvs::sigma(k - 1))) return false;
    return true;
}

// The readings of the new profile of node m at the heights of the storage,
// into r (its levels; the weights come from the storage's fractions):
// vertical::reading_in_sigma level by level, the sigmas and the divisions
// of the weights several levels at a time. A reading at the end of the
// column, or at a level, reads one level and takes the weight 0 over 1;
// between the levels e - 1 and e (0-based) the weight is s - sigma(e - 1)
// over the spacing sigma(e) - sigma(e - 1), formed once per call.
// Where the sigmas cannot fall up the column (levels rising, the node's
// column of finite depth not below 0 and the neighbour's of finite positive
// depth: every operation on the way rounds without turning the order of
// the levels), the bottom readings come first, the surface readings last,
// and each bracket lies at or above the one below it, so the search goes
// on from there.
void neighbour_readings(int m, int nfen, bool rising, vertical::Reading* r) {
    const double* sigma = global_3dvs::sigma.data();
    const std::span<const double> levels{sigma, static_cast<std::size_t>(nfen)};
    const int width = padded(nfen);
    const double* z = storage.level_heights.data();
    double* s = storage.sigmas.data();
    double* above = storage.above.data();
    double* spacing = storage.spacing.data();
    const double depth = fem::total_depth(global::eta2(m), mesh::DP(m));
    if (depth == 0.0) {
        for (int k = 0; k < nfen; ++k) s[k] = fem::sigma_at_height(z[k], m, global::eta2(m));
    } else {
        const double dp = mesh::DP(m);
        for (int k = 0; k < width; k += lanes) store(s + k, 2.0 * (load(z + k) + dp) / depth - 1.0);
    }
    const int surface = nfen - 1;
    const double top = sigma[surface];
    const auto one_level = [r, above, spacing](int k, int level) {
        r[k].lo = level;
        r[k].hi = level;
        above[k] = 0.0;
        spacing[k] = 1.0;
    };
    if (rising && depth > 0.0 && std::isfinite(depth)) {
        // With the levels rising, s >= 1 or s >= sigma(surface) is s at or
        // above the lower of the two.
        const double top_bound = std::min(1.0, top);
        const double* gap = storage.gaps.data();
        int k = 0;
        for (; k < nfen && s[k] <= -1.0; ++k) one_level(k, 0);
        for (int e = 1; k < nfen && !(s[k] >= top_bound); ++k) {
            const double sk = s[k];
            while (sigma[e] < sk) ++e;
            // A sigma at level e reads that level alone.
            const bool at_level = sk == sigma[e];
            r[k].lo = at_level ? e : e - 1;
            r[k].hi = e;
            above[k] = at_level ? 0.0 : sk - sigma[e - 1];
            spacing[k] = at_level ? 1.0 : gap[e];
        }
        for (; k < nfen; ++k) one_level(k, surface);
    } else {
        for (int k = 0; k < nfen; ++k) {
            const double sk = s[k];
            if (sk <= -1.0 || sk >= 1.0 || sk >= top) {
                one_level(k, sk <= -1.0 ? 0 : surface);
                continue;
            }
            const int e = vertical::bracket_level(levels, sk, k + 1);
            if (sk == sigma[e]) {
                one_level(k, e);
                continue;
            }
            r[k].lo = e - 1;
            r[k].hi = e;
            above[k] = sk - sigma[e - 1];
            spacing[k] = sigma[e] - sigma[e - 1];
        }
    }
    double* fraction = storage.fractions.data();
    for (int k = 0; k < width; k += lanes) store(fraction + k, load(above + k) / load(spacing + k));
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
    const int levels = padded(NFEN);
    keep_storage(sum, "gaussian_filter_sum", NP, NFEN);
    keep_storage(storage.distances, "gaussian_filter_distances", mnei);
    keep_storage(storage.weights, "gaussian_filter_weights", mnei, width == Width::PerLevel ? NFEN : 1);
    keep_storage(storage.level_heights, "gaussian_filter_level_heights", levels);
    keep_storage(storage.squares, "gaussian_filter_squares", NFEN);
    keep_storage(storage.sigmas, "gaussian_filter_sigmas", levels);
    keep_storage(storage.above, "gaussian_filter_above", levels);
    keep_storage(storage.spacing, "gaussian_filter_spacing", levels);
    keep_storage(storage.fractions, "gaussian_filter_fractions", levels);
    keep_storage(storage.readings, "gaussian_filter_readings", NFEN);
    keep_storage(storage.gaps, "gaussian_filter_gaps", NFEN);
    const bool rising = levels_rise(NFEN);
    for (int e = 1; e < NFEN; ++e) storage.gaps(e + 1) = global_3dvs::sigma(e + 1) - global_3dvs::sigma(e);
    // The padding lanes divide by 1.
    for (int k = NFEN + 1; k <= levels; ++k) storage.spacing(k) = 1.0;
    const double* fraction = storage.fractions.data();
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
            normalised_weights(nn, node_width_factor<width>(field, n, NFEN, t) * t, 1);
        }
        // 5. Every slot, the node first, read at the heights of the node's
        //    levels in the new columns.
        const double H = fem::total_depth(global::eta2(n), mesh::DP(n));
        for (int k = 1; k <= NFEN; ++k)
            storage.level_heights(k) = fem::level_height(global_3dvs::sigma(k), H, mesh::DP(n));
        const bool column_rising = rising && H >= 0.0 && std::isfinite(H);
        std::fill_n(out, NFEN, T{});
        // The readings of the edge neighbours go straight to the store that
        // hands them on.
        vertical::Reading* kept = keep ? vertical::new_readings(n).data() : nullptr;
        for (int j = 1; j <= nn; ++j) {
            const int m = neitab(n, j);
            vertical::Reading* reading = keep && j >= 2 ? kept + (j - 2) * NFEN : storage.readings.data();
            neighbour_readings(m, NFEN, column_rising, reading);
            const T* p = &field(m, 1);
            const auto column = [p](int l) { return p[l]; };
            // Each reading with its weight as the division left it.
            const auto value = [reading, fraction, &column](int k) {
                reading[k].w = fraction[k];
                return vertical::read(reading[k], column);
            };
            if constexpr (width == Width::PerLevel) {
                for (int k = 0; k < NFEN; ++k) out[k] += storage.weights(j, k + 1) * value(k);
            } else {
                const double w = storage.weights(j, 1);
                for (int k = 0; k < NFEN; ++k) out[k] += w * value(k);
            }
        }
        if (keep) vertical::new_readings_formed(n);
    }
    // 6. Every node filtered from the field of the entry.
    for (int n = 1; n <= NP; ++n) std::copy_n(&sum(n, 1), NFEN, &field(n, 1));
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
