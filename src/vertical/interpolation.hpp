// Linear interpolation of a vertical profile at a sigma value: the value of
// a neighbour's profile at the height of a level, for the horizontal terms
// that are taken at equal height (the velocity of the momentum solution and
// its filter, the salinity and temperature of the transport).
//
// A profile holds one value per level of global_3dvs::sigma, from the
// bottom (index 0, sigma -1) to the surface (index NFEN - 1, sigma 1). A
// sigma at or below -1 gives the bottom value and one at or above 1 the
// surface value; there is no missing result. Between, the bracketing
// levels e and e + 1 with sigma(e) < s <= sigma(e + 1) are found by
// stepping from a starting level; the result does not depend on where the
// search starts, only the number of steps does, so a caller that walks up a
// column passes the level it found last.
#pragma once

#include <algorithm>
#include <bit>
#include <complex>
#include <cstdint>
#include <span>

// The profile p at sigma s; k is the level (1 to NFEN) the search starts
// from.
void linear_vertical_interpolation_real(std::span<const double> p, double s, double& result, int k);
void linear_vertical_interpolation_complex(std::span<const std::complex<double>> p, double s,
                                           std::complex<double>& result, int k);

namespace vertical {

// The lower level e (1 to n - 1) of the bracket sigma(e) < s <= sigma(e + 1)
// of the n levels of sigma, found by stepping from level start; s is
// expected inside the column (-1 < s < sigma(n)). The search never leaves
// the column.
inline int bracket_level(std::span<const double> sigma, double s, int start) {
    const int n = static_cast<int>(sigma.size());
    int j = std::clamp(start, 1, n);
    if (s > sigma[j - 1]) {
        // Upward while s lies above the level reached: then
        // sigma(j - 1) < s <= sigma(j).
        while (j < n && s > sigma[j - 1]) ++j;
        return std::max(j - 1, 1);
    }
    // Downward while s lies at or below it: then sigma(j) < s <= sigma(j + 1).
    while (j > 1 && s <= sigma[j - 1]) --j;
    return std::min(j, n - 1);
}

// A reading of a profile at one sigma value: the levels lo and hi (0-based
// indices into the profile) and the weight of hi. The bottom, the surface
// and a sigma at a level read one level (lo == hi); between two levels the
// value is p[lo] + w (p[hi] - p[lo]). A reading depends only on the sigma
// value and the levels, so one reading serves every field read at the same
// heights.
struct Reading {
    int lo = 0;
    int hi = 0;
    double w = 0.0;
};

// The levels of the reading at s of a profile on the levels sigma, the
// search from level start, and the two differences whose quotient is its
// weight: (s - sigma(lo)) over (sigma(hi) - sigma(lo)) between two levels,
// 0 over 1 at one level (levels.w is left 0). The division comes last, in
// reading_in_sigma, on one path only, which keeps the reading small enough
// to sit inline in the callers' level loops.
struct ReadingParts {
    Reading levels;
    double above = 0.0;
    double span = 1.0;
};
inline ReadingParts reading_parts(std::span<const double> sigma, double s, int start) {
    const int n = static_cast<int>(sigma.size());
    if (s <= -1.0) return {{0, 0, 0.0}, 0.0, 1.0};
    // A top level just below 1 (the sine grid with a negative amplitude)
    // is clamped as 1 is: nothing is extrapolated.
    if (s >= 1.0 || s >= sigma[n - 1]) return {{n - 1, n - 1, 0.0}, 0.0, 1.0};
    const int e = bracket_level(sigma, s, start);
    // At a level the value is the level's own, without the rounding of the
    // difference.
    if (s == sigma[e]) return {{e, e, 0.0}, 0.0, 1.0};
    return {{e - 1, e, 0.0}, s - sigma[e - 1], sigma[e] - sigma[e - 1]};
}

// The reading at s of a profile on the levels sigma, the search from level
// start.
inline Reading reading_in_sigma(std::span<const double> sigma, double s, int start) {
    ReadingParts p = reading_parts(sigma, s, start);
    if (p.levels.lo != p.levels.hi) p.levels.w = p.above / p.span;
    return p.levels;
}

// The value of a reading of the profile p, p(j) its value at 0-based level
// j (an array, or a function of the level). The real and imaginary parts of
// a complex profile share the weight.
// It sits in the level loops of the gathers, so it is always inlined.
template <class Profile>
[[gnu::always_inline]] inline auto read(const Reading& r, const Profile& p) {
    return r.hi == r.lo ? p(r.lo) : p(r.lo) + r.w * (p(r.hi) - p(r.lo));
}

// The same value of a reading of a real profile p (an array) without a
// branch: both values formed and the one of the reading kept by its bits,
// so that it is read's to the bit, -0 included. For a reading whose kind
// no branch predicts.
[[gnu::always_inline]] inline double read_without_branch(const Reading& r, const double* p) {
    const double at_lo = p[r.lo];
    const double between = at_lo + r.w * (p[r.hi] - at_lo);
    const auto one = std::bit_cast<std::uint64_t>(at_lo), two = std::bit_cast<std::uint64_t>(between);
    const std::uint64_t take_one = -static_cast<std::uint64_t>(r.hi == r.lo);  // all ones or none
    return std::bit_cast<double>(two ^ ((one ^ two) & take_one));
}

// The profile p on the levels sigma at s, with the search from level start.
template <class T>
T interpolate_in_sigma(std::span<const double> sigma, std::span<const T> p, double s, int start) {
    return read(reading_in_sigma(sigma, s, start), [p](int j) { return p[static_cast<std::size_t>(j)]; });
}

}  // namespace vertical
