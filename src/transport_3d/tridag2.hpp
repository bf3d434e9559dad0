// The real tridiagonal solver of the salinity and temperature transport:
// one system per node along its sigma levels, row 1 the bottom level, in
// the layout of vertical/tridiagonal.hpp (a the sub-diagonal, a[0] unused;
// b the diagonal; c the super-diagonal, c[n - 1] unused; r the right side).
// It is the solver of the turbulence systems: the same elimination, the
// same zero checks and the same lines on the screen before the stop.
#pragma once

#include <span>

// u receives the solution of the n rows; a, b, c and r are left as they are.
void tridag2(std::span<const double> a, std::span<const double> b, std::span<const double> c,
             std::span<const double> r, std::span<double> u, int n);

// One of several real systems of n rows solved side by side: its four
// vectors and the solution u.
struct RealSystem {
    const double* a;
    const double* b;
    const double* c;
    const double* r;
    double* u;
};

// The systems solved as tridag2 solves each, one system per lane with the
// very operations of tridag2, so that their chains of divisions overlap;
// the results are those of tridag2 bit for bit. When a diagonal value or a
// pivot of any system is zero the systems are solved one after the other
// by tridag2, which reports the first.
void tridag2_side_by_side(std::span<const RealSystem> systems, int n);
