// Module itpackv: the sparse solver of the continuity equation, conjugate
// gradients applied to the Jacobi iteration of the symmetrically scaled system
// D^-1/2 A D^-1/2, with an estimate of the largest eigenvalue of the Jacobi
// matrix that is refined every iteration and enters the stopping test.
//
// The continuity module calls dfault once at set-up and jcg once per time step
// (twice in a predictor-corrector step). The matrix comes in fixed-width rows:
// ldim x nslot column-major arrays of column indices and values, an index
// below 1 marking an empty slot. Workspaces belong to the caller and are
// allocated once, so a solve allocates nothing.
//
// Between solves the caller owns the two parameter vectors. A solve overwrites
// iparm(1) with the iterations it made and, when it fails to converge,
// rparm(1) with its last stopping-test value; set_limits puts the wanted
// iteration limit and tolerance back and must be called before every solve,
// so one failure never loosens the tolerance of later solves.
//
// The solver never stops the run and never writes to the log: it reports on
// the unit iparm(4) at the level iparm(2), and returns an error code.
#pragma once

#include "runtime/controls.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace itpackv {

// iparm(k) and rparm(k), k = 1..12, are stored at [k - 1].
using IntParams = std::array<std::int32_t, 12>;
using RealParams = std::array<double, 12>;

// Error codes of jcg.
inline constexpr int ier_bad_dimension = 11;
inline constexpr int ier_workspace = 12;
inline constexpr int ier_no_convergence = 13;
inline constexpr int ier_black_order = 14;
inline constexpr int ier_red_black = 201;
inline constexpr int ier_zero_diagonal = 401;
inline constexpr int ier_no_diagonal = 402;
inline constexpr int ier_bad_column = 403;

// Integer solver state.
struct Itcom1 {
    int iter = 0;      // current iteration index, from 0
    int irestart = 0;  // iteration of the last restart of the acceleration
    int isym = 0;      // 1 when the scaling negated some but not all rows
    int itmax = 0;
    int level = 0;
    int nout = 0;
};

struct Itcom2 {
    bool adaptive = false;  // cme is still being refined
    bool converged = false;
};

struct Itcom3 {
    double cme = 0.0;  // largest eigenvalue of the Jacobi matrix, estimated
    double sme = 0.0;  // smallest eigenvalue, carried only
    double dsq = 0.0;
    double dsqold = 0.0;
    double gamma = 0.0;
    double rho = 0.0;
    double srelpr = 0.0;  // machine precision, set by dfault only
    double stoptest = 0.0;
    double usq = 0.0;
    double zeta = 0.0;  // stopping tolerance in force
    double ff = 0.0;
    double omega = 0.0;
    double specr = 0.0;
    double betab = 0.0;
    double digit1 = 0.0;
    double digit2 = 0.0;
};

// Values one iteration hands to the next within a solve.
struct Carried {
    double gamold = 0.0;
    double rhoold = 0.0;
    double start = 0.0;  // cme on entry of the latest refinement
    double cmold = 0.0;  // start of the refinement before
    double end1 = 0.0;   // latest computed eigenvalue
    int ip = 0;          // order of the tridiagonal matrix
    bool q1 = false;     // the iterate's norm has settled
};

inline Itcom1 itcom1;
inline Itcom2 itcom2;
inline Itcom3 itcom3;
inline Carried carried;

// Fills both parameter vectors with their defaults and fixes srelpr = 2^-52.
// Must run before the first solve.
void dfault(IntParams& iparm, RealParams& rparm);

// Sets the iteration limit and the stopping tolerance of the next solve.
void set_limits(IntParams& iparm, RealParams& rparm, int itmax, double zeta);

// Real workspace a solve with n unknowns and the iteration limit itmax needs.
std::size_t workspace_size(int n, int itmax);

// Solves A u = rhs. jcoef and coef hold ldim x nslot entries, column-major;
// every row 1..n must hold its diagonal. u holds the initial guess and
// receives the solution. iwksp (3 n entries) is used only by the computed
// red-black ordering (iparm(9) = -1) and may be empty otherwise; wksp is the
// real workspace, at least workspace_size(n, iparm(1)) entries, and all of it
// is cleared by every solve. The matrix and right-hand side come back with
// each diagonal in column 1, negated rows negated, empty slots indexed 0.
void jcg(int n, int ldim, int nslot, std::span<std::int32_t> jcoef, std::span<double> coef,
         std::span<double> rhs, std::span<double> u, std::span<std::int32_t> iwksp,
         std::span<double> wksp, IntParams& iparm, RealParams& rparm, int& ier);

// A system solved again and again with one matrix, kept scaled between the
// solves. keep_scaled_matrix takes the caller's matrix after each change: it
// scales it as a solve's scaling would, into the storage the record names
// (allocated once by the caller: ldim x nslot indices and values, n roots, n
// of scratch, 2 n of row lists), and leaves the caller's empty slots indexed
// 0, as a solve does. jcg_kept then solves with it: the same iterations,
// stopping test, report, returned parameters and solution as jcg on the
// caller's matrix, solve after solve. jcg hands its matrix back changed by
// rounding, so each plain solve starts from a matrix a little changed by
// the last; the kept matrix goes through that same round trip before each
// further solve, row by row until a row comes back unchanged (within some
// tens of solves; from then on the matrix stands as it is). A product skips
// the trailing slots that are empty (+0) in every row, and, where the
// caller gives the row storage, every empty slot: it then reads the entries
// row by row, in slot order, so its sums are the same to the bit (an empty
// slot subtracts +0 times the row's own finite unknown, which changes no
// sum that is not already zero, and a zero sum that starts at +0 stays
// +0). The ratio-test digits (rparm(12)) are formed only at the report
// levels that show them, 1 and up. keep_scaled_matrix refuses (returns false) a matrix that the scaling
// would change or reject: a diagonal outside slot 1 or not positive, an
// index beyond n. jcg_kept takes iparm(9) = -2, iparm(10) = 0 and report
// levels below 5 (the level that prints the caller's matrix); the caller
// keeps to jcg otherwise.
struct ScaledMatrix {
    std::span<std::int32_t> jcoef;  // ldim x nslot: empty slots at their own row
    std::span<double> coef;         // ldim x nslot: 1/sqrt(a_ii) in slot 1, then the scaled entries
    std::span<double> root;         // n: sqrt(a_ii), the scaling of the unknowns
    std::span<double> scratch;      // n: the reciprocal factors of a round trip
    std::span<std::int32_t> pending;  // 2 n: the rows not settled yet, then 1 where a diagonal is
    // The scaled off-diagonal entries row by row, without the empty slots,
    // which the iterations' products read: row i's entries at
    // row_start[i - 1] .. row_start[i] - 1 of columns (zero-based unknowns)
    // and values. Left empty (too small), the products read the slots.
    std::span<std::int32_t> row_start;  // n + 1
    std::span<std::int32_t> columns;    // ldim x nslot at most
    std::span<double> values;           // ldim x nslot at most
    bool packed = false;    // row_start, columns and values hold the matrix
    int pending_count = 0;
    int n = 0;
    int ldim = 0;
    int width = 0;          // the slots a product reads
    bool ready = false;     // taken since the last change of the caller's matrix
    bool used = false;      // a solve has run with it
    bool settled = false;   // the round trip no longer changes it
};
bool keep_scaled_matrix(ScaledMatrix& m, int n, int ldim, int nslot, std::span<std::int32_t> jcoef,
                        std::span<const double> coef);
void jcg_kept(ScaledMatrix& m, std::span<double> rhs, std::span<double> u, std::span<double> wksp,
              IntParams& iparm, RealParams& rparm, int& ier);

// The tridiagonal matrix built from the acceleration parameters: rows 1..ldim,
// four columns, column-major (diagonal; negated squares of the off-diagonal
// between rows i-1 and i; two scratch columns).
struct Tridiag {
    double* base;
    int ldim;
    double& operator()(int i, int c) const {
        return base[static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(ldim) +
                    static_cast<std::size_t>(i - 1)];
    }
};

// det(T_m - x I) of the leading m x m matrix, m >= 2; columns 3 and 4 are
// scratch.
double determ(int m, Tridiag t, double x);

// Zero of x -> det(T_m - x I) on [a, b]. Returns the root in b and the other
// end of the last bracket in a; maxeval in: the largest number of function
// values, out: the number used; ier 0, 501 (no convergence) or 502 (no
// change of sign).
void zbrent(int m, Tridiag t, double ftol, int ndigits, double& a, double& b, int& maxeval,
            int& ier);

// The count smallest eigenvalues of the symmetric tridiagonal matrix of order
// m with diagonal diag and squared off-diagonals offsq (offsq(i) couples rows
// i-1 and i); they replace diag(1..count) in increasing order, offsq is
// destroyed. isw = 1 declares the matrix positive definite. ier 0, 601
// (iterates not increasing) or 602 (not positive definite).
void eqrt1s(std::span<double> diag, std::span<double> offsq, int m, int count, int isw, int& ier);

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"itpackv", itcom1, itcom2, itcom3, carried};

}  // namespace itpackv
