// The real tridiagonal solver of the transport; see tridag2.hpp.
#include "transport_3d/tridag2.hpp"

#include "fem/lanes.hpp"
#include "momentum_3d/work_storage.hpp"
#include "runtime/arrays.hpp"
#include "vertical/tridiagonal.hpp"

namespace {

// The elimination factors, kept from the first solve on so that the time
// steps allocate nothing.
hyloma::Array1<double> factors;

// The factors and the eliminated solution of the systems side by side, a
// row's values of all systems in the lanes of one value (n Quads each).
hyloma::Array1<double> lane_factors;
hyloma::Array1<double> lane_solution;

// The lanes<R> systems from s: the elimination of tridag2 in every lane,
// the solution kept in the work until every pivot is known to be nonzero.
// False, with nothing written, when a diagonal value or a pivot is zero.
template <class R>
bool solve_in_lanes(const RealSystem* s, int n) {
    constexpr int L = fem::lanes<R>;
    const auto row_of = [s](const double* RealSystem::* v, int k) {
        return fem::from_lanes<R>([&](int l) { return (s[l].*v)[k]; });
    };
    double* gam = lane_factors.data();
    double* u = lane_solution.data();
    // The zero diagonal values and pivots met, gathered as a mask.
    R b = row_of(&RealSystem::b, 0);
    auto zeros = b == 0.0;
    R beta = b;
    R previous = row_of(&RealSystem::r, 0) / beta;
    fem::store_lanes(u, previous);
    for (int j = 1; j < n; ++j) {
        b = row_of(&RealSystem::b, j);
        const R a = row_of(&RealSystem::a, j);
        zeros |= b == 0.0;
        const R g = row_of(&RealSystem::c, j - 1) / beta;
        fem::store_lanes(gam + j * L, g);
        beta = b - a * g;
        zeros |= beta == 0.0;
        previous = (row_of(&RealSystem::r, j) - a * previous) / beta;
        fem::store_lanes(u + j * L, previous);
    }
    if (fem::any_lane_holds(zeros)) return false;
    // Back substitution from the surface down, then each lane's solution
    // to its system.
    for (int l = 0; l < L; ++l) s[l].u[n - 1] = previous[l];
    for (int j = n - 2; j >= 0; --j) {
        previous = fem::load_lanes<R>(u + j * L) - fem::load_lanes<R>(gam + (j + 1) * L) * previous;
        for (int l = 0; l < L; ++l) s[l].u[j] = previous[l];
    }
    return true;
}

}  // namespace

void tridag2(std::span<const double> a, std::span<const double> b, std::span<const double> c,
             std::span<const double> r, std::span<double> u, int n) {
    if (!factors.allocated() || factors.size(1) < n) momentum_3d::keep_storage(factors, "tridag2_factors", n);
    tridag(a, b, c, r, u, n, {factors.data(), static_cast<std::size_t>(factors.size(1))});
}

void tridag2_side_by_side(std::span<const RealSystem> systems, int n) {
    const int lanes = 4 * n;
    if (!lane_factors.allocated() || lane_factors.size(1) < lanes) {
        momentum_3d::keep_storage(lane_factors, "tridag2_lane_factors", lanes);
        momentum_3d::keep_storage(lane_solution, "tridag2_lane_solution", lanes);
    }
    const auto count = static_cast<int>(systems.size());
    int s = 0;
    for (; s + 4 <= count; s += 4)
        if (!solve_in_lanes<fem::Quad>(systems.data() + s, n)) break;
    if (s + 2 <= count && solve_in_lanes<fem::Pair>(systems.data() + s, n)) s += 2;
    const auto whole = static_cast<std::size_t>(n);
    for (; s < count; ++s) {
        const RealSystem& system = systems[static_cast<std::size_t>(s)];
        tridag2({system.a, whole}, {system.b, whole}, {system.c, whole}, {system.r, whole}, {system.u, whole}, n);
    }
}
