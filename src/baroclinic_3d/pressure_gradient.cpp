// The baroclinic pressure gradient of a 3D run; see pressure_gradient.hpp.
#include "baroclinic_3d/pressure_gradient.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <span>

#include "fem/element.hpp"
#include "fem/lanes.hpp"
#include "fem/patch.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"
#include "momentum_3d/work_storage.hpp"
#include "vertical/interpolation.hpp"

namespace {

using global_3dvs::Complex;

// 1/6 in single precision, the weight of Simpson's rule.
constexpr double sixth = 0.1666666716337204;

// The scale of the weight of level first + j of the polynomial through the
// count levels from level first: one over the product of the differences
// sigma_j - sigma_i of the other levels, in the order of the levels.
double weight_scale(int first, int count, int j) {
    const auto& sigma = global_3dvs::sigma;
    double denominator = 1.0;
    for (int i = 0; i < count; ++i)
        if (i != j) denominator *= sigma(first + j) - sigma(first + i);
    return 1.0 / denominator;
}

// The polynomial through the values f at the count levels of sigma from
// level first on, at s (Lagrange's form): the weight of level j is the
// product of s - sigma_i over the other levels, in their order, times its
// scale. The cubics of the pressure gradient take the same operations from
// scales formed once per call.
template <class T>
T through_levels(int first, int count, const T* f, double s) {
    const auto& sigma = global_3dvs::sigma;
    T value{};
    for (int j = 0; j < count; ++j) {
        double weight = 1.0;
        for (int i = 0; i < count; ++i)
            if (i != j) weight *= s - sigma(first + i);
        weight *= weight_scale(first, count, j);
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

// The cubic of an interval of the search: its first level g - 1 kept
// inside the column, as the 0-based offset of that level in a column, and
// the factors of its weights. Factor t of the weight of level first + j is
// s - sigma[4 t + j], the factors of each weight in the order of the
// levels, and the weight is their product times scale[j] (weight_scale).
// Four sigmas whose intervals follow on one another from this one, the
// last of them below the surface interval at most, take their cubics
// together, sigma l in lane l: lane l lies on its interval where
// lane_low[l] < s <= lane_high[l], never where four do not follow on from
// here (lane_low infinite); factor i of its weights is
// s - lane_sigma[i][l], the scale of weight j lane_scale[j][l], and bcp at
// its levels lies lane_levels[l] levels above that of the first of this
// interval's cubic. Where those first levels follow on one another
// (lanes_follow) the columns are read as they lie.
struct Interval {
    double search = 0.0;
    int first = 0;
    bool lanes_follow = false;
    double sigma[12] = {};
    double scale[4] = {};
    double lane_low[4] = {};
    double lane_high[4] = {};
    double lane_sigma[4][4] = {};
    double lane_scale[4][4] = {};
    int lane_levels[4] = {};
};

// What the sigma grid fixes for a whole call, formed once per call so that
// the node loops only look it up: the weights of Simpson's rule on each
// interval and of the quadratic that gives its midpoint. The arrays, and
// the per-node work below, are kept from the first call on so that the
// time steps allocate nothing.
struct Grid {
    hyloma::Array1<double> simpson;     // (sigma_k+1 - sigma_k) / 6 of interval k
    hyloma::Array1<int> mid_first;      // first level of the midpoint quadratic
    hyloma::Array2<double> mid_weight;  // (3, NFEN): its weights at the midpoint
    int mid_count = 0;
    // The same weights and Simpson's weights with the intervals side by
    // side, for loops that take several intervals at a time: (NFEN, 3) and
    // NFEN, and each twice over for the two parts of a complex value,
    // (2 NFEN, 3) and 2 NFEN.
    hyloma::Array2<double> mid_rows;
    hyloma::Array2<double> mid_rows_twice;
    hyloma::Array1<double> simpson_twice;
    // For each lower bracketing level g of the search, g = 1 ... NFEN: its
    // level for the search, the bottom at -infinity and the surface at
    // infinity so that the search stops at the end intervals without a test
    // of its own, and the cubic of the interval above it.
    hyloma::Array1<Interval> intervals;
    // The levels padded to a whole number of Wides with the surface, and
    // whether they rise strictly from the bottom to the surface.
    hyloma::Array1<double> padded_sigma;
    bool rising = false;
};
Grid grid;

// The level loops take several levels at a time, each lane of a Wide one
// level with that level's operations in their order; the columns they read
// are padded to a whole number of Wides.
constexpr int W = fem::lanes<fem::Wide>;
int padded_levels() { return (global_3dvs::NFEN + W - 1) / W * W; }
// A taking-part element of the ring of a node: the bcp of its two
// neighbours at the heights of the node's levels, and twice its area, its
// mean spherical factor and the coordinate differences of the gradient of
// its linear element, each in every lane so that the level loop reads
// them as they are.
struct RingElement {
    const double* fa = nullptr;
    const double* fb = nullptr;
    fem::Wide area{};
    fem::Wide S{};
    fem::Wide x[3] = {};
    fem::Wide y[3] = {};
};
// The per-node work of the gradient: the taking-part elements of its ring,
// the buoyancy integral with the levels of a node side by side (padded
// NFEN, NP and one more column, so that four levels read from the top of
// the last column stay inside), the heights of the node's levels, a
// neighbour's sigma at those heights and the neighbours' bcp there (padded
// NFEN, MNEI); the gradient profile goes straight into bpg.
struct Work {
    hyloma::Array1<RingElement> ring;
    hyloma::Array2<double> bcp_columns;
    hyloma::Array1<double> z;
    hyloma::Array1<double> s;
    hyloma::Array2<double> at_height;
};
Work work;

using momentum_3d::keep_storage;

// The weights of the polynomial through the count levels from level first
// at s, in the order of through_levels.
void lagrange_weights(int first, int count, double s, double* weight) {
    const auto& sigma = global_3dvs::sigma;
    for (int j = 0; j < count; ++j) {
        weight[j] = 1.0;
        for (int i = 0; i < count; ++i)
            if (i != j) weight[j] *= (s - sigma(first + i)) / (sigma(first + j) - sigma(first + i));
    }
}

void form_grid() {
    using global_3dvs::sigma;
    const int nfen = global_3dvs::NFEN;
    const int np = mesh::NP;
    const int padded = padded_levels();
    keep_storage(grid.simpson, "bpg3D_simpson", nfen);
    keep_storage(grid.mid_first, "bpg3D_mid_first", nfen);
    keep_storage(grid.mid_weight, "bpg3D_mid_weight", 3, nfen);
    keep_storage(grid.mid_rows, "bpg3D_mid_rows", nfen, 3);
    keep_storage(grid.mid_rows_twice, "bpg3D_mid_rows_twice", 2 * nfen, 3);
    keep_storage(grid.simpson_twice, "bpg3D_simpson_twice", 2 * nfen);
    keep_storage(grid.intervals, "bpg3D_intervals", nfen);
    keep_storage(grid.padded_sigma, "bpg3D_padded_sigma", padded);
    keep_storage(work.ring, "bpg3D_ring", mesh::neitab.size(2));
    keep_storage(work.bcp_columns, "bpg3D_bcp_columns", padded, np + 1);
    keep_storage(work.z, "bpg3D_heights", padded);
    keep_storage(work.s, "bpg3D_neighbour_sigma", padded);
    keep_storage(work.at_height, "bpg3D_at_height", padded, mesh::neitab.size(2));
    for (int k = 1; k <= nfen - 1; ++k) {
        grid.simpson(k) = (sigma(k + 1) - sigma(k)) * sixth;
        int count = 0;
        grid.mid_first(k) = midpoint_stencil(k, nfen, count);
        grid.mid_count = count;
        lagrange_weights(grid.mid_first(k), count, (sigma(k) + sigma(k + 1)) / 2.0, &grid.mid_weight(1, k));
        grid.simpson_twice(2 * k - 1) = grid.simpson_twice(2 * k) = grid.simpson(k);
        for (int j = 1; j <= count; ++j) {
            grid.mid_rows(k, j) = grid.mid_weight(j, k);
            grid.mid_rows_twice(2 * k - 1, j) = grid.mid_rows_twice(2 * k, j) = grid.mid_weight(j, k);
        }
    }
    for (int g = 1; g <= nfen; ++g) {
        Interval& v = grid.intervals(g);
        v.search = sigma(g);
        const int first = std::max(1, std::min(g - 1, nfen - 3));
        v.first = first - 1;
        std::fill_n(v.lane_low, 4, std::numeric_limits<double>::infinity());
        if (nfen < 4) continue;
        for (int j = 0; j < 4; ++j) {
            for (int t = 0; t < 3; ++t) v.sigma[4 * t + j] = sigma(first + (t < j ? t : t + 1));
            v.scale[j] = weight_scale(first, 4, j);
        }
    }
    grid.intervals(1).search = -std::numeric_limits<double>::infinity();
    grid.intervals(nfen).search = std::numeric_limits<double>::infinity();
    for (int g = 1; g + 3 <= nfen - 1 && nfen >= 5; ++g) {
        Interval& v = grid.intervals(g);
        v.lanes_follow = true;
        for (int l = 0; l < 4; ++l) {
            const Interval& lane = grid.intervals(g + l);
            const int first = lane.first + 1;
            v.lane_low[l] = lane.search;
            v.lane_high[l] = grid.intervals(g + l + 1).search;
            v.lane_levels[l] = lane.first - v.first;
            if (v.lane_levels[l] != l) v.lanes_follow = false;
            for (int i = 0; i < 4; ++i) v.lane_sigma[i][l] = sigma(first + i);
            for (int j = 0; j < 4; ++j) v.lane_scale[j][l] = lane.scale[j];
        }
    }
    grid.rising = true;
    for (int k = 1; k <= padded; ++k) {
        grid.padded_sigma(k) = sigma(std::min(k, nfen));
        if (k >= 2 && k <= nfen && !(sigma(k) > sigma(k - 1))) grid.rising = false;
    }
}

// The Simpson term of interval k of the node whose levels f are side by
// side, H' (depth) (sigma_k+1 - sigma_k) / 6 (f_k + 4 mid + f_k+1), the
// midpoint value from the quadratic on the count levels from level first;
// with R of several lanes the intervals k, k + 1, ... in the lanes, each
// with its quadratic from its own lower level (first = k).
template <class R, int count>
[[gnu::always_inline]] inline R simpson_term(const double* f, int k, int first, double depth) {
    const auto load = [](const double* p) { return fem::load_lanes<R>(p); };
    R mid{};
#pragma GCC unroll 3
    for (int j = 0; j < count; ++j) mid += load(&grid.mid_rows(k, j + 1)) * load(f + first - 1 + j);
    return depth * (load(&grid.simpson(k)) * (load(f + k - 1) + 4.0 * mid + load(f + k)));
}

// The buoyancy integral of every node, from the surface (0) down, into
// bcp and the padded columns: the sum of the interval terms from the top,
// the terms four intervals at a time below the top one, whose quadratic
// starts below its own interval.
// The midpoint quadratic has count levels, 3 but on a grid of two levels,
// and the loops over them are fixed at that count.
template <int count>
void buoyancy_integral_of() {
    using namespace global_3dvs;
    using fem::Quad;
    const int np = mesh::NP;
    // The highest interval whose four-interval group has its own lower
    // levels for the quadratics.
    const int grouped = count == 3 ? NFEN - 2 : 0;
    for (int n = 1; n <= np; ++n) {
        const double depth = fem::total_depth(global::eta2(n), mesh::DP(n)) * gorhooamb;
        const double* f = &sigt(n, 1);  // the node's levels side by side, level 1 first
        double* column = &work.bcp_columns(1, n);
        double* kept = &bcp(n, 1);
        double sum = 0.0;
        column[NFEN - 1] = kept[NFEN - 1] = sum;
        int k = NFEN - 1;
        for (; k > grouped && k >= 1; --k) {
            sum = sum + simpson_term<double, count>(f, k, grid.mid_first(k), depth);
            column[k - 1] = kept[k - 1] = sum;
        }
        for (; k >= 4; k -= 4) {
            const Quad term = simpson_term<Quad, count>(f, k - 3, k - 3, depth);
#pragma GCC unroll 4
            for (int l = 3; l >= 0; --l) {
                sum = sum + term[l];
                column[k - 4 + l] = kept[k - 4 + l] = sum;
            }
        }
        for (; k >= 1; --k) {
            sum = sum + simpson_term<double, count>(f, k, grid.mid_first(k), depth);
            column[k - 1] = kept[k - 1] = sum;
        }
    }
}
void buoyancy_integral() { grid.mid_count == 3 ? buoyancy_integral_of<3>() : buoyancy_integral_of<2>(); }

// bcp of the node whose column (levels side by side) is b at sigma s, the
// search for the bracketing levels from level start: the value of the end
// just beyond either end, outside_column further out, and within the
// column the cubic through the bracketing levels and one more on either
// side, kept inside the column at its ends. The cubic is a call of its
// own, so that the tests of the ends stay small enough to be inlined.
[[gnu::noinline]] double cubic_at_sigma(const double* b, double s, int start) {
    using namespace global_3dvs;
    const int g = vertical::bracket_level({sigma.data(), static_cast<std::size_t>(NFEN)}, s, start);
    const int count = std::min(4, NFEN);
    const int first = std::max(1, std::min(g - 1, NFEN - 3));
    return through_levels(first, count, b + first - 1, s);
}
[[gnu::always_inline]] inline double column_buoyancy_at_sigma(const double* b, double s, int start) {
    if (s <= -1.0001 || s >= 1.0001) return baroclinic_3d::outside_column;
    if (s <= -1.0) return b[0];
    if (s >= 1.0) return b[global_3dvs::NFEN - 1];
    return cubic_at_sigma(b, s, start);
}

// The four terms of the cubic of column_buoyancy_at_sigma at s on the
// interval v of the column b: its weights four at a time, each the product
// of its factors in the order of the levels times its scale, times bcp at
// their levels.
[[gnu::always_inline]] inline fem::Quad cubic_terms(const double* b, double s, const Interval& v) {
    using fem::Quad;
    const auto load = [](const double* p) { return fem::load_lanes<Quad>(p); };
    const Quad factor0 = s - load(v.sigma);
    const Quad factor1 = s - load(v.sigma + 4);
    const Quad factor2 = s - load(v.sigma + 8);
    return factor0 * factor1 * factor2 * load(v.scale) * load(b + v.first);
}

// The value of a cubic from its terms: 0 + the terms, level by level.
[[gnu::always_inline]] inline double cubic_value(fem::Quad term) {
    return 0.0 + term[0] + term[1] + term[2] + term[3];
}

// The values of the cubics of four heights from their terms, height l in
// lane l: the terms turned so that the first terms of the four lie side by
// side, then the second ..., and the same sum in every lane.
[[gnu::always_inline]] inline fem::Quad cubic_values(const fem::Quad term[4]) {
    using fem::Quad;
    const Quad even01 = __builtin_shufflevector(term[0], term[1], 0, 4, 2, 6);
    const Quad odd01 = __builtin_shufflevector(term[0], term[1], 1, 5, 3, 7);
    const Quad even23 = __builtin_shufflevector(term[2], term[3], 0, 4, 2, 6);
    const Quad odd23 = __builtin_shufflevector(term[2], term[3], 1, 5, 3, 7);
    const Quad first = __builtin_shufflevector(even01, even23, 0, 1, 4, 5);
    const Quad second = __builtin_shufflevector(odd01, odd23, 0, 1, 4, 5);
    const Quad third = __builtin_shufflevector(even01, even23, 2, 3, 6, 7);
    const Quad fourth = __builtin_shufflevector(odd01, odd23, 2, 3, 6, 7);
    return 0.0 + first + second + third + fourth;
}

// The interval of the search whose levels bracket a sigma s within the
// column, sigma_g < s <= sigma_g+1, stepped on from the interval v. The
// levels of the search have infinite ends, so the steps stop there. Where
// each s lies at or above the one before (rising), v lies below s already.
// The interval reached is hidden from the optimiser, so that the cubic
// reads its factors straight from it rather than keeping those of the
// level before in registers for a search that did not step.
template <bool rising>
[[gnu::always_inline]] inline const Interval* interval_of(const Interval* v, double s) {
    if constexpr (!rising)
        while (v[0].search >= s) --v;
    while (v[1].search < s) ++v;
    asm("" : "+r"(v));
    return v;
}

// The lanes of c taken from its lanes at[l], at[l] among 0 ... 3.
[[gnu::always_inline]] inline fem::Quad lanes_from(fem::Quad c, const int at[4]) {
#if defined(__AVX2__)
    // Lane l of a double is lanes 2 l and 2 l + 1 of 32 bits.
    const __m256i pairs = _mm256_cvtepu32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
    const __m256i halves = _mm256_or_si256(_mm256_slli_epi64(pairs, 33), _mm256_slli_epi64(pairs, 1));
    const __m256i index = _mm256_add_epi32(halves, _mm256_set_epi32(1, 0, 1, 0, 1, 0, 1, 0));
    return reinterpret_cast<fem::Quad>(_mm256_permutevar8x32_ps(reinterpret_cast<__m256>(c), index));
#else
    return fem::Quad{c[at[0]], c[at[1]], c[at[2]], c[at[3]]};
#endif
}

// The cubics of cubic_terms at four sigmas s whose intervals of the search
// follow on one another from the interval v, sigma l in lane
// l: the factors and scales of the lanes read side by side from v, bcp from
// the column b, as it lies where follow (v.lanes_follow). Each weight is
// the product of the differences s - sigma_i of the other levels in their
// order times its scale, each term that times bcp, and the value 0 + the
// terms level by level, as cubic_terms and cubic_value take them.
template <bool follow>
[[gnu::always_inline]] inline fem::Quad cubics_of_four(const double* b, fem::Quad s, const Interval& v) {
    using fem::Quad;
    const auto load = [](const double* p) { return fem::load_lanes<Quad>(p); };
    const double* column = b + v.first;
    const auto bcp = [&](int j) {
        if constexpr (follow)
            return load(column + j);
        else
            return lanes_from(load(column + j), v.lane_levels);
    };
    const Quad d0 = s - load(v.lane_sigma[0]);
    const Quad d1 = s - load(v.lane_sigma[1]);
    const Quad d2 = s - load(v.lane_sigma[2]);
    const Quad d3 = s - load(v.lane_sigma[3]);
    const Quad d01 = d0 * d1;
    const Quad term0 = d1 * d2 * d3 * load(v.lane_scale[0]) * bcp(0);
    const Quad term1 = d0 * d2 * d3 * load(v.lane_scale[1]) * bcp(1);
    const Quad term2 = d01 * d3 * load(v.lane_scale[2]) * bcp(2);
    const Quad term3 = d01 * d2 * load(v.lane_scale[3]) * bcp(3);
    return 0.0 + term0 + term1 + term2 + term3;
}

// bcp of the column b at the four sigmas from s[k] on into out from
// out[k] on, where they lie on the four intervals from v on: whether they
// do.
[[gnu::always_inline]] inline bool four_from(const double* b, const double* s, double* out, const Interval& v, int k) {
    using fem::Quad;
    const auto load = [](const double* p) { return fem::load_lanes<Quad>(p); };
    const Quad sk = load(s + k);
    if (!fem::every_lane_holds((load(v.lane_low) < sk) & (sk <= load(v.lane_high)))) return false;
    fem::store_lanes(out + k, v.lanes_follow ? cubics_of_four<true>(b, sk, v) : cubics_of_four<false>(b, sk, v));
    return true;
}

// bcp of the column b at count sigmas s that all lie within the column,
// into out: each level's cubic on the interval found by stepping on from
// that of the level before, which the heights rising level by level keep
// near. Where the next four levels lie on intervals that follow on one
// another their cubics are formed together, tried first on the intervals
// that follow that of the level before; otherwise one level. The last
// levels of a run too short for four take the last four levels of the run
// together where they can, forming again the same values below them.
template <bool rising>
void within_column(const double* b, const double* s, int count, double* out) {
    const Interval* v = grid.intervals.data();
    int k = 0;
    while (k + 4 <= count) {
        if (four_from(b, s, out, v[1], k)) {
            v += 4;
            k += 4;
            continue;
        }
        v = interval_of<rising>(v, s[k]);
        if (four_from(b, s, out, *v, k)) {
            v += 3;
            k += 4;
            continue;
        }
        out[k] = cubic_value(cubic_terms(b, s[k], *v));
        ++k;
    }
    if (k < count && count >= 4 && four_from(b, s, out, *interval_of<false>(v, s[count - 4]), count - 4)) return;
    for (; k < count; ++k) {
        v = interval_of<rising>(v, s[k]);
        out[k] = cubic_value(cubic_terms(b, s[k], *v));
    }
}

// The complex numbers re + i im of the lanes, side by side from p.
template <class R>
[[gnu::always_inline]] inline void store_complex_lanes(double* p, R re, R im) {
    if constexpr (fem::lanes<R> == 4) {
        fem::store_lanes(p, __builtin_shufflevector(re, im, 0, 4, 1, 5));
        fem::store_lanes(p + 4, __builtin_shufflevector(re, im, 2, 6, 3, 7));
    } else {
        fem::store_lanes(p, __builtin_shufflevector(re, im, 0, 2));
        fem::store_lanes(p + 2, __builtin_shufflevector(re, im, 1, 3));
    }
}

// bcp of the neighbour whose column is b at the sigmas s of the heights
// of the levels, into out; rising tells that each sigma lies at or above
// the one below it, none of them not a number. Then those within the
// column, |s| < 1, form one run of levels: the levels below and above it
// are taken one by one and the run as a whole. Otherwise every level in
// turn, each sigma within the column on the interval found by stepping on
// from that of the one before. The ends, beyond them and a sigma that is
// not a number are as buoyancy_at_sigma takes them.
void neighbour_at_heights(const double* b, const double* s, bool rising, double* out) {
    using global_3dvs::NFEN;
    if (NFEN < 4) {
        for (int k = 1; k <= NFEN; ++k) out[k - 1] = column_buoyancy_at_sigma(b, s[k - 1], k);
        return;
    }
    if (rising) {
        // The run from level lowest + 1 to level end, the levels below it
        // at or below the bottom and those above it at or above the surface.
        int lowest = 0;
        for (; lowest < NFEN && !(s[lowest] > -1.0); ++lowest)
            out[lowest] = s[lowest] <= -1.0001 ? baroclinic_3d::outside_column : b[0];
        int end = NFEN;
        for (; end > lowest && !(s[end - 1] < 1.0); --end)
            out[end - 1] = s[end - 1] >= 1.0001 ? baroclinic_3d::outside_column : b[NFEN - 1];
        if (end > lowest) within_column<true>(b, s + lowest, end - lowest, out + lowest);
        return;
    }
    const Interval* v = grid.intervals.data();
    for (int k = 1; k <= NFEN; ++k) {
        const double sk = s[k - 1];
        if (!(std::abs(sk) < 1.0)) {
            out[k - 1] = column_buoyancy_at_sigma(b, sk, k);
            continue;
        }
        v = interval_of<false>(v, sk);
        out[k - 1] = cubic_value(cubic_terms(b, sk, *v));
    }
}

// The gradient of bcp at the heights of the levels of node n over the
// elements whose corners all reach that height, into bpg.
void gradient_at_equal_height(int n) {
    using baroclinic_3d::outside_column;
    using fem::Wide;
    const int nfen = global_3dvs::NFEN;
    const int padded = padded_levels();
    const auto load = [](const double* p) { return fem::load_lanes<Wide>(p); };
    const int nn = mesh::nneigh(n);
    Complex* out = &global_3dvs::bpg(n, 1);
    if (nn < 2) {
        std::fill_n(out, nfen, Complex{});
        return;
    }
    const double H = fem::total_depth(global::eta2(n), mesh::DP(n));
    const double DPn = mesh::DP(n);
    for (int k = 1; k <= padded; k += W)
        fem::store_lanes(&work.z(k), (load(&grid.padded_sigma(k)) + 1.0) * H / 2.0 - DPn);
    // With the levels rising and the column of finite depth not below 0 the
    // heights rise level by level, and so do a neighbour's sigmas there
    // where its depth is finite and positive: every operation on the way
    // rounds without turning their order.
    const bool heights_rise = grid.rising && H >= 0.0 && std::isfinite(H);
    // Each neighbour's bcp at the heights of the levels.
    for (int slot = 2; slot <= nn; ++slot) {
        const int m = mesh::neitab(n, slot);
        const double Hm = fem::total_depth(global::eta2(m), mesh::DP(m));
        const double* b = &work.bcp_columns(1, m);
        // The neighbour's sigma at each height first, several at a time.
        double* s = work.s.data();
        const double DPm = mesh::DP(m);
        const double* z = work.z.data();
        for (int k = 1; k <= padded; k += W) fem::store_lanes(s + k - 1, 2.0 * (DPm + load(z + k - 1)) / Hm - 1.0);
        const bool rising = heights_rise && Hm > 0.0 && std::isfinite(Hm);
        neighbour_at_heights(b, s, rising, &work.at_height(1, slot));
    }
    // The ring of elements, the later neighbour of the last one the first
    // again; an element adds at the levels where both its neighbours reach.
    int count = 0;
    for (int m = 3; m <= nn + 1; ++m) {
        const int a = mesh::neitab(n, m - 1);
        const int slot_b = fem::patch_slot(n, m);
        const int b = mesh::neitab(n, slot_b);
        const int e = fem::patch_element(n, m);
        if (!fem::patch_element_takes_part(e, n, a, b)) continue;
        using mesh::X;
        using mesh::Y;
        RingElement& r = work.ring(++count);
        r.fa = &work.at_height(1, m - 1);
        r.fb = &work.at_height(1, slot_b);
        r.area = fem::every_lane<Wide>(mesh::areas(e));
        r.S = fem::every_lane<Wide>((mesh::sfac(n) + mesh::sfac(a) + mesh::sfac(b)) / 3.0);
        r.x[0] = fem::every_lane<Wide>(Y(b) - Y(a));
        r.x[1] = fem::every_lane<Wide>(Y(a) - Y(n));
        r.x[2] = fem::every_lane<Wide>(Y(n) - Y(b));
        r.y[0] = fem::every_lane<Wide>(X(a) - X(b));
        r.y[1] = fem::every_lane<Wide>(X(n) - X(a));
        r.y[2] = fem::every_lane<Wide>(X(b) - X(n));
    }
    for (int k = 1; k <= padded; k += W) {
        const Wide bn = load(&work.bcp_columns(k, n));
        Wide area{}, x{}, y{};
        for (int j = 1; j <= count; ++j) {
            const RingElement& r = work.ring(j);
            const Wide fa = load(r.fa + k - 1);
            const Wide fb = load(r.fb + k - 1);
            const auto reach = (fa != outside_column) & (fb != outside_column);
            const Wide tx = r.S * (r.x[0] * bn + r.x[1] * fb + r.x[2] * fa);
            const Wide ty = r.y[0] * bn + r.y[1] * fb + r.y[2] * fa;
            area = reach ? area + r.area : area;
            x = reach ? x + tx : x;
            y = reach ? y + ty : y;
        }
        const Wide gx = area == 0.0 ? Wide{} : x / area;
        const Wide gy = area == 0.0 ? Wide{} : y / area;
        if (k + W - 1 <= nfen) {
            store_complex_lanes(reinterpret_cast<double*>(out + k - 1), gx, gy);
        } else {
            for (int l = 0; l < nfen - k + 1; ++l) out[k - 1 + l] = {gx[l], gy[l]};
        }
    }
}

// Simpson's term of interval k of the gradient profile f of a node, the x
// and y parts side by side (f_k at f + 2 (k - 1)), as simpson_term has it
// without the depth; with R of four lanes the intervals k and k + 1.
template <class R, int count>
[[gnu::always_inline]] inline R simpson_term_of_profile(const double* f, int k, int first) {
    const auto load = [](const double* p) { return fem::load_lanes<R>(p); };
    const auto at = [f, &load](int level) { return load(f + 2 * (level - 1)); };
    R mid{};
#pragma GCC unroll 3
    for (int j = 0; j < count; ++j) mid += load(&grid.mid_rows_twice(2 * k - 1, j + 1)) * at(first + j);
    return load(&grid.simpson_twice(2 * k - 1)) * (at(k) + 4.0 * mid + at(k + 1));
}

// Half the integral of the gradient profile of node n over its column, the
// x and y parts side by side as bpg holds them; two intervals at a time
// below the top one, whose quadratic starts below its own interval.
template <int count>
void depth_mean_of(int n) {
    using fem::Pair;
    using fem::Quad;
    const int nfen = global_3dvs::NFEN;
    const double* f = reinterpret_cast<const double*>(&global_3dvs::bpg(n, 1));
    const int grouped = count == 3 ? nfen - 2 : 0;
    Pair sum{};
    int k = 1;
    for (; k + 1 <= grouped; k += 2) {
        const Quad term = simpson_term_of_profile<Quad, count>(f, k, k);
        sum += Pair{term[0], term[1]};
        sum += Pair{term[2], term[3]};
    }
    for (; k <= nfen - 1; ++k) sum += simpson_term_of_profile<Pair, count>(f, k, grid.mid_first(k));
    global::vidbcpdxoh(n) = 0.5 * sum[0];
    global::vidbcpdyoh(n) = 0.5 * sum[1];
}
void depth_mean(int n) { grid.mid_count == 3 ? depth_mean_of<3>(n) : depth_mean_of<2>(n); }

}  // namespace

namespace baroclinic_3d {

double buoyancy_at_sigma(int m, double s, int start) {
    return column_buoyancy_at_sigma(&global_3dvs::bcp(m, 1), s, start);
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
    form_grid();
    buoyancy_integral();
    // 3. Its gradient at the height of every level of each node, and the
    //    depth mean of the gradient for the depth-averaged equations.
    for (int n = 1; n <= mesh::NP; ++n) {
        gradient_at_equal_height(n);
        depth_mean(n);
    }
}

void zsurfbuoy_p3(double sigma, double& value, int node, int k) {
    global::ScopedSource source("zsurfbuoy_p3");
    value = baroclinic_3d::buoyancy_at_sigma(node, sigma, k);
}
