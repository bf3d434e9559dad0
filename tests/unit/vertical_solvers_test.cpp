// The vertical tridiagonal solvers against a dense elimination, their
// zero-pivot stops with the exact lines they write, and the linear
// interpolation of a profile in sigma.
#include "vertical/interpolation.hpp"
#include "vertical/tridiagonal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "global_3dvs/global_3dvs.hpp"
#include "io/units.hpp"
#include "support/log_capture.hpp"
#include "support/run.hpp"
#include "support/stops.hpp"

namespace {

using Complex = std::complex<double>;

// A tridiagonal system in the solvers' four vectors.
template <class T>
struct System {
    // Row k, counted from 0, reads a[k] x[k-1] + b[k] x[k] + c[k] x[k+1] = r[k]. The entries a[0]
    // and c[n-1] lie outside the matrix.
    std::vector<T> a, b, c, r;
};

// Random values in [-1, 1], the diagonal made to outweigh its row by 1 at
// least.
template <class T>
System<T> dominant_system(int n, unsigned seed) {
    // The seed alone fixes the sequence, so a failing pair of n and seed named in the trace can be
    // run again.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    auto draw = [&] {
        if constexpr (std::is_same_v<T, Complex>) return Complex(u(gen), u(gen));
        else return u(gen);
    };
    System<T> s;
    for (int k = 0; k < n; ++k) {
        // The two entries outside the matrix are set to zero without drawing. a and c must be
        // filled before b, whose size depends on both.
        s.a.push_back(k > 0 ? draw() : T{});
        s.c.push_back(k < n - 1 ? draw() : T{});
        s.r.push_back(draw());
        const T d = draw();
        // The shift takes the sign of the real part of d, so it adds to d and cannot cancel it.
        // With d = -0.3, |a| = 0.5 and |c| = 0.2, b = -0.3 - 1.7 = -2.0, which exceeds 0.7 by 1.3.
        // For complex values the real part alone already gives the margin.
        s.b.push_back(d + (std::abs(s.a[k]) + std::abs(s.c[k]) + 1.0) * (std::real(d) < 0 ? -1.0 : 1.0));
    }
    return s;
}

// The dense matrix of the system solved by Gaussian elimination with
// partial pivoting.
template <class T>
std::vector<T> dense_solve(const System<T>& s) {
    const int n = static_cast<int>(s.b.size());
    // Column n holds the right-hand side, so row swaps and eliminations carry it along. The system
    // itself is only read.
    std::vector<std::vector<T>> m(n, std::vector<T>(n + 1, T{}));
    for (int k = 0; k < n; ++k) {
        if (k > 0) m[k][k - 1] = s.a[k];
        m[k][k] = s.b[k];
        if (k < n - 1) m[k][k + 1] = s.c[k];
        m[k][n] = s.r[k];
    }
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int row = col + 1; row < n; ++row)
            if (std::abs(m[row][col]) > std::abs(m[pivot][col])) pivot = row;
        std::swap(m[col], m[pivot]);
        for (int row = col + 1; row < n; ++row) {
            // The factor is taken before the inner loop overwrites m[row][col], the entry it is
            // formed from. The loop runs to j = n to include the right-hand side.
            const T f = m[row][col] / m[col][col];
            for (int j = col; j <= n; ++j) m[row][j] -= f * m[col][j];
        }
    }
    std::vector<T> x(n);
    // Back substitution goes from the last row up, as each row needs the unknowns to its right.
    for (int row = n - 1; row >= 0; --row) {
        T sum = m[row][n];
        for (int j = row + 1; j < n; ++j) sum -= m[row][j] * x[j];
        x[row] = sum / m[row][row];
    }
    return x;
}

// The largest residual of the system at x.
template <class T>
double residual(const System<T>& s, const std::vector<T>& x) {
    const int n = static_cast<int>(x.size());
    double worst = 0.0;
    for (int k = 0; k < n; ++k) {
        // The system passed in must be the one from before the solve, since a solver may have
        // overwritten its own copy. The two entries outside the matrix are not read.
        T row = s.b[k] * x[k] - s.r[k];
        if (k > 0) row += s.a[k] * x[k - 1];
        if (k < n - 1) row += s.c[k] * x[k + 1];
        worst = std::max(worst, std::abs(row));
    }
    return worst;
}

TEST(VerticalSolvers, DominantSystemsMatchADenseElimination) {
    // A system of 2 has no interior row, one of 3 has a single one, and 21 gives a long
    // elimination.
    for (int n : {2, 3, 21}) {
        for (unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE("n = " + std::to_string(n) + ", seed " + std::to_string(seed));
            // Complex: b and r are worked on, so the system is kept apart.
            const System<Complex> cs = dominant_system<Complex>(n, seed);
            System<Complex> work = cs;
            std::vector<Complex> x(n);
            tridiag(work.a, work.b, work.c, work.r, x, n);
            // An absolute bound is enough here: with the diagonal ahead of its row by at least 1,
            // no |x| exceeds the largest |r|, which is at most sqrt(2).
            EXPECT_LT(residual(cs, x), 1e-12);
            const std::vector<Complex> xd = dense_solve(cs);
            for (int k = 0; k < n; ++k) EXPECT_LT(std::abs(x[k] - xd[k]), 1e-12) << "level " << k + 1;

            // Real: the four vectors are left as they were.
            const System<double> rs = dominant_system<double>(n, seed + 10);
            System<double> kept = rs;
            // gam is working space that the caller supplies, with one entry per level.
            std::vector<double> u(n), gam(n);
            tridag(kept.a, kept.b, kept.c, kept.r, u, n, gam);
            EXPECT_LT(residual(rs, u), 1e-12);
            const std::vector<double> ud = dense_solve(rs);
            for (int k = 0; k < n; ++k) EXPECT_NEAR(u[k], ud[k], 1e-12) << "level " << k + 1;
            EXPECT_EQ(kept.a, rs.a);
            EXPECT_EQ(kept.b, rs.b);
            EXPECT_EQ(kept.c, rs.c);
            EXPECT_EQ(kept.r, rs.r);
        }
    }
}

TEST(VerticalSolvers, SystemsSideBySideGiveEachItsOwnSolutionToTheBit) {
    for (int count : {2, 4, 8, 12}) {
        for (int n : {2, 21}) {
            SCOPED_TRACE(std::to_string(count) + " systems, n = " + std::to_string(n));
            std::vector<System<Complex>> kept;
            for (int l = 0; l < count; ++l) {
                // Each system has its own seed, so a solution written to the wrong place or mixed
                // between neighbours would show.
                kept.push_back(dominant_system<Complex>(n, 4 + static_cast<unsigned>(l)));
                // Diagonals led by their imaginary part take the other scaling.
                if (l % 2 == 1)
                    for (Complex& b : kept.back().b) b = Complex{0.1 * b.real(), 10.0 * b.real()};
            }
            // The entries of systems refer to the vectors of s and x, so the solutions land in the
            // caller's x, which must already hold n values for each system.
            auto solve = [&](std::vector<System<Complex>>& s, std::vector<std::vector<Complex>>& x) {
                std::vector<ComplexSystem> systems;
                for (int l = 0; l < count; ++l) systems.push_back({s[l].a, s[l].b, s[l].c, s[l].r, x[l]});
                return tridiag_side_by_side(systems, n);
            };
            std::vector<System<Complex>> work = kept;
            std::vector<std::vector<Complex>> x(count, std::vector<Complex>(n));
            // The comparisons below mean nothing without a solution, so a failure here ends the
            // test.
            ASSERT_TRUE(solve(work, x));
            for (int l = 0; l < count; ++l) {
                // Unlike tridiag, this solver must leave b and r as they were. That is also what
                // lets the same work vectors go to tridiag just below, so these checks have to
                // come before that call.
                EXPECT_EQ(work[l].b, kept[l].b);
                EXPECT_EQ(work[l].r, kept[l].r);
                std::vector<Complex> alone(n);
                tridiag(work[l].a, work[l].b, work[l].c, work[l].r, alone, n);
                // Exact equality, without a tolerance: solving in a group may not change even the
                // rounding of a result.
                EXPECT_EQ(alone, x[l]) << "system " << l + 1;
            }
            // A zero pivot in any of them solves nothing.
            for (int which = 0; which < count; ++which) {
                std::vector<System<Complex>> zeroed = kept;
                // One zero on the last diagonal entry must stop the whole group, whichever system
                // holds it. The solutions of the others must not be written either, which the fill
                // value 7 + 7i reveals.
                zeroed[which].b[n - 1] = Complex{};
                const std::vector<std::vector<Complex>> untouched(count, std::vector<Complex>(n, Complex{7, 7}));
                std::vector<std::vector<Complex>> y = untouched;
                EXPECT_FALSE(solve(zeroed, y));
                EXPECT_EQ(y, untouched);
            }
        }
    }
}

TEST(VerticalSolvers, ScaledDivisionKeepsHugeAndTinyDenominatorsFinite) {
    // |q|^2 would overflow (1e200) or underflow (1e-200) in the plain form.
    struct Case {
        Complex p, q;
    };
    for (const Case& c : {Case{{3e200, 1e200}, {1e200, 2e200}}, Case{{3e-200, 1e-200}, {2e-200, 1e-200}},
                          Case{{1.0, 2.0}, {0.0, 4.0}}, Case{{1.0, 2.0}, {4.0, 0.0}}}) {
        const Complex got = vertical::divide_scaled(c.p, c.q);
        // Dividing both numbers by |q| first brings the denominator to modulus 1, so the reference
        // cannot overflow: for q = (1e200, 2e200) the square would be 5e400, beyond the range of a
        // double. For p = 1 + 2i and q = 4i the quotient is 0.5 - 0.25i.
        const Complex want = (c.p / std::abs(c.q)) / (c.q / std::abs(c.q));
        // The tolerance is relative to the modulus of the quotient, not to each part, since a part
        // much smaller than the other carries the rounding of the larger.
        EXPECT_NEAR(got.real(), want.real(), 1e-15 * std::abs(want));
        EXPECT_NEAR(got.imag(), want.imag(), 1e-15 * std::abs(want));
    }
}

TEST(VerticalSolvers, WithoutCouplingEachLevelIsItsOwnQuotient) {
    const std::vector<double> zero(4, 0.0), b{2.0, -4.0, 0.5, 8.0}, r{1.0, 2.0, 3.0, 4.0};
    std::vector<double> u(4), gam(4);
    tridag(zero, b, zero, r, u, 4, gam);
    // The quotients 1/2, 2/-4, 3/0.5 and 4/8 are exact in binary, so equality can be asked for. A
    // negative diagonal is as valid as a positive one.
    EXPECT_EQ(u, (std::vector<double>{0.5, -0.5, 6.0, 0.5}));
}

class VerticalSolverStops : public testing_support::LogCapture {};

TEST_F(VerticalSolverStops, ZeroPivotsStopWithTheSolversLines) {
    // Unit 1 has to be open before the first stop, because the same lines are expected there and
    // on the screen.
    ASSERT_EQ(io::units::open(1, (dir / "fort.1").string(), io::units::Status::Replace, io::units::Action::Write), 0);
    const std::string fatal = " *********** Fatal error *************\n";
    struct Case {
        const char* name;
        std::vector<Complex> b, c;
        std::string message;
    };
    // b1 = c1 = 0 leaves the bottom row empty after the elimination; a zero
    // at the surface is met first of all.
    const Case cases[] = {
        {"bottom", {{0, 0}, {2, 1}, {3, 0}}, {{0, 0}, {1, 0}, {0, 0}}, " B1 term in the VS matrix is zero\n"},
        {"surface", {{0, 0}, {2, 1}, {0, 0}}, {{1, 0}, {1, 0}, {0, 0}}, " Diagonal term in the VS matrix is zero\n"},
    };
    // Screen and file both keep the output of earlier cases, so the expected text grows with each
    // case.
    std::string screen_so_far, file_so_far;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The vectors are made anew for each case, since tridiag works on b and r.
        std::vector<Complex> a{{0, 0}, {1, 0}, {1, 1}}, b = c.b, r{{1, 0}, {1, 0}, {1, 0}}, x(3);
        const std::vector<Complex> untouched = b;
        EXPECT_EQ(testing_support::stop_status([&] { tridiag(a, b, c.c, r, x, 3); }), 1);
        screen_so_far += c.message + fatal;
        file_so_far += c.message + fatal;
        EXPECT_EQ(screen(), screen_so_far);
        // The file is read back while the unit is still open, so pending output must be written
        // out first.
        io::units::flush(1);
        EXPECT_EQ(testing_support::read_file(dir / "fort.1"), file_so_far);
        // A zero at the surface is found before anything is changed, so b must be intact. In the
        // bottom case the elimination has already run, and b is not compared.
        if (std::string(c.name) == "surface") {
            EXPECT_EQ(b, untouched);
        }
    }
    io::units::close(1);
}

TEST_F(VerticalSolverStops, TheTurbulenceSolverNamesTheFirstZeroRowOrTheFailedElimination) {
    // The value -7 marks u as unwritten, so any result stored before the stop would show.
    std::vector<double> u(4, -7.0), gam(4);
    const std::vector<double> a{0, 1, 1, 1}, c{1, 1, 1, 0}, r{1, 1, 1, 1};
    // Rows 1 and 2 are fine: row 3 is named and nothing is computed.
    EXPECT_EQ(testing_support::stop_status([&] { tridag(a, std::vector<double>{4, 4, 0, 0}, c, r, u, 4, gam); }), 1);
    EXPECT_EQ(screen(), " Problem in Tridag Solver.  B array value in row            3  = 0\n");
    EXPECT_EQ(u, std::vector<double>(4, -7.0));
    // 1 - 1 * (1 / 1) = 0 on row 2.
    EXPECT_EQ(testing_support::stop_status([&] { tridag(a, std::vector<double>{1, 1, 4, 4}, c, r, u, 4, gam); }), 1);
    // The first message is still in the captured screen text, and the second follows it.
    EXPECT_EQ(screen(), " Problem in Tridag Solver.  B array value in row            3  = 0\n"
                        "  Problem in Tridag Solver.   BET  = 0.  Solver failed.\n");
}

// --- Interpolation ---------------------------------------------------------

class VerticalInterpolation : public testing_support::FreshState {
protected:
    void SetUp() override {
        // The base set-up comes first, and the levels are then laid over the state it leaves.
        FreshState::SetUp();
        global_3dvs::NFEN = 5;
        hyloma::allocate(global_3dvs::sigma, "sigma", 5, 0.0);
        // The intervals are 0.3, 0.6, 0.5 and 0.6 wide, so a weight formed with a neighbouring
        // interval's width generally gives a wrong value. sigma counts from 1 while p counts from
        // 0: p[0] belongs to sigma(1).
        const double levels[] = {-1.0, -0.7, -0.1, 0.4, 1.0};
        for (int k = 1; k <= 5; ++k) global_3dvs::sigma(k) = levels[k - 1];
    }
    // Neighbours whose difference rounds: p(k-1) + (p(k) - p(k-1)) is not
    // p(k) for them.
    const std::vector<double> p{1.9, 0.3, 2.3, 0.1, 0.01};
};

TEST_F(VerticalInterpolation, ExactAtTheLevelsLinearBetweenAndClampedOutside) {
    struct Case {
        double s;
        double want;
        bool exact;
    };
    // At 0.1 the weight is (0.1 + 0.1) / 0.5 = 0.4 between 2.3 and 0.1, giving 2.3 - 0.4 * 2.2 =
    // 1.42.
    const Case cases[] = {
        {-1.0, 1.9, true}, {-0.7, 0.3, true}, {-0.1, 2.3, true}, {0.4, 0.1, true}, {1.0, 0.01, true},  // levels
        {-0.85, 1.1, false}, {0.1, 1.42, false}, {0.7, 0.055, false},  // halfway, two fifths, halfway
        {-1.5, 1.9, true}, {1.5, 0.01, true}, {-1e300, 1.9, true}, {2.0, 0.01, true},  // outside
    };
    for (const Case& c : cases)
        for (int start = 1; start <= 5; ++start) {
            double got = -99.0;
            linear_vertical_interpolation_real(p, c.s, got, start);
            if (c.exact) {
                EXPECT_EQ(got, c.want) << "sigma " << c.s << ", start " << start;
            } else {
                EXPECT_NEAR(got, c.want, 1e-14) << "sigma " << c.s << ", start " << start;
            }
        }
    // Just below the surface the top interval is used.
    double got = 0.0;
    linear_vertical_interpolation_real(p, 0.99999, got, 1);
    // The expected value is about 0.0100015, only 1.5e-6 from the surface value 0.01, yet far
    // outside the tolerance, so clamping too early would fail.
    EXPECT_NEAR(got, 0.1 + (0.99999 - 0.4) / 0.6 * (0.01 - 0.1), 1e-14);
}

TEST_F(VerticalInterpolation, ComplexProfilesShareTheWeightAndIgnoreTheStart) {
    std::vector<Complex> pc;
    // The imaginary part is a linear function of the real one. Interpolation keeps that relation
    // only if both parts use the same interval and weight, so the real result also predicts the
    // imaginary one.
    for (double v : p) pc.emplace_back(v, -2.0 * v + 1.0);
    for (double s : {-0.95, -0.7, -0.3, 0.25, 0.9})
        for (int start = 1; start <= 5; ++start) {
            double re = 0.0;
            Complex got;
            linear_vertical_interpolation_real(p, s, re, 3);
            linear_vertical_interpolation_complex(pc, s, got, start);
            EXPECT_DOUBLE_EQ(got.real(), re) << s;
            EXPECT_NEAR(got.imag(), -2.0 * re + 1.0, 1e-14) << s;
        }
}

}  // namespace
