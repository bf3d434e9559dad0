// The per-step accumulation of the harmonic analysis. The time-step driver
// calls updateHarmonicAnalysis once per step, after the state of the step is
// final and before a hot start file of that step is written. At a sample
// step the basis phi(t) = (1, cos w_1 t, sin w_1 t, ...) is evaluated once;
// the normal matrix, shared by every fit, gains the upper triangle of
// phi phi^T, and each right-hand side of an analysis that is on gains
// value * phi, a column per point. Nothing is solved here; the sums are
// solved at the end of the run (harm/solve.cpp).
#include <cmath>

#include "global/global.hpp"
#include "harm/harm.hpp"
#include "mesh/mesh.hpp"

namespace harm {

namespace {

// The value of a station: the weighted sum over the three nodes of its
// element, dry or wet alike.
double station_value(const hyloma::Array1<double>& nodal, int element, double w1, double w2, double w3) {
    return nodal(mesh::nm(element, 1)) * w1 + nodal(mesh::nm(element, 2)) * w2 + nodal(mesh::nm(element, 3)) * w3;
}

// Adds value(p) * basis to column p of the target for the first n points.
// The steady row gains value(p) itself, as basis(1) is 1.
void add_to_columns(const hyloma::Array1<double>& values, int n, hyloma::Array2<double>& target) {
    const int rows = MM;
    const double* phi = &basis(1);
    for (int p = 1; p <= n; ++p) {
        const double v = values(p);
        double* column = &target(1, p);
        for (int r = 0; r < rows; ++r) column[r] += v * phi[r];
    }
}

// The mean and variance sums of every node: the value and its square.
void add_means_and_squares() {
    using global::eta2;
    using global::uu2;
    using global::vv2;
    ntsteps = ntsteps + 1;
    for (int n = 1; n <= mesh::NP; ++n) {
        elav(n) += eta2(n);
        xvelav(n) += uu2(n);
        yvelav(n) += vv2(n);
        elva(n) += eta2(n) * eta2(n);
        xvelva(n) += uu2(n) * uu2(n);
        yvelva(n) += vv2(n) * vv2(n);
    }
}

}  // namespace

void updateHarmonicAnalysis(int it, double timeh) {
    if (iharind != 1) return;

    // A sample every nhainc steps inside the window; the cycle runs on
    // across a restart, as icha is restored with the sums.
    if (ithas < it && it <= ithaf) {
        icha = icha == nhainc ? 1 : icha + 1;
        if (icha == nhainc) {
            LSQUPDLHS(timeh, it);
            if (NHASE != 0) {
                for (int s = 1; s <= global::NSTAE; ++s) {
                    global::et00(s) = station_value(global::eta2, global::nne(s), global::staie1(s),
                                                    global::staie2(s), global::staie3(s));
                }
                LSQUPDES(global::et00, global::NSTAE);
            }
            if (NHASV != 0) {
                for (int s = 1; s <= global::NSTAV; ++s) {
                    const int e = global::nnv(s);
                    global::uu00(s) =
                        station_value(global::uu2, e, global::staiv1(s), global::staiv2(s), global::staiv3(s));
                    global::vv00(s) =
                        station_value(global::vv2, e, global::staiv1(s), global::staiv2(s), global::staiv3(s));
                }
                LSQUPDVS(global::uu00, global::vv00, global::NSTAV);
            }
            if (NHAGE != 0) LSQUPDEG(global::eta2, mesh::NP);
            if (NHAGV != 0) LSQUPDVG(global::uu2, global::vv2, mesh::NP);
        }
    }

    // The raw mean and variance sums over the last part of the window, at
    // every step after itmv, sample or not, also past the window.
    if (CHARMV && it > itmv) add_means_and_squares();
}

void LSQUPDLHS(double time, int it) {
    icall = icall + 1;

    // The basis of this sample.
    if (nf == 1) basis(1) = 1.0;
    for (int j = 1; j <= NFREQ; ++j) {
        const double w = hafreq(nf + j);
        basis(2 * j - NZ) = std::cos(w * time);
        basis(2 * j + 1 - NZ) = std::sin(w * time);
    }

    // The upper triangle of phi phi^T, diagonal included; the steady
    // corner holds the number of samples.
    for (int q = 1; q <= MM; ++q) {
        for (int r = 1; r <= q; ++r) ha(r, q) += basis(r) * basis(q);
    }
    if (nf == 1) ha(1, 1) = icall;

    timeud = time;
    itud = it;
}

void LSQUPDES(const hyloma::Array1<double>& values, int n) { add_to_columns(values, n, staelv); }

void LSQUPDEG(const hyloma::Array1<double>& values, int n) { add_to_columns(values, n, gloelv); }

void LSQUPDVS(const hyloma::Array1<double>& u, const hyloma::Array1<double>& v, int n) {
    add_to_columns(u, n, staulv);
    add_to_columns(v, n, stavlv);
}

void LSQUPDVG(const hyloma::Array1<double>& u, const hyloma::Array1<double>& v, int n) {
    add_to_columns(u, n, gloulv);
    add_to_columns(v, n, glovlv);
}

}  // namespace harm
