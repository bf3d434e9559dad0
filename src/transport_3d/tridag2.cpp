// The real tridiagonal solver of the transport; see tridag2.hpp.
#include "transport_3d/tridag2.hpp"

#include "momentum_3d/work_storage.hpp"
#include "runtime/arrays.hpp"
#include "vertical/tridiagonal.hpp"

namespace {

// The elimination factors, kept from the first solve on so that the time
// steps allocate nothing.
hyloma::Array1<double> factors;

}  // namespace

void tridag2(std::span<const double> a, std::span<const double> b, std::span<const double> c,
             std::span<const double> r, std::span<double> u, int n) {
    if (!factors.allocated() || factors.size(1) < n) momentum_3d::keep_storage(factors, "tridag2_factors", n);
    tridag(a, b, c, r, u, n, {factors.data(), static_cast<std::size_t>(factors.size(1))});
}
