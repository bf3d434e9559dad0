// Module itpackv: Jacobi conjugate gradients for the continuity equation.
//
// gwce calls jcg once per step on its fixed-width-row matrix; this file holds
// the whole solve: the symmetric scaling and its undoing, the three-term
// conjugate-gradient recurrences, the adaptive estimate of the largest
// eigenvalue of the Jacobi matrix (a determinant zero finder on the
// tridiagonal matrix of the acceleration parameters, or rational QR when the
// scaling negated only some rows), the stopping test, the error estimates and
// the report on the unit the caller names. The options the model does not use
// (row elimination, red-black ordering) are here too, so every parameter
// means what it says.
//
// Order of the arithmetic: every sum runs over the rows in index order and
// every product over the slots in column order, so a solve gives the same
// bits on every run and every machine.
#include "itpackv/itpackv.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "io/format.hpp"
#include "io/units.hpp"

namespace itpackv {

namespace {

// ---------------------------------------------------------------------------
// The report

template <class... A>
void put(const io::Format& f, const A&... values) {
    io::units::write_line(itcom1.nout, io::format(f, values...));
}

void put_values(const io::Format& f, std::span<const io::Value> values) {
    io::units::write_line(itcom1.nout, io::format(f, values));
}

int clamp_int(std::int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// ---------------------------------------------------------------------------
// Texts of the solve that both entries write

const io::Format& header_text() {
    static const io::Format f("(///1x,'i t p a c k      j c g      ')");
    return f;
}
const io::Format& successful_text() {
    static const io::Format f("(/1x,'execution successful')");
    return f;
}
const io::Format& no_workspace_text() {
    static const io::Format f(
        "(/1x,'*** f a t a l     e r r o r ************'//1x,   '    called from itpackv "
        "routine jcg '/1x,   '    not enough workspace at ',i10/1x,   '    set iparm(8) =',i10,"
        "' (nw)')");
    return f;
}

// ---------------------------------------------------------------------------
// The matrix in fixed-width rows, one-based (row i, slot j).

struct Ell {
    std::int32_t* jc;
    double* c;
    std::size_t ld;
    int n;
    int nslot;

    std::size_t at(int i, int j) const {
        return static_cast<std::size_t>(j - 1) * ld + static_cast<std::size_t>(i - 1);
    }
    std::int32_t& J(int i, int j) const { return jc[at(i, j)]; }
    double& C(int i, int j) const { return c[at(i, j)]; }
    const std::int32_t* jcol(int j) const { return jc + at(1, j); }
    const double* ccol(int j) const { return c + at(1, j); }
};

// y(i) -= sum over slots j = 2..nslot of coef(i, j) x(jcoef(i, j)) for the
// rows lo..hi-1 (zero-based), column by column in slot order, two columns per
// pass. Every index points at a row (empty slots at their own row, value 0).
void subtract_offdiagonal(const Ell& A, const double* x, double* y, int lo, int hi) {
    int j = 2;
    for (; j + 1 <= A.nslot; j += 2) {
        const std::int32_t* ja = A.jcol(j);
        const std::int32_t* jb = A.jcol(j + 1);
        const double* ca = A.ccol(j);
        const double* cb = A.ccol(j + 1);
        for (int i = lo; i < hi; ++i) y[i] = y[i] - ca[i] * x[ja[i] - 1] - cb[i] * x[jb[i] - 1];
    }
    if (j == A.nslot) {
        const std::int32_t* ja = A.jcol(j);
        const double* ca = A.ccol(j);
        for (int i = lo; i < hi; ++i) y[i] = y[i] - ca[i] * x[ja[i] - 1];
    }
}

// The inner products an iteration takes with its product w = B d: (d, d),
// (d, w) and, when asked, (u, u), each summed over the rows in order.
struct Sums {
    double dsq = 0.0;
    double dtnrm = 0.0;
    double unorm = 0.0;
};

// w = B d for the rows lo..hi-1 (zero-based), w starting from 0, in the
// order of subtract_offdiagonal; the last pass over the columns adds each
// row to the inner products as soon as the row is final, so their chains of
// additions run alongside the product's loads.
template <bool with_unorm>
void product_and_sums(const Ell& A, const double* d, double* w, const double* u, int lo, int hi, Sums& s) {
    const int last = A.nslot;
    if (last < 2) {
        for (int i = lo; i < hi; ++i) w[i] = 0.0;
    } else {
        for (int i = lo; i < hi; ++i) w[i] = 0.0;
        // All column passes but the last.
        int j = 2;
        const int final_pass = last % 2 == 0 ? last : last - 1;
        for (; j < final_pass; j += 2) {
            const std::int32_t* ja = A.jcol(j);
            const std::int32_t* jb = A.jcol(j + 1);
            const double* ca = A.ccol(j);
            const double* cb = A.ccol(j + 1);
            for (int i = lo; i < hi; ++i) w[i] = w[i] - ca[i] * d[ja[i] - 1] - cb[i] * d[jb[i] - 1];
        }
        // The last pass: one column, or two.
        double dsq = s.dsq, dtnrm = s.dtnrm, unorm = s.unorm;
        const std::int32_t* ja = A.jcol(j);
        const double* ca = A.ccol(j);
        if (j == last) {
            for (int i = lo; i < hi; ++i) {
                w[i] = w[i] - ca[i] * d[ja[i] - 1];
                dsq += d[i] * d[i];
                dtnrm += d[i] * w[i];
                if constexpr (with_unorm) unorm += u[i] * u[i];
            }
        } else {
            const std::int32_t* jb = A.jcol(j + 1);
            const double* cb = A.ccol(j + 1);
            for (int i = lo; i < hi; ++i) {
                w[i] = w[i] - ca[i] * d[ja[i] - 1] - cb[i] * d[jb[i] - 1];
                dsq += d[i] * d[i];
                dtnrm += d[i] * w[i];
                if constexpr (with_unorm) unorm += u[i] * u[i];
            }
        }
        s.dsq = dsq;
        s.dtnrm = dtnrm;
        s.unorm = unorm;
        return;
    }
    for (int i = lo; i < hi; ++i) {
        s.dsq += d[i] * d[i];
        s.dtnrm += d[i] * w[i];
        if constexpr (with_unorm) s.unorm += u[i] * u[i];
    }
}

// The off-diagonal entries row by row, without the empty slots (see
// ScaledMatrix::row_start).
struct Rows {
    const std::int32_t* start;
    const std::int32_t* column;
    const double* value;
};

// product_and_sums on the rows: each row's entries subtracted in slot order,
// then the row added to the inner products.
template <bool with_unorm>
void row_product_and_sums(const Rows& r, const double* d, double* w, const double* u, int lo, int hi, Sums& s) {
    double dsq = s.dsq, dtnrm = s.dtnrm, unorm = s.unorm;
    for (int i = lo; i < hi; ++i) {
        double wi = 0.0;
        const int end = r.start[i + 1];
        for (int p = r.start[i]; p < end; ++p) wi = wi - r.value[p] * d[r.column[p]];
        w[i] = wi;
        dsq += d[i] * d[i];
        dtnrm += d[i] * wi;
        if constexpr (with_unorm) unorm += u[i] * u[i];
    }
    s.dsq = dsq;
    s.dtnrm = dtnrm;
    s.unorm = unorm;
}

// Rows per block of the iteration's product: the block of y stays in the
// first-level cache while the columns pass over it, and the inner products
// take each row as soon as it is final. Every sum still runs over the rows
// in order, so the block size does not change a bit of the result.
constexpr int product_block = 512;

// ---------------------------------------------------------------------------
// Parameter echo and the linear system

void print_parameters(bool initial, const IntParams& iparm, const RealParams& rparm) {
    static const io::Format title_initial("(///5x,'initial iterative parameters'/)");
    static const io::Format title_final("(///5x,'final iterative parameters'/)");
    static const io::Format f1(
        "(10x,'iparm(1)  =',i15,4x,'(itmax)'/        10x,'iparm(2)  =',i15,4x,'(level)'/        "
        "10x,'iparm(3)  =',i15,4x,'(ireset)'/        10x,'iparm(4)  =',i15,4x,'(nout)'/        "
        "10x,'iparm(5)  =',i15,4x,'(isym)'/        10x,'iparm(6)  =',i15,4x,'(iadapt)')");
    static const io::Format f2(
        "(10x,'iparm(7)  =',i15,4x,'(icase)'/        10x,'iparm(8)  =',i15,4x,'(nwksp)'/        "
        "10x,'iparm(9)  =',i15,4x,'(nb)'/        10x,'iparm(10) =',i15,4x,'(iremove)'/        "
        "10x,'iparm(11) =',i15,4x,'(itime)'/        10x,'iparm(12) =',i15,4x,'(idgts)')");
    static const io::Format f3(
        "(10x,'rparm(1)  =',e15.8,4x,'(zeta)'/        10x,'rparm(2)  =',e15.8,4x,'(cme)'/        "
        "10x,'rparm(3)  =',e15.8,4x,'(sme)'/        10x,'rparm(4)  =',e15.8,4x,'(ff)'/        "
        "10x,'rparm(5)  =',e15.8,4x,'(omega)'/        10x,'rparm(6)  =',e15.8,4x,'(specr)')");
    static const io::Format f4(
        "(10x,'rparm(7)  =',e15.8,4x,'(betab)'/        10x,'rparm(8)  =',e15.8,4x,'(tol)'/        "
        "10x,'rparm(9)  =',e15.8,4x,'(time1)'/        10x,'rparm(10) =',e15.8,4x,'(time2)'/        "
        "10x,'rparm(11) =',e15.8,4x,'(digit1)'/        10x,'rparm(12) =',e15.8,4x,'(digit2)')");
    put(initial ? title_initial : title_final);
    put(f1, iparm[0], itcom1.level, iparm[2], itcom1.nout, itcom1.isym, iparm[5]);
    put(f2, iparm[6], iparm[7], iparm[8], iparm[9], iparm[10], iparm[11]);
    put(f3, itcom3.zeta, itcom3.cme, itcom3.sme, itcom3.ff, itcom3.omega, itcom3.specr);
    put(f4, itcom3.betab, rparm[7], rparm[8], rparm[9], rparm[10], rparm[11]);
}

void print_system(const Ell& A, const double* rhs, bool rows) {
    static const io::Format title("(///5x,'the linear system is as follows')");
    static const io::Format jtitle("(/2x,'jcoef array')");
    static const io::Format jrow("(1x,8(1x,i8))");
    static const io::Format ctitle("(/2x,'coef array')");
    static const io::Format crow("(1x,5(2x,g14.6))");
    static const io::Format rtitle("(/2x,'rhs array')");
    static const io::Format rvals("(1x,5g16.6)");
    std::vector<io::Value> v;
    put(title);
    put(jtitle);
    for (int i = 1; rows && i <= A.n; ++i) {
        v.clear();
        for (int j = 1; j <= A.nslot; ++j) v.emplace_back(A.J(i, j));
        put_values(jrow, v);
    }
    put(ctitle);
    for (int i = 1; rows && i <= A.n; ++i) {
        v.clear();
        for (int j = 1; j <= A.nslot; ++j) v.emplace_back(A.C(i, j));
        put_values(crow, v);
    }
    put(rtitle);
    v.clear();
    for (int i = 1; rows && i <= A.n; ++i) v.emplace_back(rhs[i - 1]);
    if (!v.empty()) put_values(rvals, v);
}

// Title, column numbers, rule, then rows of up to four values, each led by
// the number of values before it.
template <class ValueAt>
void vout(int n, bool residual, ValueAt value_at) {
    static const io::Format title_r("(//5x,'residual vector')");
    static const io::Format title_s("(//5x,'solution vector')");
    static const io::Format columns("(10x,4i15)");
    static const io::Format rule("(10x,65('-')/)");
    static const io::Format row("(4x,i5,'+  ',4e15.5)");
    put(residual ? title_r : title_s);
    const io::Value numbers[4] = {1, 2, 3, 4};
    put_values(columns,
               std::span<const io::Value>(numbers, static_cast<std::size_t>(std::min(n, 4))));
    put(rule);
    for (int first = 1; first <= n; first += 4) {
        io::Value v[5] = {first - 1, 0.0, 0.0, 0.0, 0.0};
        int m = std::min(4, n - first + 1);
        for (int q = 0; q < m; ++q) v[q + 1] = io::Value(value_at(first + q));
        put_values(row, std::span<const io::Value>(v, static_cast<std::size_t>(m + 1)));
    }
}

// ---------------------------------------------------------------------------
// Scaling

// Moves each diagonal to slot 1, negates rows with a negative diagonal,
// points empty slots at their own row and scales the system symmetrically:
// coef(i, 1) receives 1/sqrt(a_ii), u the scaled initial guess.
int scal(const Ell& A, double* rhs, double* u) {
    static const io::Format no_diagonal(
        "(//1x,'*** f a t a l     e r r o r ************'//1x,      '    in itpackv routine "
        "scal    '/1x,      '    no diagonal entry in row',i10)");
    static const io::Format zero_diagonal(
        "(//1x,'*** f a t a l     e r r o r ************'//1x,      '    in itpackv routine "
        "scal    '/1x,      '    diagonal entry in row ',i10,' is zero')");
    static const io::Format bad_column(
        "(//1x,'*** f a t a l     e r r o r ************'//1x,      '    in itpackv routine "
        "scal    '/1x,      '    column index out of range in row',i10)");
    static const io::Format negated_note(
        "(//1x,'*** n o t e ***'//1x,      '    in itpackv routine scal'/1x,      '    "
        "equation ',i10,' has been negated')");
    const int n = A.n;
    const int nslot = A.nslot;
    const int level = itcom1.level;

    // 1. Diagonal to slot 1, sign of the row.
    int negated = 0;
    for (int i = 1; i <= n; ++i) {
        if (A.J(i, 1) != i) {
            int found = 0;
            for (int j = 2; j <= nslot && found == 0; ++j)
                if (A.J(i, j) == i) found = j;
            if (found == 0) {
                if (level >= 0) put(no_diagonal, i);
                return ier_no_diagonal;
            }
            std::swap(A.J(i, 1), A.J(i, found));
            std::swap(A.C(i, 1), A.C(i, found));
        }
        const double a = A.C(i, 1);
        if (a == 0.0) {
            if (level >= 0) put(zero_diagonal, i);
            return ier_zero_diagonal;
        }
        if (a < 0.0) {
            for (int j = 1; j <= nslot; ++j) A.C(i, j) = -A.C(i, j);
            rhs[i - 1] = -rhs[i - 1];
            ++negated;
            if (level >= 5) put(negated_note, i);
        }
    }

    // 2. Empty slots point at their own row, so the products need no test;
    //    an index beyond the rows would be read outside the vectors.
    for (int i = 1; i <= n; ++i) {
        for (int j = 2; j <= nslot; ++j) {
            std::int32_t& k = A.J(i, j);
            if (k < 1) {
                k = i;
            } else if (k > n) {
                if (level >= 0) put(bad_column, i);
                return ier_bad_column;
            }
        }
    }

    // 3. Symmetric scaling by s_i = 1/sqrt(a_ii), kept in slot 1.
    for (int i = 1; i <= n; ++i) {
        double s = std::sqrt(A.C(i, 1));
        u[i - 1] = u[i - 1] * s;
        s = 1.0 / s;
        A.C(i, 1) = s;
        rhs[i - 1] = rhs[i - 1] * s;
    }
    for (int j = 2; j <= nslot; ++j)
        for (int i = 1; i <= n; ++i) A.C(i, j) = A.C(i, j) * A.C(i, 1) * A.C(A.J(i, j), 1);

    // 4. A partly negated system is no longer symmetric.
    if (negated != 0 && negated != n) itcom1.isym = 1;
    return 0;
}

// Undoes the scaling; negated rows stay negated, empty slots get index 0.
// scratch (n entries, or empty) keeps the reciprocal scale factors.
void unscal(const Ell& A, double* rhs, double* u, std::span<double> scratch) {
    const int n = A.n;
    const bool keep = scratch.size() >= static_cast<std::size_t>(n);
    for (int i = 1; i <= n; ++i) {
        const double s = A.C(i, 1);
        u[i - 1] = u[i - 1] * s;
        const double r = 1.0 / s;
        rhs[i - 1] = rhs[i - 1] * r;
        if (keep) scratch[i - 1] = r;
    }
    auto inv = [&](int k) { return keep ? scratch[k - 1] : 1.0 / A.C(k, 1); };
    for (int j = 2; j <= A.nslot; ++j)
        for (int i = 1; i <= n; ++i) A.C(i, j) = A.C(i, j) * inv(i) * inv(A.J(i, j));
    for (int j = 2; j <= A.nslot; ++j)
        for (int i = 1; i <= n; ++i)
            if (A.J(i, j) == i) A.J(i, j) = 0;
    for (int i = 1; i <= n; ++i) {
        const double r = inv(i);
        A.C(i, 1) = r * r;
    }
}

// ---------------------------------------------------------------------------
// Row elimination (iparm(10) nonzero): rows whose off-diagonal entries are all
// below tol are solved at once and moved to the right-hand side of the rest.
// w holds each row's largest off-diagonal magnitude.
void sbelm(const Ell& A, double* rhs, double tol, double* w) {
    const int n = A.n;
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        for (int j = 2; j <= A.nslot; ++j) big = std::max(big, std::fabs(A.C(i, j)));
        w[i - 1] = big;
    }
    for (int i = 1; i <= n; ++i) {
        if (!(w[i - 1] < tol)) continue;
        for (int j = 2; j <= A.nslot; ++j) {
            A.C(i, j) = 0.0;
            A.J(i, j) = i;
        }
    }
    for (int i = 1; i <= n; ++i) {
        if (w[i - 1] < tol) continue;
        for (int j = 2; j <= A.nslot; ++j) {
            const int k = A.J(i, j);
            if (k == i || !(w[k - 1] < tol)) continue;
            rhs[i - 1] = rhs[i - 1] - A.C(i, j) * rhs[k - 1];
            A.C(i, j) = 0.0;
            A.J(i, j) = i;
        }
    }
}

// ---------------------------------------------------------------------------
// Red-black ordering (iparm(9) = -1)

// Two-colours the rows by sweeps over their neighbour slots: p(i) receives
// the new position of row i (red rows first, then black, each in index
// order), q its inverse; queue is scratch. Returns the number of black rows,
// or -1 when two neighbours share a colour.
int prbndx(const Ell& A, std::int32_t* p, std::int32_t* q, std::int32_t* queue) {
    const int n = A.n;
    std::fill(p, p + n, 0);  // 0 uncoloured, 1 red, 2 black
    for (int s = 1; s <= n; ++s) {
        if (p[s - 1] != 0) continue;
        p[s - 1] = 1;
        int head = 0;
        int tail = 0;
        queue[tail++] = s;
        while (head < tail) {
            const int r = queue[head++];
            const int other = 3 - p[r - 1];
            for (int j = 2; j <= A.nslot; ++j) {
                const int k = A.J(r, j);
                if (k == r) continue;
                if (p[k - 1] == 0) {
                    p[k - 1] = other;
                    queue[tail++] = k;
                } else if (p[k - 1] != other) {
                    return -1;
                }
            }
        }
    }
    int red = 0;
    for (int i = 0; i < n; ++i) red += p[i] == 1 ? 1 : 0;
    int next_red = 1;
    int next_black = red + 1;
    for (int i = 0; i < n; ++i) p[i] = p[i] == 1 ? next_red++ : next_black++;
    for (int i = 0; i < n; ++i) q[p[i] - 1] = i + 1;
    return n - red;
}

// x(p(i)) := x(i) in place, following the cycles of p; mark is scratch.
template <class T>
void permute_vector(T* x, const std::int32_t* p, std::int32_t* mark, int n) {
    std::fill(mark, mark + n, 0);
    for (int s = 1; s <= n; ++s) {
        if (mark[s - 1] != 0) continue;
        T carry = x[s - 1];
        int i = s;
        do {
            mark[i - 1] = 1;
            const int to = p[i - 1];
            std::swap(carry, x[to - 1]);
            i = to;
        } while (i != s);
    }
}

// Rows to their new positions, column indices renamed alike.
void permat(const Ell& A, const std::int32_t* p, std::int32_t* mark) {
    for (int j = 1; j <= A.nslot; ++j) {
        permute_vector(A.jc + A.at(1, j), p, mark, A.n);
        permute_vector(A.c + A.at(1, j), p, mark, A.n);
        for (int i = 1; i <= A.n; ++i) A.J(i, j) = p[A.J(i, j) - 1];
    }
}

// ---------------------------------------------------------------------------
// Eigenvalue estimate and stopping test

// Refines cme at iteration k from the tridiagonal matrix of the acceleration
// parameters; stops refining once two successive estimates agree to zeta or
// the root finder fails.
void chgcon(Tridiag t, int k) {
    static const io::Format brent_failed(
        "(/10x,'difficulty in computation of maximum eigenvalue'/         15x,'of iteration "
        "matrix'/         10x,'routine zbrent returned ier =',i5)");
    static const io::Format qr_failed(
        "(/10x,'difficulty in computation of maximum eigenvalue'/         15x,'of iteration "
        "matrix'/         10x,'routine eqrt1s returned ier =',i5)");
    static const io::Format turned_off(
        "(/10x,'estimate of maximum eigenvalue of jacobi   '/15x,   'matrix (cme) not "
        "accurate'/10x,   'adaptive procedure turned off at iteration ',i5/10x,   'final "
        "estimate of maximum eigenvalue =',e15.7/)");
    Carried& cc = carried;
    Itcom3& r = itcom3;
    cc.start = r.cme;
    cc.ip = k;
    if (k == 0) {
        cc.end1 = 0.0;
        cc.cmold = 0.0;
        r.cme = 0.0;
        return;
    }
    if (k == 1) {
        cc.end1 = 1.0 - 1.0 / r.gamma;
        t(1, 1) = cc.end1;
        t(1, 2) = 0.0;
        r.cme = cc.end1;
        return;
    }
    if (std::fabs(cc.start - cc.cmold) <= r.zeta * cc.start) {
        itcom2.adaptive = false;
        return;
    }
    cc.cmold = cc.start;
    t(k, 1) = 1.0 - 1.0 / r.gamma;
    t(k, 2) = (1.0 - r.rho) / (r.rho * cc.rhoold * r.gamma * cc.gamold);

    int ier = 0;
    if (itcom1.isym == 0) {
        double a = cc.start;
        double b = 1.0;
        const double digits = -std::log10(std::fabs(r.zeta));
        const int ndigits = digits > 4.0 ? static_cast<int>(digits) : 4;
        int maxeval = std::max(50, itcom1.itmax);
        zbrent(k, t, 0.0, ndigits, a, b, maxeval, ier);
        cc.end1 = b;
    } else {
        for (int i = 1; i <= k; ++i) {
            t(i, 3) = -t(i, 1);
            t(i, 4) = std::fabs(t(i, 2));
        }
        const std::size_t m = static_cast<std::size_t>(k);
        eqrt1s(std::span<double>(&t(1, 3), m), std::span<double>(&t(1, 4), m), k, 1, 0, ier);
        cc.end1 = -t(1, 3);
    }
    if (ier != 0) {
        if (itcom1.level >= 2) put(itcom1.isym == 0 ? brent_failed : qr_failed, ier);
        itcom2.adaptive = false;
        if (itcom1.level >= 2) put(turned_off, k, cc.start);
        return;
    }
    r.cme = cc.end1;
}

// Stopping test at iteration k: converged when
// sqrt(dnrm) < zeta (1 - con) sqrt(usq). A comparison with a value that is not
// a number fails, so such a solve does not count as converged.
void pstop_nrms(int k, double unorm, double dnrm, double con) {
    Itcom3& r = itcom3;
    bool& q1 = carried.q1;
    itcom2.converged = false;
    const double fresh = unorm == 0.0 ? 1.0 : unorm;
    if (k == 0) {
        q1 = false;
        r.stoptest = 1000.0;
        r.usq = fresh;
    } else if (q1) {
    } else if (k <= 5) {
        r.usq = fresh;
    } else if (k % 5 != 0) {
    } else {
        const double old = r.usq;
        r.usq = fresh;
        if (std::fabs(r.usq - old) <= r.zeta * r.usq) q1 = true;
    }
    double tr = std::sqrt(r.usq);
    double tl = 1.0;
    if (con != 1.0) {
        tl = std::sqrt(dnrm);
        tr = tr * (1.0 - con);
    }
    r.stoptest = tl / tr;
    itcom2.converged = tl < tr * r.zeta;
}

// ---------------------------------------------------------------------------
// One iteration

struct Vectors {
    double* u;      // current iterate
    double* u_old;  // receives the new iterate
    double* d;      // current pseudo-residual
    double* d_old;  // receives the new pseudo-residual
    double* w;      // Jacobi matrix times d
};

// The per-iteration report: one line from level 2, the unscaled iterate
// from level 4.
void iterm(const Ell& A, int k, const double* u) {
    static const io::Format heading(
        "(////5x,'intermediate output after each iteration'//   ' number of',3x,'convergence',"
        "5x,'cme ',10x,'rho',8x,'gamma'/   ' iterations',5x,'test '//)");
    static const io::Format line("(3x,i5,3x,5e13.5)");
    static const io::Format estimate_title("(/1x,2x,'estimate of solution at iteration ',i5)");
    static const io::Format estimate_values("(1x,5g16.7)");
    static const io::Format gap("(//)");
    const int level = itcom1.level;
    if (level < 2) return;
    if (k == 0) put(heading);
    put(line, k, itcom3.stoptest, itcom3.cme, itcom3.rho, itcom3.gamma);
    if (level < 4) return;
    put(estimate_title, k);
    std::vector<io::Value> v;
    v.reserve(static_cast<std::size_t>(A.n));
    for (int i = 1; i <= A.n; ++i) v.emplace_back(A.C(i, 1) * u[i - 1]);
    put_values(estimate_values, v);
    put(gap);
}

void iteration_step(const Ell& A, const Rows* rows, int k, const Vectors& v, Tridiag t) {
    Itcom3& r = itcom3;
    Carried& cc = carried;
    const int n = A.n;

    // Refine the eigenvalue estimate from the parameters so far.
    if (itcom2.adaptive) chgcon(t, k);

    // w = B d (B = I - A_s, the Jacobi matrix of the scaled system) and
    //       the inner products (d, d), (d, w) and, only when the stopping test
    //       takes a new one, (u, u).
    const bool need_unorm = !cc.q1 && (k <= 5 || k % 5 == 0);
    Sums sums;
    if (rows != nullptr) {
        if (need_unorm)
            row_product_and_sums<true>(*rows, v.d, v.w, v.u, 0, n, sums);
        else
            row_product_and_sums<false>(*rows, v.d, v.w, v.u, 0, n, sums);
    } else {
        for (int lo = 0; lo < n; lo += product_block) {
            const int hi = std::min(n, lo + product_block);
            if (need_unorm)
                product_and_sums<true>(A, v.d, v.w, v.u, lo, hi, sums);
            else
                product_and_sums<false>(A, v.d, v.w, v.u, lo, hi, sums);
        }
    }
    const double dsq = sums.dsq;
    const double dtnrm = sums.dtnrm;
    const double unorm = need_unorm ? sums.unorm : 1.0;
    r.dsq = dsq;

    // Stopping test: the estimated error of this iterate against the tolerance.
    pstop_nrms(k, unorm, dsq, r.cme);

    if (!itcom2.converged) {
        // Acceleration parameters.
        cc.gamold = r.gamma;
        cc.rhoold = r.rho;
        r.gamma = 1.0 / (1.0 - dtnrm / dsq);
        if (k == itcom1.irestart)
            r.rho = 1.0;
        else
            r.rho = 1.0 / (1.0 - r.gamma * dsq / (cc.gamold * r.dsqold * cc.rhoold));
        r.dsqold = dsq;
        const double c1 = r.rho * r.gamma;
        const double c2 = r.rho;
        const double c3 = 1.0 - r.rho;
        const double c4 = r.rho * (1.0 - r.gamma);

        // Three-term recurrences into the older vectors. The older vectors
        // of the first step are the cleared workspace: zeros, read as such.
        if (k == 0) {
            for (int i = 0; i < n; ++i) {
                v.u_old[i] = c2 * v.u[i] + c1 * v.d[i] + c3 * 0.0;
                v.d_old[i] = c1 * v.w[i] + c4 * v.d[i] + c3 * 0.0;
            }
        } else {
            for (int i = 0; i < n; ++i) {
                v.u_old[i] = c2 * v.u[i] + c1 * v.d[i] + c3 * v.u_old[i];
                v.d_old[i] = c1 * v.w[i] + c4 * v.d[i] + c3 * v.d_old[i];
            }
        }
    }

    // The iteration's line in the solver report, at report levels that ask for it.
    iterm(A, k, v.u);
}

// ---------------------------------------------------------------------------
// Error estimates

// Residual of row i of the unscaled system, rhs - A u, from the scaled one.
double residual(const Ell& A, const double* rhs, const double* u, int i) {
    double au = u[i - 1];
    for (int j = 2; j <= A.nslot; ++j) au = au + A.C(i, j) * u[A.J(i, j) - 1];
    return (rhs[i - 1] - au) / A.C(i, 1);
}

void peror(const Ell& A, const double* rhs, const double* u, int idgts, bool ratio_test = true) {
    static const io::Format digits(
        "(/10x,'approx. no. of digits in stopping test =',                f5.1,'  (digit1)'  "
        "      /10x,'approx. no. of digits in ratio test    =',                f5.1,'  "
        "(digit2)')");
    Itcom3& r = itcom3;
    const int n = A.n;
    const double all_digits = -std::log10(r.srelpr);
    r.digit1 = all_digits;
    if (r.stoptest > 0.0) r.digit1 = -std::log10(r.stoptest);

    // The ratio test takes a pass over the matrix; a kept system whose
    // report cannot show it keeps the digits it was given.
    if (!ratio_test) return;

    double bsq = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double b = rhs[i - 1] / A.C(i, 1);
        bsq += b * b;
    }
    r.digit2 = all_digits;
    if (bsq != 0.0) {
        double rsq = 0.0;
        for (int i = 1; i <= n; ++i) {
            const double ri = residual(A, rhs, u, i);
            rsq += ri * ri;
        }
        const double ratio = rsq / bsq;
        if (ratio != 0.0) r.digit2 = -0.5 * std::log10(ratio);
    }

    if (itcom1.level < 1) return;
    if (idgts >= 1) put(digits, r.digit1, r.digit2);
    if (idgts == 3 || idgts == 4) vout(n, true, [&](int i) { return residual(A, rhs, u, i); });
    if (idgts == 2 || idgts == 4) vout(n, false, [&](int i) { return A.C(i, 1) * u[i - 1]; });
}

// ---------------------------------------------------------------------------
// The solve

enum class Finish { report, silent };

// The solver state from the parameters, at the start of every solve.
void start_state(const IntParams& iparm, const RealParams& rparm) {
    Itcom1& s1 = itcom1;
    Itcom2& s2 = itcom2;
    Itcom3& s3 = itcom3;
    s2.adaptive = iparm[5] == 1 || iparm[5] == 3;
    s1.itmax = iparm[0];
    s1.level = iparm[1];
    s1.isym = iparm[4];
    s3.zeta = rparm[0];
    s3.cme = rparm[1];
    s3.sme = rparm[2];
    s3.ff = rparm[3];
    s3.omega = rparm[4];
    s3.specr = rparm[5];
    s3.betab = rparm[6];
    if (iparm[6] == 2)
        s3.sme = -s3.cme;
    else if (s3.sme == 0.0)
        s3.sme = -1.0;
    s1.iter = 0;
    s1.irestart = 0;
    s2.converged = false;
    s3.dsq = 0.0;
    s3.dsqold = 0.0;
    s3.gamma = 0.0;
    s3.rho = 0.0;
    s3.stoptest = 0.0;
    s3.usq = 0.0;
    carried = Carried{};
}

// A tolerance below what the arithmetic resolves is raised; the digits
// start as given, kept unless the estimates run.
void raise_tolerance(const RealParams& rparm) {
    static const io::Format zeta_warning(
        "(/1x,'*** w a r n i n g ************'//1x,      '    in itpackv routine jcg'/1x,      "
        "'    rparm(1) =',e10.3,' (zeta)'/1x,      '    a value this small may hinder "
        "convergence '/1x,      '    since machine precision srelpr =',e10.3/1x,      '    zeta "
        "reset to ',e10.3)");
    Itcom3& s3 = itcom3;
    const double zeta_floor = 512.0 * s3.srelpr;
    if (s3.zeta < zeta_floor) {
        if (itcom1.level >= 1) put(zeta_warning, s3.zeta, s3.srelpr, zeta_floor);
        s3.zeta = zeta_floor;
    }
    s3.digit1 = rparm[10];
    s3.digit2 = rparm[11];
}

// The iterations of a solve on the scaled system A (its diagonal 1, its
// scale factors in column 1), from the scaled guess u and right-hand side
// rhs; returns the last iteration index. clear_all clears the whole real
// workspace first, as a plain solve does; otherwise nothing is cleared,
// which gives the same iterates: the first step reads its older vectors as
// the zeros a cleared workspace holds, and nothing else of the workspace is
// read before it is written.
int iterate(const Ell& A, const Rows* rows, const double* rhs, double* u, std::span<double> wksp, bool clear_all,
            IntParams& iparm, RealParams& rparm, int& ier) {
    static const io::Format rho_gamma(
        "(///1x,'in the following, rho and gamma are',   ' acceleration parameters')");
    static const io::Format cme_meaning(
        "(1x,'cme is the estimate of the largest eigenvalue of',   ' the jacobi matrix')");
    static const io::Format converged_in("(/1x,'jcg  has converged in ',i5,' iterations')");
    static const io::Format not_converged(
        "(/1x,'*** w a r n i n g ************'//1x,   '    in itpackv routine jcg'/1x,   '    "
        "failure to converge in',i5,' iterations')");
    const int n = A.n;
    const int level = itcom1.level;
    const int itmax = itcom1.itmax;
    // Initial pseudo-residual d0 = rhs - A_s u.
    if (level >= 3) {
        put(rho_gamma);
        if (itcom2.adaptive) put(cme_meaning);
    }
    const std::size_t nn = static_cast<std::size_t>(n);
    double* const w1 = wksp.data();
    double* const w2 = w1 + nn;
    double* const w3 = w2 + nn;
    double* const w4 = w3 + nn;
    if (clear_all) std::fill(wksp.begin(), wksp.end(), 0.0);
    std::copy(rhs, rhs + n, w2);
    subtract_offdiagonal(A, u, w2, 0, n);
    for (std::size_t i = 0; i < nn; ++i) w2[i] = w2[i] - u[i];

    // Iterate; the four work vectors change roles by parity.
    const Tridiag t{w4 + nn, itmax};
    int k = 0;
    for (;; ++k) {
        itcom1.iter = k;
        const bool even = k % 2 == 0;
        const Vectors v = even ? Vectors{u, w1, w2, w3, w4} : Vectors{w1, u, w3, w2, w4};
        iteration_step(A, rows, k, v, t);
        if (itcom2.converged) {
            if (level >= 1) put(converged_in, k);
            break;
        }
        if (k >= itmax) {
            ier = ier_no_convergence;
            if (level >= 1) put(not_converged, itmax);
            if (iparm[2] == 0) rparm[0] = itcom3.stoptest;
            break;
        }
    }
    if (k % 2 == 1) std::copy(w1, w1 + n, u);
    return k;
}

// What the solve reached, for the caller: iterations, convergence, workspace.
void report_reached(int n, int k, int nb, IntParams& iparm, RealParams& rparm) {
    iparm[7] = clamp_int(4 * (static_cast<std::int64_t>(n) + k));
    if (iparm[2] == 0) {
        iparm[0] = k;
        rparm[1] = itcom3.cme;
        rparm[2] = itcom3.sme;
        iparm[8] = nb;
        rparm[10] = itcom3.digit1;
        rparm[11] = itcom3.digit2;
    }
}

Finish solve(int n, int ldim, int nslot, std::span<std::int32_t> jcoef, std::span<double> coef,
             std::span<double> rhs, std::span<double> u, std::span<std::int32_t> iwksp,
             std::span<double> wksp, IntParams& iparm, RealParams& rparm, int& ier) {
    static const io::Format bad_dimension(
        "(/1x,'*** f a t a l     e r r o r ************'//1x,        '    called from itpackv "
        "routine jcg '/1x,        '    invalid matrix dimension, n =',i8)");
    static const io::Format scal_failed(
        "(/1x,'*** f a t a l     e r r o r ************'//1x,   '    called from itpackv "
        "routine jcg '/1x,   '    error detected in routine  scal  '/1x,   '    which scales "
        "the system   '/1x,   '    ier = ',i5)");
    static const io::Format prbndx_failed_inner(
        "(//1x,'*** f a t a l     e r r o r ************'//1x,   '    in itpackv routine prbndx "
        " '/1x,   '    red-black indexing not possible')");
    static const io::Format prbndx_failed(
        "(/1x,'*** f a t a l     e r r o r ************'//1x,   '    called from itpackv "
        "routine jcg  '/1x,   '    error detected in routine  prbndx'/1x,   '    which "
        "computes the red-black indexing'/1x,   '    ier = ',i5,' iparm(9) = ',i5,' (nb)')");
    static const io::Format black_too_big(
        "(/1x,'*** f a t a l     e r r o r ************'//1x,   '    called from itpackv "
        "routine jcg      '/1x,   '    error detected in red-black subsystem index'/1x,   '    "
        "ier = ',i5,' iparm(9) =',i5,' (nb)')");
    static const io::Format black_reset(
        "(/10x,' nb = ',i5,' implies matrix is diagonal'/10x,   ' nb reset to ',i5)");
    static const io::Format black_order("(/10x,'order of black subsystem = ',i5,' (nb)')");

    Itcom1& s1 = itcom1;

    // Shapes of the arrays: a matrix that does not fit them is refused like
    // an invalid dimension, before anything reads it.
    const std::size_t cells =
        static_cast<std::size_t>(std::max(ldim, 0)) * static_cast<std::size_t>(std::max(nslot, 0));
    const bool shape_ok = n > 0 && ldim >= n && nslot >= 1 && jcoef.size() >= cells &&
                          coef.size() >= cells && rhs.size() >= static_cast<std::size_t>(n) &&
                          u.size() >= static_cast<std::size_t>(n);
    const Ell A{jcoef.data(), coef.data(), static_cast<std::size_t>(std::max(ldim, 0)), n, nslot};

    start_state(iparm, rparm);
    const int level = s1.level;
    if (level >= 5) print_system(A, rhs.data(), shape_ok);
    if (level >= 3) print_parameters(true, iparm, rparm);
    raise_tolerance(rparm);

    // Dimensions: a system whose shape the storage cannot hold is refused.
    if (!shape_ok) {
        ier = ier_bad_dimension;
        if (level < 0) return Finish::silent;
        put(bad_dimension, n);
        return Finish::report;
    }

    // Symmetric diagonal scaling, so the iteration works on a unit diagonal.
    ier = scal(A, rhs.data(), u.data());
    if (ier != 0) {
        if (level < 0) return Finish::silent;
        put(scal_failed, ier);
        return Finish::report;
    }

    const int itmax = s1.itmax;
    const std::int64_t need = 4 * (static_cast<std::int64_t>(n) + itmax);
    const int nw = clamp_int(static_cast<std::int64_t>(wksp.size()));
    int nb = iparm[8];
    bool permuted = false;
    std::int32_t* perm = nullptr;
    int k = 0;

    // Row elimination, which needs n entries of the real workspace.
    bool go = true;
    if (iparm[9] != 0) {
        if (wksp.size() < static_cast<std::size_t>(n)) {
            ier = ier_workspace;
            if (level >= 0) put(no_workspace_text(), nw, clamp_int(need));
            go = false;
        } else {
            sbelm(A, rhs.data(), rparm[7], wksp.data());
        }
    }

    // Red-black ordering, when asked for: the permutation needs its workspace.
    if (go && nb == -1) {
        if (iwksp.size() < 3 * static_cast<std::size_t>(n)) {
            ier = ier_workspace;
            if (level >= 0)
                put(no_workspace_text(), clamp_int(static_cast<std::int64_t>(iwksp.size())),
                    clamp_int(3 * static_cast<std::int64_t>(n)));
            go = false;
        } else {
            std::fill(iwksp.begin(), iwksp.begin() + 3 * static_cast<std::ptrdiff_t>(n), 0);
            perm = iwksp.data();
            const int black = prbndx(A, perm, perm + n, perm + 2 * n);
            if (black < 0) {
                ier = ier_red_black;
                if (level >= 0) {
                    put(prbndx_failed_inner);
                    put(prbndx_failed, ier, nb);
                }
                go = false;
            } else {
                nb = black;
                permat(A, perm, perm + 2 * n);
                permute_vector(rhs.data(), perm, perm + 2 * n, n);
                permute_vector(u.data(), perm, perm + 2 * n, n);
                permuted = true;
            }
        }
    } else if (go && nb >= 0) {
        if (nb > n) {
            ier = ier_black_order;
            if (level >= 0) put(black_too_big, ier, nb);
            go = false;
        } else {
            if (nb == 0 || nb == n) {
                const int reset = n / 2;
                if (level >= 2) put(black_reset, nb, reset);
                nb = reset;
            }
            if (level >= 2) put(black_order, nb);
        }
    }

    // Workspace for the iteration limit asked for.
    iparm[7] = clamp_int(need);
    if (go && static_cast<std::int64_t>(wksp.size()) < need) {
        ier = ier_workspace;
        if (level >= 0) put(no_workspace_text(), nw, iparm[7]);
        go = false;
    }

    if (go) k = iterate(A, nullptr, rhs.data(), u.data(), wksp, true, iparm, rparm, ier);

    // The original order back, and the error estimates of the result.
    if (permuted) {
        const std::int32_t* inverse = perm + n;
        permat(A, inverse, perm + 2 * n);
        permute_vector(rhs.data(), inverse, perm + 2 * n, n);
        permute_vector(u.data(), inverse, perm + 2 * n, n);
    }
    if (iparm[11] >= 0 && !(ier == ier_workspace && iparm[8] == -1))
        peror(A, rhs.data(), u.data(), iparm[1] < 1 ? 0 : iparm[11]);

    // Back from the scaled system to the caller's unknowns.
    unscal(A, rhs.data(), u.data(), wksp);

    report_reached(n, k, nb, iparm, rparm);
    return Finish::report;
}

}  // namespace

// ---------------------------------------------------------------------------

void dfault(IntParams& iparm, RealParams& rparm) {
    iparm = {100, -1, 0, 6, 0, 1, 1, 0, -2, 0, 0, 3};
    // Machine precision as the smallest power of two that still changes 1.
    double half = 1.0;
    for (int i = 0; i < 53; ++i) half *= 0.5;
    itcom3.srelpr = 2.0 * half;
    rparm = {5e-6, 0.0, 0.0, 0.75, 1.0, 0.0, 0.25, 128.0 * itcom3.srelpr, 0.0, 0.0, 0.0, 0.0};
}

void set_limits(IntParams& iparm, RealParams& rparm, int itmax, double zeta) {
    iparm[0] = itmax;
    rparm[0] = zeta;
}

std::size_t workspace_size(int n, int itmax) {
    return 4 * (static_cast<std::size_t>(std::max(n, 0)) +
                static_cast<std::size_t>(std::max(itmax, 0)));
}

void jcg(int n, int ldim, int nslot, std::span<std::int32_t> jcoef, std::span<double> coef,
         std::span<double> rhs, std::span<double> u, std::span<std::int32_t> iwksp,
         std::span<double> wksp, IntParams& iparm, RealParams& rparm, int& ier) {

    // Report level and unit.
    ier = 0;
    itcom1.level = iparm[1];
    itcom1.nout = iparm[3];
    if (itcom1.level >= 1) put(header_text());

    // A limit of no iterations solves nothing.
    if (iparm[0] > 0) {
        if (solve(n, ldim, nslot, jcoef, coef, rhs, u, iwksp, wksp, iparm, rparm, ier) ==
            Finish::silent)
            return;
    }

    // The parameters the solve ended with, in the report when asked for.
    if (itcom1.level >= 3) print_parameters(false, iparm, rparm);
    if (ier == 0 && itcom1.level >= 1) put(successful_text());
}

// ---------------------------------------------------------------------------
// A kept scaled matrix

namespace {

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// One round trip of the kept matrix: what unscal makes of it at the end of a
// solve, scaled again as scal does at the start of the next. Each round trip
// is a map of a row's diagonal on itself, and of an entry on itself and the
// diagonals of its row and column; so a diagonal that comes back unchanged
// stays so, and a row whose diagonal, entries and the diagonals of its
// columns all came back unchanged stays so. Only the rows not settled yet
// are passed through (the list in pending); returns whether none is left.
bool round_trip(ScaledMatrix& m) {
    const int n = m.n;
    const Ell A{m.jcoef.data(), m.coef.data(), static_cast<std::size_t>(m.ldim), n, m.width};
    double* const root = m.root.data();
    // The reciprocal factors of the last solve (fixed ones stay valid).
    double* const r = m.scratch.data();
    std::int32_t* const rows = m.pending.data();
    std::int32_t* const diagonal_fixed = rows + n;
    for (int p = 0; p < m.pending_count; ++p) {
        const int i = rows[p];
        if (diagonal_fixed[i - 1] != 0) continue;
        // unscal: the diagonal back from its scale factor.
        const double s = A.C(i, 1);
        const double ri = 1.0 / s;
        r[i - 1] = ri;
        const double a = ri * ri;
        // scal: the scale factor of that diagonal.
        const double t = std::sqrt(a);
        const double s_new = 1.0 / t;
        if (same_bits(s_new, s) && same_bits(t, root[i - 1])) diagonal_fixed[i - 1] = 1;
        root[i - 1] = t;
        A.C(i, 1) = s_new;
    }
    int left = 0;
    for (int p = 0; p < m.pending_count; ++p) {
        const int i = rows[p];
        bool fixed = diagonal_fixed[i - 1] != 0;
        for (int j = 2; j <= A.nslot; ++j) {
            const int k = A.J(i, j);
            double& c = A.C(i, j);
            const double unscaled = c * r[i - 1] * r[k - 1];
            const double scaled = unscaled * A.C(i, 1) * A.C(k, 1);
            fixed = fixed && same_bits(scaled, c) && diagonal_fixed[k - 1] != 0;
            c = scaled;
        }
        if (!fixed) rows[left++] = i;
    }
    m.pending_count = left;
    return left == 0;
}

// The rows of the product from the slots (ScaledMatrix::row_start): every
// slot but the empty ones, an index at its own row holding +0.
void pack_rows(ScaledMatrix& m) {
    const Ell A{m.jcoef.data(), m.coef.data(), static_cast<std::size_t>(m.ldim), m.n, m.width};
    std::int32_t p = 0;
    for (int i = 1; i <= m.n; ++i) {
        m.row_start[static_cast<std::size_t>(i - 1)] = p;
        for (int j = 2; j <= A.nslot; ++j) {
            const std::int32_t k = A.J(i, j);
            const double c = A.C(i, j);
            if (k == i && same_bits(c, 0.0)) continue;
            m.columns[static_cast<std::size_t>(p)] = k - 1;
            m.values[static_cast<std::size_t>(p)] = c;
            ++p;
        }
    }
    m.row_start[static_cast<std::size_t>(m.n)] = p;
}

}  // namespace

bool keep_scaled_matrix(ScaledMatrix& m, int n, int ldim, int nslot, std::span<std::int32_t> jcoef,
                        std::span<const double> coef) {
    m.ready = false;
    const std::size_t cells =
        static_cast<std::size_t>(std::max(ldim, 0)) * static_cast<std::size_t>(std::max(nslot, 0));
    if (n <= 0 || ldim < n || nslot < 1 || jcoef.size() < cells || coef.size() < cells || m.jcoef.size() < cells ||
        m.coef.size() < cells || m.root.size() < static_cast<std::size_t>(n) ||
        m.scratch.size() < static_cast<std::size_t>(n) || m.pending.size() < 2 * static_cast<std::size_t>(n))
        return false;
    const auto at = [ldim](int i, int j) {
        return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(ldim) + static_cast<std::size_t>(i - 1);
    };
    // Only a system that scal takes as it stands: every diagonal in slot 1
    // and positive, every index in range.
    int width = 1;
    for (int i = 1; i <= n; ++i) {
        if (jcoef[at(i, 1)] != i || !(coef[at(i, 1)] > 0.0)) return false;
        for (int j = 2; j <= nslot; ++j) {
            const std::int32_t k = jcoef[at(i, j)];
            if (k > n) return false;
            // A slot counts unless it is empty and holds +0.
            if (!(k < 1 && same_bits(coef[at(i, j)], 0.0))) width = std::max(width, j);
        }
    }
    m.n = n;
    m.ldim = ldim;
    m.width = width;
    // The indices as scal leaves them: an empty slot at its own row.
    for (int j = 1; j <= width; ++j)
        for (int i = 1; i <= n; ++i) {
            const std::int32_t k = jcoef[at(i, j)];
            m.jcoef[at(i, j)] = k < 1 ? i : k;
        }
    // The caller's indices as unscal leaves them after a solve.
    for (int j = 2; j <= nslot; ++j)
        for (int i = 1; i <= n; ++i) {
            std::int32_t& k = jcoef[at(i, j)];
            if (k < 1 || k == i) k = 0;
        }
    // scal's arithmetic: the root of the diagonal, its reciprocal in slot 1,
    // the off-diagonal times both rows' factors.
    for (int i = 1; i <= n; ++i) {
        const double t = std::sqrt(coef[at(i, 1)]);
        m.root[static_cast<std::size_t>(i - 1)] = t;
        m.coef[at(i, 1)] = 1.0 / t;
    }
    for (int j = 2; j <= width; ++j)
        for (int i = 1; i <= n; ++i)
            m.coef[at(i, j)] = coef[at(i, j)] * m.coef[at(i, 1)] * m.coef[at(m.jcoef[at(i, j)], 1)];
    // Every row waits for its first round trip.
    for (int i = 1; i <= n; ++i) {
        m.pending[static_cast<std::size_t>(i - 1)] = i;
        m.pending[static_cast<std::size_t>(n + i - 1)] = 0;
    }
    m.pending_count = n;
    m.packed = m.row_start.size() > static_cast<std::size_t>(n) && m.columns.size() >= cells &&
               m.values.size() >= cells;
    if (m.packed) pack_rows(m);
    m.used = false;
    m.settled = false;
    m.ready = true;
    return true;
}

void jcg_kept(ScaledMatrix& m, std::span<double> rhs, std::span<double> u, std::span<double> wksp,
              IntParams& iparm, RealParams& rparm, int& ier) {
    ier = 0;
    itcom1.level = iparm[1];
    itcom1.nout = iparm[3];
    const int level = itcom1.level;
    if (level >= 1) put(header_text());
    if (iparm[0] > 0) {
        const int n = m.n;
        start_state(iparm, rparm);
        if (level >= 3) print_parameters(true, iparm, rparm);
        raise_tolerance(rparm);

        // The matrix of this solve: the kept one, through the round trip the
        // previous solve would have put it through, until that changes it no
        // more.
        if (m.used && !m.settled) {
            m.settled = round_trip(m);
            if (m.packed) pack_rows(m);
        }
        m.used = true;
        const Ell A{m.jcoef.data(), m.coef.data(), static_cast<std::size_t>(m.ldim), n, m.width};
        for (int i = 1; i <= n; ++i) {
            u[i - 1] = u[i - 1] * m.root[static_cast<std::size_t>(i - 1)];
            rhs[i - 1] = rhs[i - 1] * A.C(i, 1);
        }

        const int itmax = itcom1.itmax;
        const std::int64_t need = 4 * (static_cast<std::int64_t>(n) + itmax);
        iparm[7] = clamp_int(need);
        int k = 0;
        if (static_cast<std::int64_t>(wksp.size()) < need) {
            ier = ier_workspace;
            if (level >= 0) put(no_workspace_text(), clamp_int(static_cast<std::int64_t>(wksp.size())), iparm[7]);
        } else {
            const Rows rows{m.row_start.data(), m.columns.data(), m.values.data()};
            k = iterate(A, m.packed ? &rows : nullptr, rhs.data(), u.data(), wksp, false, iparm, rparm, ier);
        }
        if (iparm[11] >= 0) peror(A, rhs.data(), u.data(), iparm[1] < 1 ? 0 : iparm[11], level >= 1);

        // Back to the caller's unknowns; the matrix stays scaled.
        for (int i = 1; i <= n; ++i) {
            const double s = A.C(i, 1);
            u[i - 1] = u[i - 1] * s;
            rhs[i - 1] = rhs[i - 1] * (1.0 / s);
        }
        report_reached(n, k, iparm[8], iparm, rparm);
    }
    if (level >= 3) print_parameters(false, iparm, rparm);
    if (ier == 0 && level >= 1) put(successful_text());
}

double determ(int m, Tridiag t, double x) {
    for (int i = 1; i <= m; ++i) t(i, 3) = t(i, 1) - x;
    t(m, 4) = t(m, 3);
    t(m - 1, 4) = t(m - 1, 3) * t(m, 3) + t(m, 2);
    for (int i = m - 2; i >= 1; --i) t(i, 4) = t(i, 3) * t(i + 1, 4) + t(i + 1, 2) * t(i + 2, 4);
    return t(1, 4);
}

void zbrent(int m, Tridiag t, double ftol, int ndigits, double& a, double& b, int& maxeval,
            int& ier) {
    static const io::Format same_sign(
        "(/1x,'*** w a r n i n g ************'//1x,   '    in itpackv routine zbrent  '/1x,   "
        "'    f(a) and f(b) have same sign   ')");
    static const io::Format no_convergence(
        "(/1x,'*** w a r n i n g ************'//1x,   '    in itpackv routine zbrent'/1x,   '  "
        "  algorithm failed to converge'/1x,   '    in',i6,' iterations ')");

    // The ends must bracket a zero.
    ier = 0;
    double fa = determ(m, t, a);
    double fb = determ(m, t, b);
    if ((fa > 0.0 && fb > 0.0) || (fa < 0.0 && fb < 0.0)) {
        ier = 502;
        maxeval = 2;
        if (itcom1.level >= 1) put(same_sign);
        return;
    }
    // Relative tolerance of the root.
    const double digits_tol = std::pow(10.0, -ndigits);
    int ic = 2;
    double c = 0.0;
    double fc = 0.0;
    double step = 0.0;
    double e = 0.0;
    bool new_bracket = true;
    for (;;) {
        // Keep as c the end that brackets the zero with b.
        if (new_bracket) {
            c = a;
            fc = fa;
            step = b - a;
            e = step;
        }
        // Make b the better of the two ends, the current estimate of the root.
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        // Converged.
        const double tol = digits_tol * std::max(std::fabs(b), 0.1);
        const double mid = (c - b) / 2.0;
        if (std::fabs(fb) <= ftol || std::fabs(c - b) <= tol) {
            a = c;
            maxeval = ic;
            return;
        }
        // Out of function values.
        if (ic >= maxeval) {
            ier = 501;
            a = c;
            maxeval = ic;
            if (itcom1.level >= 1) put(no_convergence, ic);
            return;
        }
        // Bisection, or interpolation when it is safe.
        if (std::fabs(e) < tol || std::fabs(fa) <= std::fabs(fb)) {
            e = step = mid;
        } else {
            const double s = fb / fa;
            double p = 0.0;
            double q = 0.0;
            if (a == c) {
                p = 2.0 * mid * s;
                q = 1.0 - s;
            } else {
                const double qa = fa / fc;
                const double r = fb / fc;
                p = s * (2.0 * mid * qa * (qa - r) - (b - a) * (r - 1.0));
                q = (qa - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0) q = -q;
            p = std::fabs(p);
            if (2.0 * p >= 3.0 * mid * q || 2.0 * p >= std::fabs(e * q)) {
                e = step = mid;
            } else {
                e = step;
                step = p / q;
            }
        }
        // The next point: the step taken, at least half the tolerance.
        a = b;
        fa = fb;
        if (std::fabs(step) > tol / 2.0)
            b = b + step;
        else
            b = b + std::copysign(tol / 2.0, mid);
        fb = determ(m, t, b);
        ++ic;
        // Keep c while it still brackets the zero with b.
        const bool opposite = (fb > 0.0 && fc < 0.0) || (fb < 0.0 && fc > 0.0);
        new_bracket = !(fb == 0.0 || fc == 0.0 || opposite);
    }
}

void eqrt1s(std::span<double> diag, std::span<double> offsq, int m, int count, int isw, int& ier) {
    static const io::Format not_monotone(
        "(/1x,'*** w a r n i n g ************'//1x,      '    in itpackv routine eqrt1s'/1x,   "
        "   '    successive iterates to the',i10/1x,      '    eigenvalue were not monotone "
        "increasing')");
    static const io::Format not_definite(
        "(/1x,'*** w a r n i n g ************'/1x,      '    in itpackv routine eqrt1s'/1x,   "
        "   '    parameter isw = 1 but matrix'/1x,      '    not positive definite')");
    // A sweep count no convergent case comes near; it keeps a damaged matrix
    // from holding the solve.
    constexpr int max_sweeps = 10000;
    auto d = [&](int i) -> double& { return diag[static_cast<std::size_t>(i - 1)]; };
    auto e2 = [&](int i) -> double& { return offsq[static_cast<std::size_t>(i - 1)]; };
    const double eps = itcom3.srelpr;
    ier = 0;

    // Lower bound of the spectrum from the given off-diagonals.
    double tot = d(1);
    for (int i = 1; i <= m; ++i) {
        const double p = i > 1 ? std::sqrt(std::fabs(e2(i))) : 0.0;
        const double q = i < m ? std::sqrt(std::fabs(e2(i + 1))) : 0.0;
        tot = std::min(tot, d(i) - p - q);
    }
    // Negligible couplings are dropped.
    e2(1) = 0.0;
    for (int i = 2; i <= m; ++i)
        if (std::sqrt(std::fabs(e2(i))) <= eps * (std::fabs(d(i)) + std::fabs(d(i - 1))))
            e2(i) = 0.0;
    if (isw == 1 && tot < 0.0) tot = 0.0;
    for (int i = 1; i <= m; ++i) d(i) -= tot;

    auto fail = [&](int code, int which) {
        ier = code;
        if (code == 601) {
            e2(1) = which;
            if (itcom1.level >= 1) put(not_monotone, which);
        } else if (itcom1.level >= 1) {
            put(not_definite);
        }
    };

    // One eigenvalue after another, by rational QR sweeps from the bottom
    //    row up, each followed by a Newton shift towards the eigenvalue.
    double err = 0.0;
    double s = 0.0;
    double eps1 = 0.0;
    for (int k = 1; k <= count; ++k) {
        int at = m;
        double delta = 0.0;
        double f = 0.0;
        double qp = 0.0;
        bool found = false;
        for (int sweep = 0; !found; ++sweep) {
            if (sweep >= max_sweeps) {
                fail(601, k);
                return;
            }
            tot += s;
            eps1 = std::max(eps1, std::fabs(eps * tot));
            delta = d(m) - s;
            at = m;
            if (!(delta > eps1)) {
                if (delta < -eps1) {
                    fail(602, k);
                    return;
                }
                found = true;
                break;
            }
            for (int j = k + 1; j <= m; ++j) {
                const double small = eps * (d(j) + d(j - 1));
                if (e2(j) <= small * small) e2(j) = 0.0;
            }
            f = e2(m) / delta;
            qp = delta + f;
            double p = 1.0;
            for (int i = m - 1; i >= k; --i) {
                const double q = d(i) - s - f;
                const double r = q / qp;
                p = p * r + 1.0;
                const double ep = f * r;
                d(i + 1) = qp + ep;
                delta = q - ep;
                if (!(delta > eps1)) {
                    if (delta < -eps1) {
                        fail(602, k);
                        return;
                    }
                    at = i;
                    found = true;
                    break;
                }
                f = e2(i) / q;
                qp = delta + f;
                e2(i + 1) = qp * ep;
            }
            if (found) break;
            d(k) = qp;
            s = qp / p;
            if (!(tot + s > tot)) {
                fail(601, k);
                return;
            }
        }
        // The eigenvalue leaves the matrix at row `at`; the rows above it
        // move down one place, taking the last shift with them.
        if (at < m) e2(at + 1) = e2(at) * f / qp;
        for (int j = at - 1; j >= k; --j) {
            d(j + 1) = d(j) - s;
            e2(j + 1) = e2(j);
        }
        d(k) = tot;
        err += std::fabs(delta);
        e2(k) = err;
        s = 0.0;
    }
}

}  // namespace itpackv
