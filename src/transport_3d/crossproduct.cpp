// The unit normal of two vectors and the cubic profile reading; see
// crossproduct.hpp.
#include "transport_3d/crossproduct.hpp"

#include <algorithm>
#include <cmath>

#include "global_3dvs/global_3dvs.hpp"
#include "vertical/interpolation.hpp"

// Two independent helpers: one scales a cross product to unit length, the other reads a vertical
// profile at a sigma value by Lagrange weights over neighbouring levels. The vectors must be
// nonzero and not parallel, since the scale is then zero and divides.
void crossproduct(double x1, double y1, double z1, double x2, double y2, double z2, std::array<double, 3>& n) {
    const double length_a = std::sqrt(x1 * x1 + y1 * y1 + z1 * z1);
    const double length_b = std::sqrt(x2 * x2 + y2 * y2 + z2 * z2);
    const double c = (x1 * x2 + y1 * y2 + z1 * z2) / (length_a * length_b);
    // |A x B| = |A| |B| sin(angle), so the scale makes n a unit vector.
    const double scale = length_a * length_b * std::sqrt(1.0 - c * c);
    n[0] = (y1 * z2 - z1 * y2) / scale;
    n[1] = (z1 * x2 - x1 * z2) / scale;
    n[2] = (x1 * y2 - y1 * x2) / scale;
}

void cubic_vertical_interpolation(std::span<const double> p, double s, double& result, double /*unused*/, int k) {
    const int nfen = global_3dvs::NFEN;
    const auto& sigma = global_3dvs::sigma;
    constexpr double outside = -999.0;
    if (s <= -1.0001 || s >= 1.0001) {
        result = outside;
        return;
    }
    // Rounding just past either end takes the end value, so the search below only sees s strictly
    // inside -1 to 1.
    if (s <= -1.0) {
        result = p[0];
        return;
    }
    if (s >= 1.0) {
        result = p[nfen - 1];
        return;
    }
    const int e = vertical::bracket_level({sigma.data(), static_cast<std::size_t>(nfen)}, s, k);
    const int count = std::min(4, nfen);
    // With nfen = 10, e = 5 reads levels 4 to 7, e = 1 levels 1 to 4 and e = 9 levels 7 to 10.
    const int first = std::max(1, std::min(e - 1, nfen - 3));
    double value = 0.0;
    for (int j = 0; j < count; ++j) {
        double weight = 1.0;
        for (int i = 0; i < count; ++i)
            if (i != j) weight *= (s - sigma(first + i)) / (sigma(first + j) - sigma(first + i));
        // sigma counts levels from 1 but p from 0, hence the - 1.
        value += weight * p[first + j - 1];
    }
    result = value;
}
