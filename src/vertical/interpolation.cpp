// Linear vertical interpolation; see interpolation.hpp.
#include "vertical/interpolation.hpp"

#include <algorithm>

#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"

namespace vertical {

int bracket_level(std::span<const double> sigma, double s, int start) {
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

}  // namespace vertical

namespace {

std::span<const double> levels() {
    return {global_3dvs::sigma.data(), static_cast<std::size_t>(global_3dvs::NFEN)};
}

}  // namespace

void linear_vertical_interpolation_real(std::span<const double> p, double s, double& result, int k) {
    global::ScopedSource source("linear_vertical_interpolation");
    result = vertical::interpolate_in_sigma(levels(), p, s, k);
}

void linear_vertical_interpolation_complex(std::span<const std::complex<double>> p, double s,
                                           std::complex<double>& result, int k) {
    global::ScopedSource source("linear_vertical_interpolation");
    result = vertical::interpolate_in_sigma(levels(), p, s, k);
}
