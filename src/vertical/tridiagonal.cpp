// The two tridiagonal solvers; see tridiagonal.hpp.
#include "vertical/tridiagonal.hpp"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fem/lanes.hpp"
#include "global/global.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "runtime/stop.hpp"

namespace {

using Complex = std::complex<double>;

using vertical::ScaledDivisor;
using vertical::times;

// The prepared pivots of the system being solved, kept from call to call,
// and for systems side by side their pivots and eliminated diagonals and
// right sides.
std::vector<ScaledDivisor> pivots;
std::vector<ScaledDivisor> pivots_lanes[4];
std::vector<Complex> diagonal_lanes[4], right_lanes[4];

bool is_zero(Complex z) { return z.real() == 0.0 && z.imag() == 0.0; }

// A zero pivot of the momentum system: the message and the fatal line on
// the screen and in "fort.1", then the stop.
// The solvers name themselves as the message source only here, where they
// write: on every call the naming would cost more than a small column's
// solve.
[[noreturn]] void momentum_pivot_is_zero(std::string_view message) {
    global::ScopedSource source("tridiag");
    constexpr int diagnostic_unit = 1;
    const std::string lines = io::list_line(message) + "\n" + io::list_line("*********** Fatal error *************");
    io::units::write_line(global::screenunit, lines);
    io::units::flush(global::screenunit);
    io::units::write_line(diagnostic_unit, lines);
    io::units::flush(diagnostic_unit);
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

[[noreturn]] void turbulence_solver_failed(const std::string& line) {
    global::ScopedSource source("tridag");
    io::units::write_line(global::screenunit, line);
    io::units::flush(global::screenunit);
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

}  // namespace

void tridiag(std::span<const Complex> a, std::span<Complex> b, std::span<const Complex> c, std::span<Complex> r,
             std::span<Complex> x, int n) {
    if (n > static_cast<int>(pivots.size())) pivots.resize(static_cast<std::size_t>(n));
    // 1. Elimination from the surface row down to row 2: row k - 1 loses its
    //    super-diagonal term. Each pivot is final when it divides, so its
    //    scaling is kept for the substitution.
    for (int k = n - 1; k >= 1; --k) {
        if (is_zero(b[k])) momentum_pivot_is_zero("Diagonal term in the VS matrix is zero");
        pivots[k] = ScaledDivisor(b[k]);
        const Complex rho = pivots[k].divide(c[k - 1]);
        b[k - 1] -= times(rho, a[k]);
        r[k - 1] -= times(rho, r[k]);
    }
    // 2. The bottom row stands alone; substitution upward from it.
    if (is_zero(b[0])) momentum_pivot_is_zero("B1 term in the VS matrix is zero");
    x[0] = ScaledDivisor(b[0]).divide(r[0]);
    for (int k = 1; k < n; ++k) x[k] = pivots[k].divide(r[k] - times(a[k], x[k - 1]));
}

namespace {

// The elimination and the substitution of tridiag on L systems at once.
template <int L>
bool solve_side_by_side(const ComplexSystem* s, int n) {
    const auto size = static_cast<std::size_t>(n);
    ScaledDivisor* p[L];
    Complex* d[L];
    Complex* e[L];
    for (int l = 0; l < L; ++l) {
        if (pivots_lanes[l].size() < size) pivots_lanes[l].resize(size);
        if (diagonal_lanes[l].size() < size) diagonal_lanes[l].resize(size);
        if (right_lanes[l].size() < size) right_lanes[l].resize(size);
        p[l] = pivots_lanes[l].data();
        d[l] = diagonal_lanes[l].data();
        e[l] = right_lanes[l].data();
        for (std::size_t k = 0; k < size; ++k) {
            d[l][k] = s[l].b[k];
            e[l][k] = s[l].r[k];
        }
    }
    for (int k = n - 1; k >= 1; --k) {
        bool zero = false;
        for (int l = 0; l < L; ++l) zero = zero || is_zero(d[l][k]);
        if (zero) return false;
        for (int l = 0; l < L; ++l) {
            p[l][k] = ScaledDivisor(d[l][k]);
            const Complex rho = p[l][k].divide(s[l].c[k - 1]);
            d[l][k - 1] -= times(rho, s[l].a[k]);
            e[l][k - 1] -= times(rho, e[l][k]);
        }
    }
    bool zero = false;
    for (int l = 0; l < L; ++l) zero = zero || is_zero(d[l][0]);
    if (zero) return false;
    for (int l = 0; l < L; ++l) s[l].x[0] = ScaledDivisor(d[l][0]).divide(e[l][0]);
    for (int k = 1; k < n; ++k)
        for (int l = 0; l < L; ++l) s[l].x[k] = p[l][k].divide(e[l][k] - times(s[l].a[k], s[l].x[k - 1]));
    return true;
}

}  // namespace

bool tridiag_side_by_side(std::span<const ComplexSystem> systems, int n) {
    if (systems.size() == 4) return solve_side_by_side<4>(systems.data(), n);
    return solve_side_by_side<2>(systems.data(), n);
}

void tridag(std::span<const double> a, std::span<const double> b, std::span<const double> c,
            std::span<const double> r, std::span<double> u, int n, std::span<double> work) {
    // 1. The first zero on the diagonal is reported before any arithmetic.
    for (int k = 0; k < n; ++k)
        if (b[k] == 0.0)
            turbulence_solver_failed(
                io::list_line("Problem in Tridag Solver.  ", "B array value in row ", std::int32_t{k + 1}, " = 0"));
    // 2. Forward elimination, keeping each row's factor.
    double beta = b[0];
    u[0] = r[0] / beta;
    for (int j = 1; j < n; ++j) {
        work[j] = c[j - 1] / beta;
        beta = b[j] - a[j] * work[j];
        if (beta == 0.0)
            turbulence_solver_failed(io::list_line(" Problem in Tridag Solver.  ", " BET  = 0.  Solver failed."));
        u[j] = (r[j] - a[j] * u[j - 1]) / beta;
    }
    // 3. Back substitution from the surface down.
    for (int j = n - 2; j >= 0; --j) u[j] -= work[j + 1] * u[j + 1];
}
