// The two tridiagonal solvers; see tridiagonal.hpp.
#include "vertical/tridiagonal.hpp"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "global/global.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "runtime/stop.hpp"

namespace {

using Complex = std::complex<double>;

// The product written out, so that it is the same plain arithmetic on every
// compiler.
Complex times(Complex p, Complex q) {
    return {p.real() * q.real() - p.imag() * q.imag(), p.real() * q.imag() + p.imag() * q.real()};
}

bool is_zero(Complex z) { return z.real() == 0.0 && z.imag() == 0.0; }

// A zero pivot of the momentum system: the message and the fatal line on
// the screen and in "fort.1", then the stop.
[[noreturn]] void momentum_pivot_is_zero(std::string_view message) {
    constexpr int diagnostic_unit = 1;
    const std::string lines = io::list_line(message) + "\n" + io::list_line("*********** Fatal error *************");
    io::units::write_line(global::screenunit, lines);
    io::units::flush(global::screenunit);
    io::units::write_line(diagnostic_unit, lines);
    io::units::flush(diagnostic_unit);
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

[[noreturn]] void turbulence_solver_failed(const std::string& line) {
    io::units::write_line(global::screenunit, line);
    io::units::flush(global::screenunit);
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

}  // namespace

void tridiag(std::span<const Complex> a, std::span<Complex> b, std::span<const Complex> c, std::span<Complex> r,
             std::span<Complex> x, int n) {
    global::ScopedSource source("tridiag");
    // 1. Elimination from the surface row down to row 2: row k - 1 loses its
    //    super-diagonal term.
    for (int k = n - 1; k >= 1; --k) {
        if (is_zero(b[k])) momentum_pivot_is_zero("Diagonal term in the VS matrix is zero");
        const Complex rho = vertical::divide_scaled(c[k - 1], b[k]);
        b[k - 1] -= times(rho, a[k]);
        r[k - 1] -= times(rho, r[k]);
    }
    // 2. The bottom row stands alone; substitution upward from it.
    if (is_zero(b[0])) momentum_pivot_is_zero("B1 term in the VS matrix is zero");
    x[0] = vertical::divide_scaled(r[0], b[0]);
    for (int k = 1; k < n; ++k) x[k] = vertical::divide_scaled(r[k] - times(a[k], x[k - 1]), b[k]);
}

void tridag(std::span<const double> a, std::span<const double> b, std::span<const double> c,
            std::span<const double> r, std::span<double> u, int n, std::span<double> work) {
    global::ScopedSource source("tridag");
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
