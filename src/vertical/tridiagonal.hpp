// The tridiagonal solvers of the vertical equations: one linear system per
// node along its sigma levels, row 1 the bottom level.
//
// A system of n rows is four vectors of n values, indexed from 0 here for
// rows 1 to n:
//   a  the sub-diagonal: a[k] multiplies the unknown of the row below
//      (a[0] is not used),
//   b  the diagonal,
//   c  the super-diagonal: c[k] multiplies the unknown of the row above
//      (c[n - 1] is not used),
//   r  the right-hand side.
// The vectors may be longer than n; only their first n values are used.
//
// tridiag solves the complex momentum system of each node (u in the real
// part, v in the imaginary part); tridag solves the real turbulence
// systems. Neither pivots: a zero pivot stops the run with the solver's
// own lines on the screen (and, for tridiag, in "fort.1" on unit 1),
// exit status 1.
#pragma once

#include <cmath>
#include <complex>
#include <span>

#include "fem/lanes.hpp"

// Eliminates upward from the surface row, then substitutes downward; every
// complex division is done in the scaled form that avoids overflow. b and r
// are overwritten by the elimination; x receives the solution.
void tridiag(std::span<const std::complex<double>> a, std::span<std::complex<double>> b,
             std::span<const std::complex<double>> c, std::span<std::complex<double>> r,
             std::span<std::complex<double>> x, int n);

// One of several complex systems solved side by side: its four vectors and
// the solution x.
struct ComplexSystem {
    std::span<const std::complex<double>> a, b, c, r;
    std::span<std::complex<double>> x;
};

// Two, four, eight or twelve systems of n rows solved side by side, each
// by the very operations of tridiag, so that their chains of divisions
// overlap. a, b, c and r of each are left as they are. When a pivot of
// any system is zero nothing is solved and the result is false: tridiag
// then solves each alone and reports the pivot.
bool tridiag_side_by_side(std::span<const ComplexSystem> systems, int n);

// Forward elimination and back substitution; a, b, c and r are left as
// they are, u receives the solution and work (n values or more) holds the
// elimination factors. The diagonal is checked for a zero before anything
// is computed.
void tridag(std::span<const double> a, std::span<const double> b, std::span<const double> c,
            std::span<const double> r, std::span<double> u, int n, std::span<double> work);

namespace vertical {

// The complex product p q written out, so that it is the same plain
// arithmetic on every compiler and costs no check for a lost result.
inline std::complex<double> times(std::complex<double> p, std::complex<double> q) {
    return {p.real() * q.real() - p.imag() * q.imag(), p.real() * q.imag() + p.imag() * q.real()};
}

// A complex divisor q prepared for the scaled division p / q: q is divided
// through by its larger part first, so neither part is squared. The ratio
// of its smaller to its larger part and the scaled magnitude are formed
// once, so that a solver dividing several values by one pivot forms them
// once, and both parts of a quotient are divided in one go.
class ScaledDivisor {
public:
    ScaledDivisor() = default;
    explicit ScaledDivisor(std::complex<double> q) {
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
    std::complex<double> divide(std::complex<double> p) const {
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

// p / q by the scaled division.
inline std::complex<double> divide_scaled(std::complex<double> p, std::complex<double> q) {
    return ScaledDivisor(q).divide(p);
}

}  // namespace vertical
