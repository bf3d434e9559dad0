// The generated vertical grids and the vertical weights; see sigma_grid.hpp.
#include "vertical/sigma_grid.hpp"

#include <cmath>
#include <string>
#include <string_view>

#include "io/list_output.hpp"

namespace vertical {

namespace {

// Builds sigma levels from closed formulas or, for the log-linear grid, level by level with a root
// search, and forms finite-element weights from finished levels. Each generator takes its level
// count n from the caller's span and divides by n - 1, so the span must hold at least two values.
// Parameters are checked before anything is written, but the log-linear and sine grids can also
// refuse later, leaving the span partly or wholly filled. Levels are therefore usable only when
// the returned refusal is empty.
std::string named(std::string_view name, double value) {
    return std::string(name) + " = " + io::value_text(value);
}

// The checks of a length the formulas divide by or take the logarithm of.
GridRefusal require_positive(int code, std::string_view what, std::string_view name, double value) {
    // A NaN fails the first comparison, so it is refused along with zero, negative and infinite
    // values.
    if (value > 0.0 && std::isfinite(value)) return std::nullopt;
    return "IGC " + std::to_string(code) + " needs " + std::string(what) + " " + std::string(name) +
           " > 0; " + named(name, value);
}

GridRefusal require_depth(int code, double depth) {
    return require_positive(code, "a mean depth of the mesh", "D", depth);
}

// Writes the ends exactly, since a rounded power could miss 1 slightly.
void set_ends(std::span<double> sigma) {
    sigma.front() = -1.0;
    sigma.back() = 1.0;
}

// The fraction (k - 1) / (n - 1) of level k.
double fraction(int k, int n) { return static_cast<double>(k - 1) / static_cast<double>(n - 1); }

// The log-linear stretched coordinate less its target, at height zeta.
struct LogLinear {
    // Lengths share one unit; s_star may be negative, and then the coordinate need not rise all
    // the way to the surface.
    double depth;
    double so;
    double s_star;
    double target;
    double misfit(double zeta) const { return std::log(1.0 + zeta / so) + zeta / s_star - target; }
};

// The fixed-point iteration for one level, from the uniform level
// start: the level, or nothing where the iteration cannot give one inside
// the column above below.
std::optional<double> iterate_level(const LogLinear& f, double start, double below) {
    constexpr int max_passes = 1000;
    double old_level = start;
    for (int pass = 0; pass < max_passes; ++pass) {
        const double argument = 1.0 + (old_level + 1.0) * f.depth / (2.0 * f.so);
        // Written negated so that a NaN also ends the iteration before the logarithm.
        if (!(argument > 0.0)) return std::nullopt;
        // Setting misfit to zero and solving its linear term gives zeta = S* (target -
        // ln(argument)); sigma is then 2 zeta / D - 1. The step contracts only where |S*| < So +
        // zeta, so a large S* can use up the passes and leave the level to bisect_level.
        const double level = -1.0 - (2.0 * f.s_star / f.depth) * (std::log(argument) - f.target);
        if (!std::isfinite(level)) return std::nullopt;
        if (std::fabs(level - old_level) < 1.0e-8) {
            // A converged root may still lie outside the open interval from below to 1; accepting
            // it would break the increasing order.
            if (level > below && level < 1.0) return level;
            return std::nullopt;
        }
        old_level = level;
    }
    return std::nullopt;
}

// The level by bisection of the stretched coordinate between the level
// below and the surface: nothing when the target does not lie between
// their values.
std::optional<double> bisect_level(const LogLinear& f, double below) {
    // The search runs in height, not sigma: below = -0.5 with a depth of 20 starts at 5 and ends
    // at 20.
    double lo = (below + 1.0) * f.depth / 2.0;
    double hi = f.depth;
    const double f_lo = f.misfit(lo);
    const double f_hi = f.misfit(hi);
    // A target met exactly at either end is refused too, because the level would coincide with its
    // neighbour or the surface.
    if (!(f_lo * f_hi < 0.0)) return std::nullopt;
    for (int pass = 0; pass < 200; ++pass) {
        const double mid = 0.5 * (lo + hi);
        // Stops once no double lies strictly between the bounds.
        if (mid <= lo || mid >= hi) break;
        // lo keeps the sign of f_lo throughout, so the test works for a rising or a falling
        // misfit.
        if ((f.misfit(mid) < 0.0) == (f_lo < 0.0)) lo = mid;
        else hi = mid;
    }
    const double level = 2.0 * (0.5 * (lo + hi)) / f.depth - 1.0;
    if (level > below && level < 1.0) return level;
    return std::nullopt;
}

}  // namespace

GridRefusal uniform_levels(std::span<double> sigma) {
    const int n = static_cast<int>(sigma.size());
    for (int k = 1; k <= n; ++k) sigma[k - 1] = -1.0 + static_cast<double>(k - 1) * 2.0 / static_cast<double>(n - 1);
    set_ends(sigma);
    // For n = 5 this is index 2; it removes any rounding left at the middle.
    if (n % 2 == 1) sigma[(n + 1) / 2 - 1] = 0.0;
    return std::nullopt;
}

GridRefusal log_levels(std::span<double> sigma, double depth, double z0b) {
    if (auto r = require_depth(2, depth)) return r;
    if (auto r = require_positive(2, "a bottom roughness", "Z0B", z0b)) return r;
    const int n = static_cast<int>(sigma.size());
    const double ratio = (depth + z0b) / z0b;
    // With D = 99, z0b = 1 and n = 3 the ratio is 100, its square root 10, and the middle level -1
    // + 2 * 9 / 99 = -0.818.
    for (int k = 2; k < n; ++k) sigma[k - 1] = -1.0 + (2.0 * z0b / depth) * (std::pow(ratio, fraction(k, n)) - 1.0);
    set_ends(sigma);
    return std::nullopt;
}

GridRefusal log_linear_levels(std::span<double> sigma, double depth, double so, double s_star) {
    if (auto r = require_depth(3, depth)) return r;
    if (auto r = require_positive(3, "a shape length", "So", so)) return r;
    if (!(s_star != 0.0) || !std::isfinite(s_star)) return "IGC 3 needs a finite S* other than 0; " + named("S*", s_star);
    const int n = static_cast<int>(sigma.size());
    // The ends come first because the loop reads sigma[0] as the level below its first one.
    set_ends(sigma);
    // The coordinate is 0 at the bottom and top at the surface, so level index k has the target k
    // top / (n - 1).
    const double top = depth / s_star + std::log((depth + so) / so);
    // Must run upward: each level found is the lower bound for the next.
    for (int k = 1; k <= n - 2; ++k) {
        const LogLinear f{depth, so, s_star, static_cast<double>(k) * top / static_cast<double>(n - 1)};
        const double below = sigma[k - 1];
        const double start = static_cast<double>(k) * 2.0 / static_cast<double>(n - 1) - 1.0;
        std::optional<double> level = iterate_level(f, start, below);
        if (!level) level = bisect_level(f, below);
        if (!level)
            return "IGC 3 finds no level " + std::to_string(k + 1) + " of " + std::to_string(n) +
                   " between the level below and the surface for " + named("So", so) + " and " + named("S*", s_star);
        sigma[k] = *level;
    }
    return std::nullopt;
}

GridRefusal double_log_levels(std::span<double> sigma, double depth, double z0b, double z0s) {
    if (auto r = require_depth(4, depth)) return r;
    if (auto r = require_positive(4, "a bottom roughness", "Z0B", z0b)) return r;
    if (auto r = require_positive(4, "a surface roughness", "Z0S", z0s)) return r;
    const int n = static_cast<int>(sigma.size());
    set_ends(sigma);
    const bool odd = n % 2 == 1;
    const int m = odd ? (n - 1) / 2 : n / 2;
    if (odd) sigma[m] = 0.0;
    // Each pass fills one level and its counterpart from the surface. For n = 6, m is 3 and the
    // pairs are indices 1 and 4, then 2 and 3, with no level at 0.
    for (int k = 1; k <= m - 1; ++k) {
        const double p = 2.0 * static_cast<double>(k) / static_cast<double>(n - 1);
        // Each half spans 1 in sigma, so the factor is z0b / D without the 2 of log_levels; p = 1
        // would give 0.
        sigma[k] = -1.0 + (z0b / depth) * (std::pow((z0b + depth) / z0b, p) - 1.0);
        sigma[n - k - 1] = 1.0 - (z0s / depth) * (std::pow((depth + z0s) / z0s, p) - 1.0);
    }
    return std::nullopt;
}

GridRefusal p_levels(std::span<double> sigma, double p) {
    if (!(p > 0.0) || !std::isfinite(p)) return "IGC 5 needs a finite P > 0; " + named("P", p);
    const int n = static_cast<int>(sigma.size());
    // P = 1 gives uniform levels; with n = 3, P = 2 moves the middle level up to 0.414 and P = 0.5
    // down to -0.5. The ends come out exact without set_ends.
    for (int k = 1; k <= n; ++k) sigma[k - 1] = 2.0 * std::pow(fraction(k, n), 1.0 / p) - 1.0;
    return std::nullopt;
}

GridRefusal sine_levels(std::span<double> sigma, double depth, double a) {
    if (auto r = require_depth(6, depth)) return r;
    if (!std::isfinite(a)) return "IGC 6 needs a finite A; " + named("A", a);
    const int n = static_cast<int>(sigma.size());
    for (int k = 1; k <= n; ++k) {
        // The division is done in float and only then widened; using fraction() here would shift
        // the levels slightly.
        const double f = static_cast<float>(k - 1) / static_cast<float>(n - 1);
        sigma[k - 1] = (2.0 / depth) * (f * depth - a * std::sin(6.28318 * f)) - 1.0;
    }
    // Tests the levels themselves, not the bound on A: with n = 3 the middle sine is almost 0, so
    // an A beyond the bound can pass.
    for (int k = 2; k <= n; ++k)
        if (!(sigma[k - 1] > sigma[k - 2]))
            return "IGC 6 gives levels that do not increase (level " + std::to_string(k) + " is not above level " +
                   std::to_string(k - 1) + ") for " + named("A", a) + " and " + named("D", depth) +
                   "; |A| must stay below D / 6.28318";
    return std::nullopt;
}

void lumped_weights(std::span<const double> sigma, std::span<double> lvn) {
    const int n = static_cast<int>(sigma.size());
    lvn[0] = (sigma[1] - sigma[0]) / 2.0;
    // Levels -1, 0, 1 give the weights 0.5, 1, 0.5; with n = 2 this loop is empty and both weights
    // are 1.
    for (int k = 1; k < n - 1; ++k) lvn[k] = (sigma[k + 1] - sigma[k - 1]) / 2.0;
    lvn[n - 1] = (sigma[n - 1] - sigma[n - 2]) / 2.0;
}

void mass_matrix(std::span<const double> sigma, hyloma::Array2<double>& inm) {
    const int n = static_cast<int>(sigma.size());
    // h(k) = sigma(k + 1) - sigma(k) for the n - 1 elements, 0 beyond the ends.
    auto h = [&](int k) { return (k >= 1 && k <= n - 1) ? sigma[k] - sigma[k - 1] : 0.0; };
    for (int k = 1; k <= n; ++k) {
        inm(k, 1) = h(k - 1) / 6.0;
        inm(k, 3) = h(k) / 6.0;
        // Needs columns 1 and 3 of the row first. Each row sums to the lumped weight of its level:
        // for levels -1, 0, 1 the middle row is 1/6, 2/3, 1/6, which sums to 1.
        inm(k, 2) = 2.0 * (inm(k, 1) + inm(k, 3));
    }
}

}  // namespace vertical
