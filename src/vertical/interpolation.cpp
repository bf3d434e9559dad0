// Linear vertical interpolation; see interpolation.hpp.
#include "vertical/interpolation.hpp"

#include <algorithm>

#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"

namespace {

// Reads a real or complex profile at a sigma position by linear interpolation between the run's
// levels. Both entry points share one routine and pass k through unchanged. The levels are fetched
// on each call, so a changed sigma or NFEN counts at once.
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
