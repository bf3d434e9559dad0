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

namespace vertical {

std::complex<double> divide_scaled(std::complex<double> p, std::complex<double> q) {
    const double pr = p.real();
    const double pi = p.imag();
    const double qr = q.real();
    const double qi = q.imag();
    if (std::fabs(qi) > std::fabs(qr)) {
        const double s = qr / qi;
        const double d = qi + qr * s;
        return {(pr * s + pi) / d, (pi * s - pr) / d};
    }
    const double s = qi / qr;
    const double d = qr + qi * s;
    return {(pr + pi * s) / d, (pi - pr * s) / d};
}

}  // namespace vertical

namespace {

using Complex = std::complex<double>;

// The product written out, so that it is the same plain arithmetic on every
// compiler.
Complex times(Complex p, Complex q) {
    return {p.real() * q.real() - p.imag() * q.imag(), p.real() * q.imag() + p.imag() * q.real()};
}

// A complex divisor q prepared for the scaled division of divide_scaled:
// the ratio of its smaller to its larger part and the scaled magnitude are
// formed once, and both parts of a quotient are divided in one go. The
// operations on each part are those of divide_scaled, so the quotients
// are the same to the bit.
class ScaledDivisor {
public:
    ScaledDivisor() = default;
    explicit ScaledDivisor(Complex q) {
        const double qr = q.real();
        const double qi = q.imag();
        imaginary_larger_ = std::fabs(qi) > std::fabs(qr);
        if (imaginary_larger_) {
            s_ = qr / qi;
            const double d = qi + qr * s_;
            d_ = fem::Pair{d, d};
        } else {
            s_ = qi / qr;
            const double d = qr + qi * s_;
            d_ = fem::Pair{d, d};
        }
    }
    Complex divide(Complex p) const {
        const double pr = p.real();
        const double pi = p.imag();
        const fem::Pair top = imaginary_larger_ ? fem::Pair{pr * s_ + pi, pi * s_ - pr}
                                                : fem::Pair{pr + pi * s_, pi - pr * s_};
        const fem::Pair quotient = top / d_;
        return {quotient[0], quotient[1]};
    }

private:
    fem::Pair d_{};
    double s_ = 0.0;
    bool imaginary_larger_ = false;
};

// The prepared pivots of the system being solved, kept from call to call,
// and for two systems side by side their pivots and eliminated diagonals
// and right sides.
std::vector<ScaledDivisor> pivots;
std::vector<ScaledDivisor> pivots_two[2];
std::vector<Complex> diagonal_two[2], right_two[2];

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

bool tridiag_two(std::span<const Complex> a1, std::span<const Complex> b1, std::span<const Complex> c1,
                 std::span<const Complex> r1, std::span<Complex> x1, std::span<const Complex> a2,
                 std::span<const Complex> b2, std::span<const Complex> c2, std::span<const Complex> r2,
                 std::span<Complex> x2, int n) {
    global::ScopedSource source("tridiag");
    const auto size = static_cast<std::size_t>(n);
    for (int l = 0; l < 2; ++l) {
        if (pivots_two[l].size() < size) pivots_two[l].resize(size);
        if (diagonal_two[l].size() < size) diagonal_two[l].resize(size);
        if (right_two[l].size() < size) right_two[l].resize(size);
    }
    ScaledDivisor* const p1 = pivots_two[0].data();
    ScaledDivisor* const p2 = pivots_two[1].data();
    Complex* const d1 = diagonal_two[0].data();
    Complex* const d2 = diagonal_two[1].data();
    Complex* const e1 = right_two[0].data();
    Complex* const e2 = right_two[1].data();
    for (std::size_t k = 0; k < size; ++k) {
        d1[k] = b1[k];
        d2[k] = b2[k];
        e1[k] = r1[k];
        e2[k] = r2[k];
    }
    // The elimination and the substitution of tridiag, on both systems.
    for (int k = n - 1; k >= 1; --k) {
        if (is_zero(d1[k]) || is_zero(d2[k])) return false;
        p1[k] = ScaledDivisor(d1[k]);
        p2[k] = ScaledDivisor(d2[k]);
        const Complex rho1 = p1[k].divide(c1[k - 1]);
        const Complex rho2 = p2[k].divide(c2[k - 1]);
        d1[k - 1] -= times(rho1, a1[k]);
        d2[k - 1] -= times(rho2, a2[k]);
        e1[k - 1] -= times(rho1, e1[k]);
        e2[k - 1] -= times(rho2, e2[k]);
    }
    if (is_zero(d1[0]) || is_zero(d2[0])) return false;
    x1[0] = ScaledDivisor(d1[0]).divide(e1[0]);
    x2[0] = ScaledDivisor(d2[0]).divide(e2[0]);
    for (int k = 1; k < n; ++k) {
        x1[k] = p1[k].divide(e1[k] - times(a1[k], x1[k - 1]));
        x2[k] = p2[k].divide(e2[k] - times(a2[k], x2[k - 1]));
    }
    return true;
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
