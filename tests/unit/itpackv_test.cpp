// The Jacobi conjugate-gradient solver: solutions against a direct solve, the
// eigenvalue estimate against the known spectrum, failure codes, the matrix
// handed back, and the report on unit 33 line for line.
#include "itpackv/itpackv.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io/units.hpp"
#include "support/run.hpp"

namespace {

using itpackv::IntParams;
using itpackv::RealParams;

// A matrix in fixed-width rows with ldim rows allocated.
struct Ellpack {
    // The constructor's initialisers run in the order the members are declared here, so n, ldim
    // and nslot must stay ahead of the two vectors, whose sizes are computed from them.
    int n = 0;
    int ldim = 0;
    int nslot = 0;
    std::vector<std::int32_t> jcoef;
    std::vector<double> coef;

    // Each pair is a column number counted from 1 and its value. One spare row makes ldim differ
    // from n by default, so code that strides by n instead of ldim reads wrong cells and the tests
    // notice. No row may list more than slots entries; shorter rows keep index 0 and value 0 in
    // what is left.
    Ellpack(const std::vector<std::vector<std::pair<int, double>>>& rows, int slots,
            int spare_rows = 1)
        : n(static_cast<int>(rows.size())),
          ldim(n + spare_rows),
          nslot(slots),
          jcoef(static_cast<std::size_t>(ldim * nslot), 0),
          coef(static_cast<std::size_t>(ldim * nslot), 0.0) {
        for (int i = 0; i < n; ++i)
            for (std::size_t j = 0; j < rows[i].size(); ++j) {
                // Slots are stored one after the other, each ldim cells long. With n = 50 and ldim
                // = 51 the second slot of row 2 is cell 1 * 51 + 1 = 52.
                jcoef[j * ldim + i] = rows[i][j].first;
                coef[j * ldim + i] = rows[i][j].second;
            }
    }
    // Both accessors count rows and slots from 1, as the solver's messages do, while the vectors
    // underneath count from 0.
    std::int32_t J(int i, int j) const { return jcoef[(j - 1) * ldim + (i - 1)]; }
    double C(int i, int j) const { return coef[(j - 1) * ldim + (i - 1)]; }
};

// tridiag(-1, 2, -1), each row listed diagonal first and its empty slot
// marked -1.
Ellpack poisson_1d(int n) {
    std::vector<std::vector<std::pair<int, double>>> rows(n);
    for (int i = 1; i <= n; ++i) {
        rows[i - 1].push_back({i, 2.0});
        if (i > 1) rows[i - 1].push_back({i - 1, -1.0});
        if (i < n) rows[i - 1].push_back({i + 1, -1.0});
        // The first and last rows have one neighbour only, so the marker fills their third slot
        // and exercises the solver's handling of negative indices. It should come back as 0.
        if (i == 1 || i == n) rows[i - 1].push_back({-1, 0.0});
    }
    return Ellpack(rows, 3);
}

// Direct solve of tridiag(-1, 2, -1) x = b.
std::vector<double> thomas(const std::vector<double>& b) {
    const std::size_t n = b.size();
    std::vector<double> c(n), d(n), x(n);
    // Forward elimination: c is the reduced superdiagonal and d the reduced right-hand side. Both
    // off-diagonals are -1, so the pivot is 2 + c[i - 1]: first 2, then 2 - 1/2 = 1.5, which makes
    // c[1] = -2/3. b must not be empty.
    c[0] = -0.5;
    d[0] = b[0] / 2.0;
    for (std::size_t i = 1; i < n; ++i) {
        const double m = 2.0 + c[i - 1];
        c[i] = -1.0 / m;
        d[i] = (b[i] + d[i - 1]) / m;
    }
    x[n - 1] = d[n - 1];
    // The index is unsigned, so the test comes before the decrement: the body runs for n - 2 down
    // to 0 and not at all for n = 1.
    for (std::size_t i = n - 1; i-- > 0;) x[i] = d[i] - c[i] * x[i + 1];
    return x;
}

// Settings that run() copies into the parameter arrays. The defaults are silent (level -1), strict
// (zeta 1e-10) and ask for neither red-black ordering (nb = -2) nor row elimination (iremove = 0),
// so a test sets just what it is about.
struct Options {
    int itmax = 200;
    double zeta = 1e-10;
    int level = -1;
    int idgts = 3;
    int nb = -2;
    int iremove = 0;
    std::optional<std::size_t> nw;  // real workspace, else what the limit needs
};

// What one solve returns. ier starts at -1, which is no success code, so a check for 0 passes only
// if the solver has written it.
struct Solve {
    int ier = -1;
    IntParams iparm{};
    RealParams rparm{};
    std::vector<double> u;
};

// A and rhs are references because the solver works in them and hands them back, possibly
// reordered, negated or rounded; a test that needs the originals keeps its own copy. The initial
// guess is taken by value and becomes the solution in r.u.
Solve run(Ellpack& A, std::vector<double>& rhs, std::vector<double> u0, const Options& s) {
    Solve r;
    // The defaults go in first and the single settings after them; in the other order the defaults
    // would overwrite the settings.
    itpackv::dfault(r.iparm, r.rparm);
    itpackv::set_limits(r.iparm, r.rparm, s.itmax, s.zeta);
    // The arrays count from 0 here but from 1 in the report: iparm[1] is printed as iparm(2), the
    // level, and iparm[3] as iparm(4), the output unit that report_of opens.
    r.iparm[1] = s.level;
    r.iparm[3] = 33;
    r.iparm[8] = s.nb;
    r.iparm[9] = s.iremove;
    r.iparm[11] = s.idgts;
    // The size the solver asks for is 4 * (n + itmax), for instance 48 for 2 rows and a limit of
    // 10. Giving nw replaces it, which is how the failure test passes a workspace one short.
    std::vector<double> wksp(s.nw.value_or(itpackv::workspace_size(A.n, s.itmax)));
    std::vector<std::int32_t> iwksp(3 * static_cast<std::size_t>(A.n));
    r.u = std::move(u0);
    itpackv::jcg(A.n, A.ldim, A.nslot, A.jcoef, A.coef, rhs, r.u, iwksp, wksp, r.iparm, r.rparm,
                 r.ier);
    return r;
}

// What the solver writes on unit 33 while f runs.
template <class F>
std::string report_of(F f) {
    testing_support::TempDir dir;
    const auto path = dir / "fort.33";
    // Status::Replace starts the file afresh, so the text belongs to this call of f alone. A
    // failed open is recorded but does not stop f from running.
    EXPECT_EQ(
        io::units::open(33, path.string(), io::units::Status::Replace, io::units::Action::Write),
        0);
    f();
    // The unit is closed before the file is read, so that everything written to it has reached the
    // file.
    io::units::close(33);
    return testing_support::read_file(path);
}

// Every line gets a newline, the last one too, so an empty string in the list stands for a blank
// line and an empty list for no output.
std::string lines(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& l : v) s += l + "\n";
    return s;
}

// The Jacobi matrix of tridiag(-1, 2, -1) with n rows has the eigenvalues cos(k pi / (n + 1)). For
// n = 50 the largest is cos(pi / 51), about 0.9981.
const double lambda_max_51 = std::cos(std::numbers::pi / 51.0);

TEST(JacobiCG, PoissonMatchesDirectSolveAndEstimateRisesToLargestEigenvalue) {
    const int n = 50;
    std::vector<double> b(n);
    // The two periods keep the right-hand side from being symmetric about the middle or an
    // eigenvector, so the iteration needs more than a few steps. Its values lie between 0.5 and 7.
    for (int i = 0; i < n; ++i) b[i] = 1.0 + (i % 7) - 0.25 * (i % 3);
    const std::vector<double> exact = thomas(b);
    double scale = 0.0;
    // The largest solution component turns the fixed tolerance on u below into a relative one.
    for (double x : exact) scale = std::max(scale, std::fabs(x));

    // Limits that stop the solve early give estimates from below that never
    // fall; the last one solves the system. With every third equation
    // negated the system is no longer symmetric after scaling and the
    // estimate comes from rational QR instead of the determinant's zero.
    for (bool negate : {false, true}) {
        SCOPED_TRACE(negate ? "some rows negated" : "as given");
        // Reset for each pass over the limits. The eigenvalues of the Jacobi matrix lie above -1,
        // so the first comparison has nothing real to fail against.
        double previous = -1.0;
        for (int itmax : {2, 4, 8, 16, 200}) {
            SCOPED_TRACE(itmax);
            // A new matrix for each limit: the solver changes the one it is given, and rounding or
            // sign changes from one solve must not reach the next.
            Ellpack A = poisson_1d(n);
            std::vector<double> rhs = b;
            // Negates rows 3, 6, ..., 48 together with their right-hand sides, which leaves the
            // solution as it was. When negate is false the loop condition fails at once.
            for (int i = 3; negate && i <= n; i += 3) {
                for (int j = 1; j <= A.nslot; ++j) A.coef[(j - 1) * A.ldim + (i - 1)] *= -1.0;
                rhs[i - 1] = -rhs[i - 1];
            }
            Options s;
            s.itmax = itmax;
            Solve r = run(A, rhs, std::vector<double>(n, 0.0), s);
            const double cme = r.rparm[1];
            // The estimate approaches from below; the factor leaves room for rounding only.
            EXPECT_LE(cme, lambda_max_51 * (1.0 + 1e-14));
            EXPECT_GE(cme, previous);
            previous = cme;
            // With 2 to 16 steps the solve cannot reach 1e-10, so the failure code is expected and
            // the checks on the solution are skipped. The estimate has already been compared and
            // stored by then.
            if (itmax < 200) {
                EXPECT_EQ(r.ier, itpackv::ier_no_convergence);
                continue;
            }
            EXPECT_EQ(r.ier, 0);
            // In exact arithmetic conjugate gradients end within n = 50 steps. The bounds leave
            // room for rounding above and still catch a solve that stops too early.
            EXPECT_GT(r.iparm[0], 10);
            EXPECT_LT(r.iparm[0], 100);
            EXPECT_NEAR(cme, lambda_max_51, 1e-9);
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(r.u[i], exact[i], 1e-8 * scale) << "row " << i + 1;
            // The matrix and right-hand side come back as they were given, the
            // empty slots indexed 0.
            for (int i = 1; i <= n; ++i) {
                EXPECT_EQ(A.J(i, 1), i);
                // The solver scales the system and undoes it afterwards, which may change the last
                // bits, so values are compared to within a few units in the last place. Negated
                // rows come back with a positive diagonal and are compared with the unnegated b,
                // so the same checks serve both passes.
                EXPECT_DOUBLE_EQ(A.C(i, 1), 2.0);
                EXPECT_DOUBLE_EQ(rhs[i - 1], b[i - 1]);
            }
            EXPECT_EQ(A.J(1, 3), 0);
            EXPECT_EQ(A.J(n, 3), 0);
            EXPECT_DOUBLE_EQ(A.C(2, 2), -1.0);
            // The workspace entry holds on return what was used, with the iterations made in place
            // of the limit: 30 iterations would give 4 * (50 + 30) = 320.
            EXPECT_EQ(r.iparm[7], 4 * (n + r.iparm[0]));
            // A tolerance of 1e-10 means about ten digits; nine leaves one to spare.
            EXPECT_GT(r.rparm[10], 9.0);  // digits by the stopping test
            EXPECT_GT(r.rparm[11], 9.0);  // digits by the residual
            // itcom1 is shared state that holds the values of the latest solve, so it has to be
            // read before another solve runs. Here 1 means that only some of the rows were
            // negated.
            EXPECT_EQ(itpackv::itcom1.isym, negate ? 1 : 0);
        }
    }
}

TEST(JacobiCG, ProgramTolerance) {
    // The model's own tolerance and limit: converged to about its digits.
    const int n = 50;
    std::vector<double> b(n, 1.0);
    const std::vector<double> exact = thomas(b);
    Ellpack A = poisson_1d(n);
    Options s;
    s.zeta = 5e-6;
    s.itmax = 100;
    Solve r = run(A, b, std::vector<double>(n, 0.0), s);
    EXPECT_EQ(r.ier, 0);
    // For b = 1 the solution is x_i = i (51 - i) / 2, largest in the middle: exact[25] is row 26,
    // 26 * 25 / 2 = 325. The tolerance is ten times zeta relative to that, about 0.016.
    for (int i = 0; i < n; ++i) EXPECT_NEAR(r.u[i], exact[i], 5e-5 * exact[n / 2]);
    // After a converged solve the tolerance is still in rparm(1), bit for bit. After a failed one
    // the last test value stands there instead.
    EXPECT_EQ(r.rparm[0], 5e-6);
}

// Systems small enough to work out by hand, so that the iteration count can be checked exactly and
// the solution almost to the last bit.
TEST(JacobiCG, SmallCases) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::pair<int, double>>> rows;
        int nslot;
        std::vector<double> rhs;
        std::vector<double> u0;
        std::vector<double> solution;
        int iterations;
    };
    const std::vector<Case> cases = {
        // A diagonal system is solved exactly by the first step.
        {"diagonal",
         {{{1, 2.0}}, {{2, 4.0}}, {{3, 0.5}}},
         1,
         {2.0, 2.0, 2.0},
         {0, 0, 0},
         {1.0, 0.5, 4.0},
         1},
        // Nothing to do: stops at iteration 0 with u = 0.
        {"zero",
         {{{1, 2.0}, {2, -1.0}}, {{2, 2.0}, {1, -1.0}}},
         2,
         {0.0, 0.0},
         {0, 0},
         {0.0, 0.0},
         0},
        // The right-hand side is an eigenvector of the Jacobi matrix.
        {"eigenvector",
         {{{1, 2.0}, {2, -1.0}}, {{2, 2.0}, {1, -1.0}}},
         2,
         {1.0, 1.0},
         {0, 0},
         {1.0, 1.0},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ellpack A(c.rows, c.nslot);
        std::vector<double> rhs = c.rhs;
        Solve r = run(A, rhs, c.u0, Options{});
        EXPECT_EQ(r.ier, 0);
        // For the eigenvector case the Jacobi matrix is [[0, 0.5], [0.5, 0]] and maps (1, 1) to
        // half of itself, so the first search direction already points at the solution and one
        // step is enough.
        EXPECT_EQ(r.iparm[0], c.iterations);
        for (std::size_t i = 0; i < c.solution.size(); ++i)
            EXPECT_NEAR(r.u[i], c.solution[i], 1e-15);
    }
    // The zero system: both digit counts are the machine's.
    Ellpack A({{{1, 2.0}}}, 1);
    std::vector<double> rhs = {0.0};
    Solve r = run(A, rhs, {0.0}, Options{});
    // 52 log10(2) is about 15.65, the number of decimal digits in a relative precision of 2^-52.
    // It is the digit count reported when nothing is left of the error measure, as in the report
    // test below.
    EXPECT_NEAR(r.rparm[10], 52.0 * std::log10(2.0), 1e-12);
    EXPECT_NEAR(r.rparm[11], 52.0 * std::log10(2.0), 1e-12);
}

TEST(JacobiCG, NonConvergenceKeepsLastTestedIterate) {
    // With a limit of 1 the solver makes the steps k = 0 and 1 and returns
    // u1 = gamma d0 = n/2 everywhere for b = 1 (gamma = n in the scaled system).
    const int n = 50;
    Ellpack A = poisson_1d(n);
    std::vector<double> b(n, 1.0);
    Options s;
    s.itmax = 1;
    Solve r = run(A, b, std::vector<double>(n, 0.0), s);
    EXPECT_EQ(r.ier, itpackv::ier_no_convergence);
    // On return iparm(1) holds the iterations made, which here equals the limit that was given.
    EXPECT_EQ(r.iparm[0], 1);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(r.u[i], 25.0, 1e-12);
    // The last stopping-test value comes back in rparm(1), and set_limits
    // restores the tolerance so the next solve is as strict as the first.
    EXPECT_GT(r.rparm[0], 1e-3);
    itpackv::set_limits(r.iparm, r.rparm, 200, 1e-10);
    std::vector<double> wksp(itpackv::workspace_size(n, 200));
    int ier = -1;
    // Continues from the first solve's result and on the matrix and right-hand side it handed
    // back; level, unit and ordering options carry over in iparm. With nb = -2 and iremove = 0 an
    // empty integer workspace is enough. The real workspace is 4 * (50 + 200) = 1000 values.
    itpackv::jcg(n, A.ldim, A.nslot, A.jcoef, A.coef, b, r.u, {}, wksp, r.iparm, r.rparm, ier);
    EXPECT_EQ(ier, 0);
    const std::vector<double> exact = thomas(std::vector<double>(n, 1.0));
    for (int i = 0; i < n; ++i) EXPECT_NEAR(r.u[i], exact[i], 1e-8 * exact[n / 2]);
}

// Every ordered comparison with NaN is false, so a loop that continues only while the test value
// is above the tolerance would stop at once and look converged. The solver has to run to its limit
// and report failure instead.
TEST(JacobiCG, NotANumberIsNeverConvergence) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        int row;      // row of the NaN
        bool in_rhs;  // else in the initial guess
    };
    for (const Case c : {Case{"rhs", 7, true}, Case{"guess", 20, false}}) {
        SCOPED_TRACE(c.name);
        const int n = 50;
        Ellpack A = poisson_1d(n);
        std::vector<double> b(n, 1.0);
        // b and u0 are variables of the same type, so the conditional below selects the vector
        // itself, not a copy, and the NaN is stored in the one that is passed on.
        std::vector<double> u0(n, 0.0);
        (c.in_rhs ? b : u0)[c.row - 1] = nan;
        Options s;
        s.itmax = 30;
        Solve r = run(A, b, u0, s);
        EXPECT_EQ(r.ier, itpackv::ier_no_convergence);
        // All 30 permitted iterations were counted, so the NaN did not end the loop early either.
        EXPECT_EQ(r.iparm[0], 30);
    }
}

TEST(JacobiCG, RowsComeBackWithDiagonalFirstAndNegatedRowsNegated) {
    // Row 2 has a negative diagonal, row 3 its diagonal in slot 3 and an
    // empty slot marked -5. Solution (1, 2, 3).
    Ellpack A({{{1, 4.0}, {2, -1.0}, {-1, 0.0}},
               {{2, -4.0}, {1, 1.0}, {3, 1.0}},
               {{2, -1.0}, {-5, 0.0}, {3, 4.0}}},
              3);
    // With (1, 2, 3): row 1 gives 4 - 2 = 2, row 2 gives 1 - 8 + 3 = -4 and row 3 gives -2 + 12 =
    // 10.
    std::vector<double> rhs = {2.0, -4.0, 10.0};
    Solve r = run(A, rhs, {0.0, 0.0, 0.0}, Options{});
    EXPECT_EQ(r.ier, 0);
    EXPECT_NEAR(r.u[0], 1.0, 1e-9);
    EXPECT_NEAR(r.u[1], 2.0, 1e-9);
    EXPECT_NEAR(r.u[2], 3.0, 1e-9);
    // Row 2 negated with its right-hand side (the solver then estimated the
    // eigenvalue with rational QR: not all rows were negated).
    EXPECT_DOUBLE_EQ(A.C(2, 1), 4.0);
    EXPECT_DOUBLE_EQ(A.C(2, 2), -1.0);
    EXPECT_DOUBLE_EQ(rhs[1], 4.0);
    EXPECT_EQ(itpackv::itcom1.isym, 1);
    // Row 3: diagonal exchanged into slot 1, former slot 1 now in slot 3,
    // empty slot indexed 0.
    EXPECT_EQ(A.J(3, 1), 3);
    EXPECT_DOUBLE_EQ(A.C(3, 1), 4.0);
    EXPECT_EQ(A.J(3, 3), 2);
    EXPECT_DOUBLE_EQ(A.C(3, 3), -1.0);
    EXPECT_EQ(A.J(3, 2), 0);
    // The marker -1 of row 1 has also been replaced by 0, so a caller cannot rely on its own
    // negative markers surviving a solve.
    EXPECT_EQ(A.J(1, 3), 0);
}

// The smallest tolerance the solver works with is 512 * 2^-52, about 1.14e-13. A smaller request
// is raised for the iteration, with a warning, but the caller's entry is left alone.
TEST(JacobiCG, TinyToleranceIsRaisedButKept) {
    Ellpack A({{{1, 2.0}}}, 1);
    std::vector<double> rhs = {4.0};
    Options s;
    s.zeta = 1e-14;
    s.level = 1;
    // With idgts = 0 the report leaves out the digit counts and the residual vector that the next
    // test sees at the same level with idgts = 3.
    s.idgts = 0;
    Solve r;
    const std::string text = report_of([&] { r = run(A, rhs, {0.0}, s); });
    EXPECT_EQ(r.ier, 0);
    EXPECT_EQ(r.rparm[0], 1e-14);
    // The tolerance in force is in the shared block, the requested one in rparm(1). 1e-28 is about
    // four units in the last place of 1.14e-13.
    EXPECT_NEAR(itpackv::itcom3.zeta, 512.0 * std::ldexp(1.0, -52), 1e-28);
    EXPECT_EQ(
        text,
        lines({"", "", "", " i t p a c k      j c g      ", "", " *** w a r n i n g ************",
               "", "     in itpackv routine jcg", "     rparm(1) = 0.100E-13 (zeta)",
               "     a value this small may hinder convergence ",
               "     since machine precision srelpr = 0.222E-15", "     zeta reset to  0.114E-12",
               "", " jcg  has converged in     1 iterations", "", " execution successful"}));
}

// Report of 2 u = 4 solved from u = 0, at each level.
TEST(JacobiCG, ReportLinesByLevel) {
    const std::vector<std::string> header = {"", "", "", " i t p a c k      j c g      "};
    const std::vector<std::string> system = {"",
                                             "",
                                             "",
                                             "     the linear system is as follows",
                                             "",
                                             "  jcoef array",
                                             "         1",
                                             "",
                                             "  coef array",
                                             "      2.00000    ",
                                             "",
                                             "  rhs array",
                                             "      4.00000    "};
    // Builds the parameter table for the one system and the options used in this test; only itmax,
    // the workspace and the digit counts vary. The level is fixed at 5 and at_level changes it
    // afterwards.
    auto parameters = [](const char* title, int itmax, int nwksp, double digits) {
        // digits only chooses between two fixed texts, zero or 15.653560; its own value is never
        // formatted.
        const std::string dg = digits == 0.0 ? " 0.00000000E+00" : " 0.15653560E+02";
        const std::string it = std::to_string(itmax);
        const std::string nw = std::to_string(nwksp);
        return std::vector<std::string>{
            "",
            "",
            "",
            std::string("     ") + title,
            "",
            "          iparm(1)  =" + std::string(15 - it.size(), ' ') + it + "    (itmax)",
            "          iparm(2)  =              5    (level)",
            "          iparm(3)  =              0    (ireset)",
            "          iparm(4)  =             33    (nout)",
            "          iparm(5)  =              0    (isym)",
            "          iparm(6)  =              1    (iadapt)",
            "          iparm(7)  =              1    (icase)",
            "          iparm(8)  =" + std::string(15 - nw.size(), ' ') + nw + "    (nwksp)",
            "          iparm(9)  =             -2    (nb)",
            "          iparm(10) =              0    (iremove)",
            "          iparm(11) =              0    (itime)",
            "          iparm(12) =              3    (idgts)",
            "          rparm(1)  = 0.50000000E-05    (zeta)",
            "          rparm(2)  = 0.00000000E+00    (cme)",
            "          rparm(3)  =-0.10000000E+01    (sme)",
            "          rparm(4)  = 0.75000000E+00    (ff)",
            "          rparm(5)  = 0.10000000E+01    (omega)",
            "          rparm(6)  = 0.00000000E+00    (specr)",
            "          rparm(7)  = 0.25000000E+00    (betab)",
            "          rparm(8)  = 0.28421709E-13    (tol)",
            "          rparm(9)  = 0.00000000E+00    (time1)",
            "          rparm(10) = 0.00000000E+00    (time2)",
            "          rparm(11) =" + dg + "    (digit1)",
            "          rparm(12) =" + dg + "    (digit2)"};
    };
    const std::vector<std::string> acceleration = {
        "", "", "", " in the following, rho and gamma are acceleration parameters",
        " cme is the estimate of the largest eigenvalue of the jacobi matrix"};
    const std::vector<std::string> heading = {
        "",
        "",
        "",
        "",
        "     intermediate output after each iteration",
        "",
        " number of   convergence     cme           rho        gamma",
        " iterations     test ",
        "",
        ""};
    const std::string line0 = "       0     0.28284E+01  0.00000E+00  0.10000E+01  0.10000E+01";
    // One equation has no coupling, so its Jacobi matrix is zero: the estimate cme stays 0 and the
    // first step leaves nothing for the test to measure.
    const std::string line1 = "       1     0.00000E+00  0.00000E+00  0.10000E+01  0.10000E+01";
    // The spaces before the iteration number are fixed, so k has to be a single digit.
    auto estimate = [](int k, const char* value) {
        return std::vector<std::string>{
            "",
            "   estimate of solution at iteration     " + std::to_string(k),
            std::string(" ") + value,
            "",
            "",
            ""};
    };
    // This part is written from level 1 on. 15.7 is the 15.65 digits of the parameter table
    // rounded to one decimal.
    const std::vector<std::string> tail = {
        "",
        " jcg  has converged in     1 iterations",
        "",
        "          approx. no. of digits in stopping test = 15.7  (digit1)",
        "          approx. no. of digits in ratio test    = 15.7  (digit2)",
        "",
        "",
        "     residual vector",
        "                        1",
        "          -----------------------------------------------------------------",
        "",
        "        0+      0.00000E+00"};
    const std::vector<std::string> success = {"", " execution successful"};

    // Strings the blocks together in the order given and ends each line with a newline. A single
    // line is passed in braces as a block of its own.
    auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return lines(all);
    };
    // Works on its own copy and looks for the whole level line. If the wording in parameters()
    // changes, this text must change with it, or the level silently stays at 5.
    auto at_level = [](std::vector<std::string> v, int level) {
        for (auto& l : v)
            if (l == "          iparm(2)  =              5    (level)")
                l = "          iparm(2)  =              " + std::to_string(level) + "    (level)";
        return v;
    };
    // The two tables differ because the solver overwrites its input: itmax goes from the limit 10
    // to the 1 iteration made, and nwksp from 0 to the 4 * (1 + 1) = 8 values used.
    const auto initial = parameters("initial iterative parameters", 10, 0, 0.0);
    const auto final_ = parameters("final iterative parameters", 1, 8, 15.65);
    struct Case {
        int level;
        std::string expected;
    };
    // Each higher level listed adds to the one below: 1 the summary, 2 a line for each iteration,
    // 3 the parameter tables, 5 the system and the iterates. Levels -1 and 0 write nothing when
    // the solve succeeds.
    const std::vector<Case> cases = {
        {-1, ""},
        {0, ""},
        {1, join({header, tail, success})},
        {2, join({header, heading, {line0}, {line1}, tail, success})},
        {3, join({header,
                  at_level(initial, 3),
                  acceleration,
                  heading,
                  {line0},
                  {line1},
                  tail,
                  at_level(final_, 3),
                  success})},
        {5, join({header,
                  system,
                  initial,
                  acceleration,
                  heading,
                  {line0},
                  estimate(0, "    0.000000    "),
                  {line1},
                  estimate(1, "    2.000000    "),
                  tail,
                  final_,
                  success})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Ellpack A({{{1, 2.0}}}, 1);
        std::vector<double> rhs = {4.0};
        Options s;
        s.itmax = 10;
        s.zeta = 5e-6;
        s.level = c.level;
        Solve r;
        // The solve runs while this argument is evaluated and fills r on the way, so the checks on
        // r have to follow this line.
        EXPECT_EQ(report_of([&] { r = run(A, rhs, {0.0}, s); }), c.expected);
        EXPECT_EQ(r.ier, 0);
        EXPECT_NEAR(r.u[0], 2.0, 1e-15);
    }
}

TEST(JacobiCG, FailureTextsAndCodes) {
    const std::vector<std::string> fatal = {"", " *** f a t a l     e r r o r ************", ""};
    // Text of an error found while scaling. The banner appears twice, first from scal with the row
    // concerned, then from jcg with the code that it passes on to the caller.
    auto scal_text = [&](const std::string& what, int ier) {
        std::vector<std::string> v = {"",
                                      "",
                                      " *** f a t a l     e r r o r ************",
                                      "",
                                      "     in itpackv routine scal    ",
                                      what};
        v.insert(v.end(), fatal.begin(), fatal.end());
        v.insert(v.end(),
                 {"     called from itpackv routine jcg ", "     error detected in routine  scal  ",
                  "     which scales the system   ", "     ier =   " + std::to_string(ier)});
        return lines(v);
    };
    struct Case {
        const char* name;
        std::vector<std::vector<std::pair<int, double>>> rows;
        int n;  // as passed; -1: the number of rows
        std::optional<std::size_t> nw;
        int ier;
        std::string text;
    };
    // Codes 401 to 403 come from scal, 11 and 12 from jcg's own checks, which print a single
    // banner. In the workspace case 47 values are given where 4 * (2 + 10) = 48 are needed.
    const std::vector<Case> cases = {
        {"zero diagonal",
         {{{1, 2.0}, {2, -1.0}}, {{2, 0.0}, {1, -1.0}}},
         -1,
         {},
         401,
         scal_text("     diagonal entry in row          2 is zero", 401)},
        {"no diagonal",
         {{{1, 2.0}, {2, -1.0}}, {{1, -1.0}, {-1, 0.0}}},
         -1,
         {},
         402,
         scal_text("     no diagonal entry in row         2", 402)},
        {"column beyond the rows",
         {{{1, 2.0}, {3, -1.0}}, {{2, 2.0}, {1, -1.0}}},
         -1,
         {},
         403,
         scal_text("     column index out of range in row         1", 403)},
        {"no rows",
         {{{1, 2.0}}},
         0,
         {},
         11,
         lines({"", " *** f a t a l     e r r o r ************", "",
                "     called from itpackv routine jcg ",
                "     invalid matrix dimension, n =       0"})},
        {"workspace one short",
         {{{1, 2.0}, {2, -1.0}}, {{2, 2.0}, {1, -1.0}}},
         -1,
         4 * (2 + 10) - 1,
         12,
         lines({"", " *** f a t a l     e r r o r ************", "",
                "     called from itpackv routine jcg ", "     not enough workspace at         47",
                "     set iparm(8) =        48 (nw)"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ellpack A(c.rows, 2);
        // Overwritten after construction, so the arrays keep the size of their one row while the
        // solver, and the workspaces that run() allocates, see n = 0.
        if (c.n >= 0) A.n = c.n;
        std::vector<double> rhs(c.rows.size(), 1.0);
        std::vector<double> u0(c.rows.size(), 0.5);
        Options s;
        s.itmax = 10;
        // Level 0 is the lowest that still prints fatal errors, though it prints nothing for a
        // successful solve.
        s.level = 0;
        s.nw = c.nw;
        Solve r;
        EXPECT_EQ(report_of([&] { r = run(A, rhs, u0, s); }), c.text);
        EXPECT_EQ(r.ier, c.ier);
        if (c.ier == 12) {
            // No iteration: the initial guess comes back, nothing solved.
            EXPECT_EQ(r.iparm[0], 0);
            // No iteration was made, so the usage formula 4 * (n + iterations) leaves 4 * 2 = 8.
            EXPECT_EQ(r.iparm[7], 4 * 2);
            EXPECT_NEAR(r.u[0], 0.5, 1e-15);
        } else {
            // These errors return before iparm(1) is turned into an iteration count, so the limit
            // 10 is still there.
            EXPECT_EQ(r.iparm[0], 10);
        }
    }
    // Silent below level 0.
    Ellpack A({{{1, 0.0}}}, 1);
    std::vector<double> rhs = {1.0};
    Options s;
    s.level = -1;
    Solve r;
    EXPECT_EQ(report_of([&] { r = run(A, rhs, {0.0}, s); }), "");
    // The level affects the text only; the code is returned all the same, so a silent caller has
    // to check ier.
    EXPECT_EQ(r.ier, 401);
}

// A limit of 0 counts as success: the guess 3 comes back bit for bit although the solution is 2,
// and the report has no convergence lines.
TEST(JacobiCG, NoIterationsAsked) {
    Ellpack A({{{1, 2.0}}}, 1);
    std::vector<double> rhs = {4.0};
    Options s;
    s.itmax = 0;
    s.level = 1;
    Solve r;
    const std::string text = report_of([&] { r = run(A, rhs, {3.0}, s); });
    EXPECT_EQ(r.ier, 0);
    EXPECT_EQ(r.u[0], 3.0);
    EXPECT_EQ(text,
              lines({"", "", "", " i t p a c k      j c g      ", "", " execution successful"}));
}

TEST(JacobiCG, OrderingAndEliminationOptions) {
    const int n = 50;
    const std::vector<double> exact = thomas(std::vector<double>(n, 1.0));
    struct Case {
        const char* name;
        int nb;
        int iremove;
        int nb_out;
    };
    // The rows form a chain, so the two colours alternate and each gets 25 of the 50; nb returns
    // that number whether -1 or 0 was passed. Elimination alone leaves nb at -2.
    for (const Case c : {Case{"red-black computed", -1, 0, 25}, Case{"black order given", 0, 0, 25},
                         Case{"row elimination", -2, 1, -2}}) {
        SCOPED_TRACE(c.name);
        Ellpack A = poisson_1d(n);
        std::vector<double> b(n, 1.0);
        Options s;
        s.nb = c.nb;
        s.iremove = c.iremove;
        Solve r = run(A, b, std::vector<double>(n, 0.0), s);
        EXPECT_EQ(r.ier, 0);
        EXPECT_EQ(r.iparm[8], c.nb_out);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(r.u[i], exact[i], 1e-8 * exact[n / 2]);
        // Whatever reordering took place inside has been undone: row i has its own diagonal in
        // slot 1 again, and row 2 its neighbour 1 in slot 2.
        for (int i = 1; i <= n; ++i) EXPECT_EQ(A.J(i, 1), i);
        EXPECT_EQ(A.J(2, 2), 1);
    }
    // A row with no coupling worth keeping is eliminated into its neighbours'
    // right-hand sides: x2 = 3 feeds rows 1 and 3.
    {
        Ellpack A(
            {{{1, 2.0}, {2, -1.0}}, {{2, 1.0}, {1, 1e-20}, {3, 1e-20}}, {{3, 2.0}, {2, -1.0}}}, 3);
        // Row 2 gives x2 = 3 because its couplings of 1e-20 are negligible. Then 2 x1 - 3 = 1
        // gives x1 = 2, and 2 x3 - 3 = 5 gives x3 = 4.
        std::vector<double> b = {1.0, 3.0, 5.0};
        Options s;
        s.iremove = 1;
        Solve r = run(A, b, {0.0, 0.0, 0.0}, s);
        EXPECT_EQ(r.ier, 0);
        EXPECT_NEAR(r.u[0], 2.0, 1e-12);
        EXPECT_NEAR(r.u[1], 3.0, 1e-12);
        EXPECT_NEAR(r.u[2], 4.0, 1e-12);
    }
    // Three mutually coupled rows cannot be coloured red and black.
    Ellpack A({{{1, 3.0}, {2, -1.0}, {3, -1.0}},
               {{2, 3.0}, {1, -1.0}, {3, -1.0}},
               {{3, 3.0}, {1, -1.0}, {2, -1.0}}},
              3);
    std::vector<double> b = {1.0, 1.0, 1.0};
    Options s;
    s.nb = -1;
    EXPECT_EQ(run(A, b, {0.0, 0.0, 0.0}, s).ier, itpackv::ier_red_black);
    Options big;
    // A black order of 4 cannot fit in three rows, so it is refused with a code of its own. The
    // same A and b are used again after the failed run above.
    big.nb = 4;
    EXPECT_EQ(run(A, b, {0.0, 0.0, 0.0}, big).ier, itpackv::ier_black_order);
}

// T_2 = [[0.5, beta], [beta, 0.5]] in the solver's tridiagonal layout.
std::vector<double> t2(double beta) {
    // Two rows stored by columns: the diagonal in the first column, the negated square of the
    // off-diagonal in the second row of the second column. The remaining cells stay zero.
    std::vector<double> t(8, 0.0);
    t[0] = 0.5;
    t[1] = 0.5;
    // The determinant (0.5 - x)^2 - beta^2 contains only the square, so the sign of beta is lost
    // and the eigenvalues are 0.5 - |beta| and 0.5 + |beta|.
    t[3] = -beta * beta;
    return t;
}

TEST(EigenvalueEstimate, ZeroFinderOnTwoByTwo) {
    // The level is shared state left over from whichever solve ran last, so it is set here to keep
    // the routine silent when called directly.
    itpackv::itcom1.level = -1;
    for (double beta : {0.01, 0.2, -0.3, 0.49}) {
        SCOPED_TRACE(beta);
        std::vector<double> t = t2(beta);
        double a = 0.5;
        double b = 1.0;
        int maxeval = 50;
        int ier = -1;
        // On [0.5, 1] the determinant goes from -beta^2 to 0.25 - beta^2, a change of sign as long
        // as |beta| < 0.5; 0.49 comes close to that. The zero is returned in b, and maxeval goes
        // in as the limit and comes out as the number of function values used.
        itpackv::zbrent(2, {t.data(), 2}, 0.0, 5, a, b, maxeval, ier);
        EXPECT_EQ(ier, 0);
        EXPECT_NEAR(b, 0.5 + std::fabs(beta), 1e-5 * b);
        EXPECT_LT(maxeval, 50);
    }
    // A zero at the start is returned at once.
    std::vector<double> t = t2(0.25);
    // With beta = 0.25 the larger eigenvalue is 0.5 + 0.25 = 0.75, exactly the left end, and two
    // function values are enough.
    double a = 0.75;
    double b = 1.0;
    int maxeval = 50;
    int ier = -1;
    itpackv::zbrent(2, {t.data(), 2}, 0.0, 5, a, b, maxeval, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(maxeval, 2);
    EXPECT_EQ(b, 0.75);
    // No change of sign on [0.875, 1]: 502, ends unchanged.
    a = 0.875;
    b = 1.0;
    // maxeval is not reset and still holds 2 from the call before; the missing sign change is
    // reported even so. The determinant is 0.375^2 - 0.0625 = 0.078 at the left end and 0.1875 at
    // the right.
    itpackv::zbrent(2, {t.data(), 2}, 0.0, 5, a, b, maxeval, ier);
    EXPECT_EQ(ier, 502);
    EXPECT_EQ(a, 0.875);
    EXPECT_EQ(b, 1.0);
    // Too few function values: 501.
    t = t2(0.3);
    a = 0.5;
    b = 1.0;
    // Three values do not bring the zero at 0.8 close enough for the finer accuracy asked for
    // here.
    maxeval = 3;
    itpackv::zbrent(2, {t.data(), 2}, 0.0, 12, a, b, maxeval, ier);
    EXPECT_EQ(ier, 501);
}

TEST(EigenvalueEstimate, RationalQrSmallestEigenvalues) {
    itpackv::IntParams ip;
    itpackv::RealParams rp;
    itpackv::dfault(ip, rp);
    itpackv::itcom1.level = -1;
    const int m = 10;
    struct Case {
        const char* name;
        double shift;  // added to the diagonal 2
        int isw;
    };
    for (const Case c : {Case{"definite", 0.0, 1}, Case{"definite, not declared", 0.0, 0},
                         Case{"indefinite", -1.5, 0}}) {
        SCOPED_TRACE(c.name);
        // Built anew for each case because the routine overwrites the diagonal with the
        // eigenvalues it finds, smallest first. offsq holds the squares of the off-diagonals, so
        // their sign does not matter.
        std::vector<double> diag(m, 2.0 + c.shift);
        std::vector<double> offsq(m, 1.0);
        int ier = -1;
        itpackv::eqrt1s(diag, offsq, m, 3, c.isw, ier);
        EXPECT_EQ(ier, 0);
        // The eigenvalues are shift + 2 - 2 cos(j pi / 11). For j = 1 that is about 0.081 without
        // a shift and about -1.419 with -1.5, which makes the third matrix indefinite.
        for (int j = 1; j <= 3; ++j)
            EXPECT_NEAR(diag[j - 1], c.shift + 2.0 - 2.0 * std::cos(j * std::numbers::pi / (m + 1)),
                        1e-13);
    }
    // Declared definite but it is not.
    std::vector<double> diag(m, 0.5);
    std::vector<double> offsq(m, 1.0);
    int ier = -1;
    // A diagonal of 0.5 is the same matrix as the shifted one above, with a smallest eigenvalue of
    // about -1.419. Declaring it definite (fourth argument from the matrix on, 1) must give an
    // error, not a wrong eigenvalue.
    itpackv::eqrt1s(diag, offsq, m, 1, 1, ier);
    EXPECT_EQ(ier, 602);
}

// A triangulated nx x ny grid in the continuity equation's layout: diagonal
// first, then the neighbours, the rest of the row empty (index 0, value 0),
// one slot more than the widest row. The values are not round numbers, so
// the solve's scaling and unscaling change the matrix a little each time.
Ellpack grid_system(int nx, int ny) {
    std::vector<std::vector<std::pair<int, double>>> rows(static_cast<std::size_t>(nx * ny));
    // The four side neighbours and one diagonal pair, (1, 1) and (-1, -1), make the triangles. An
    // inner point has six neighbours, so its row has seven entries.
    const int dx[6] = {1, -1, 0, 0, 1, -1};
    const int dy[6] = {0, 0, 1, -1, 1, -1};
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
            const int i = y * nx + x + 1;
            auto& row = rows[static_cast<std::size_t>(i - 1)];
            // At least 5.93, while the six neighbours add up to at most 5.7 in size. The diagonal
            // dominates each row, so the matrix is positive definite.
            row.push_back({i, 6.3 + 0.37 * std::sin(0.7 * i)});
            for (int k = 0; k < 6; ++k) {
                const int X = x + dx[k], Y = y + dy[k];
                // Points outside the grid are skipped, not stored as zeros, so edge rows are
                // shorter: the corner (0, 0) keeps three neighbours.
                if (X < 0 || X >= nx || Y < 0 || Y >= ny) continue;
                const int j = Y * nx + X + 1;
                // Depends on i + j only, so rows i and j get the same value for each other and the
                // matrix is symmetric.
                row.push_back({j, -(0.9 + 0.05 * std::cos(0.3 * (i + j)))});
            }
        }
    return Ellpack(rows, 8);
}

// Stricter than ==: 0.0 and -0.0 count as different, and a NaN equals a NaN with the same bits.
// The sizes are compared first so that memcmp never reads past the shorter vector.
bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// A kept scaled matrix gives, solve after solve, the very bits of the plain
// solves on the caller's matrix (which each solve hands back changed by
// rounding): solutions, right-hand sides, returned parameters and the
// report, while the kept matrix settles; read from its slots, and from its
// rows without the empty slots (the edge rows of the grid have fewer
// neighbours than the widest row).
TEST(JacobiCG, KeptScaledMatrixRepeatsThePlainSolves) {
    for (const bool by_rows : {false, true})
    for (const int level : {0, 1, 2, 4}) {
        SCOPED_TRACE(testing::Message() << "rows " << by_rows << ", level " << level);
        Ellpack plain = grid_system(12, 9);
        // The untouched original: the kept matrix is made from it, and at the end it shows how far
        // the plain solves have changed theirs.
        Ellpack given = plain;
        const int n = plain.n;
        const std::size_t cells = plain.coef.size();
        std::vector<std::int32_t> kept_j(cells);
        std::vector<double> kept_c(cells), root(n), scratch(n);
        std::vector<std::int32_t> pending(2 * static_cast<std::size_t>(n));
        // Empty vectors withhold the storage for the row form, and the kept matrix then reads from
        // its slots. One column and value for each cell is the upper limit, as if no slot were
        // empty.
        std::vector<std::int32_t> row_start(by_rows ? n + 1 : 0), columns(by_rows ? cells : 0);
        std::vector<double> values(by_rows ? cells : 0);
        itpackv::ScaledMatrix kept{kept_j, kept_c, root, scratch, pending, row_start, columns, values};
        ASSERT_TRUE(itpackv::keep_scaled_matrix(kept, n, given.ldim, given.nslot, given.jcoef, given.coef));
        // The widest row has seven entries, so the eighth slot, empty in every row, is left out of
        // the width.
        EXPECT_EQ(kept.width, 7);
        EXPECT_EQ(kept.packed, by_rows);

        // a follows the plain solves and b the kept ones. Both live through all steps, so each
        // solution is the next initial guess and a difference in one bit would be carried forward.
        Solve a, b;
        for (Solve* s : {&a, &b}) {
            itpackv::dfault(s->iparm, s->rparm);
            s->iparm[1] = level;
            s->iparm[3] = 33;
            s->u.assign(static_cast<std::size_t>(n), 0.0);
        }
        std::vector<double> wa(itpackv::workspace_size(n, 100)), wb(wa.size());
        std::vector<std::int32_t> iwksp(3 * static_cast<std::size_t>(n));
        for (int step = 1; step <= 60; ++step) {
            std::vector<double> rhs(static_cast<std::size_t>(n));
            // Changes a little from step to step: the previous solution is a fair start, yet there
            // is still work to do.
            for (int i = 0; i < n; ++i) rhs[i] = std::sin(0.01 * step * (i + 1)) + 0.001 * step;
            std::vector<double> rhs_a = rhs, rhs_b = rhs;
            const std::string report_a = report_of([&] {
                // Needed before every solve, since the one before has replaced the limit in
                // iparm(1) with its iteration count.
                itpackv::set_limits(a.iparm, a.rparm, 100, 1e-10);
                itpackv::jcg(n, plain.ldim, plain.nslot, plain.jcoef, plain.coef, rhs_a, a.u, iwksp, wa, a.iparm,
                             a.rparm, a.ier);
            });
            const std::string report_b = report_of([&] {
                itpackv::set_limits(b.iparm, b.rparm, 100, 1e-10);
                // Takes neither matrix nor integer workspace; both the scaled values and the
                // dimensions come from kept.
                itpackv::jcg_kept(kept, rhs_b, b.u, wb, b.iparm, b.rparm, b.ier);
            });
            // ASSERT ends the test at the first step that differs; later steps start from it and
            // would only repeat the failure.
            ASSERT_TRUE(same_bits(a.u, b.u)) << "step " << step;
            ASSERT_TRUE(same_bits(rhs_a, rhs_b)) << "step " << step;
            ASSERT_EQ(a.ier, b.ier);
            ASSERT_EQ(a.iparm, b.iparm);
            // The ratio-test digits are formed where the report shows them.
            for (int k = 0; k < 12; ++k) {
                if (level >= 1 || k != 11) {
                    ASSERT_EQ(a.rparm[k], b.rparm[k]) << "rparm " << k + 1;
                }
            }
            ASSERT_EQ(report_a, report_b) << "step " << step;
        }
        // The plain solves did change their matrix; the kept one followed
        // until it settled.
        EXPECT_FALSE(same_bits(plain.coef, given.coef));
        EXPECT_TRUE(kept.settled);
        EXPECT_EQ(plain.jcoef, given.jcoef);
        // Makes sure the last step still iterated, since solves that stop at once would agree
        // without proving much.
        EXPECT_GT(a.iparm[0], 2);
    }
}

TEST(JacobiCG, KeptScaledMatrixRefusesWhatTheScalingWouldChange) {
    // True only if the call returns false and kept is also left not ready. The three empty
    // arguments withhold the row form, so just the checks on the matrix are at work.
    const auto refused = [](Ellpack A) {
        std::vector<std::int32_t> j(A.jcoef.size());
        std::vector<double> c(A.coef.size()), root(A.n), scratch(A.n);
        std::vector<std::int32_t> pending(2 * static_cast<std::size_t>(A.n));
        itpackv::ScaledMatrix kept{j, c, root, scratch, pending, {}, {}, {}};
        return !itpackv::keep_scaled_matrix(kept, A.n, A.ldim, A.nslot, A.jcoef, A.coef) && !kept.ready;
    };
    EXPECT_TRUE(refused(Ellpack({{{1, -2.0}, {2, 1.0}}, {{2, 2.0}, {1, 1.0}}}, 2)));  // negative diagonal
    EXPECT_TRUE(refused(Ellpack({{{2, 1.0}, {1, 2.0}}, {{2, 2.0}, {1, 1.0}}}, 2)));   // diagonal in slot 2
    EXPECT_TRUE(refused(Ellpack({{{1, 2.0}, {3, 1.0}}, {{2, 2.0}, {1, 1.0}}}, 2)));   // column beyond n
    // The same small system without a defect is accepted, which shows that the refusals above come
    // from the defects and not from the set-up.
    EXPECT_FALSE(refused(Ellpack({{{1, 2.0}, {2, 1.0}}, {{2, 2.0}, {1, 1.0}}}, 2)));
}

}  // namespace
