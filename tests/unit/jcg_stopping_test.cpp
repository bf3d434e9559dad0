// The stopping test of the Jacobi conjugate-gradient solver on systems
// whose solution is known: diffusion on a grid of 30 x 30 unknowns, large
// enough that the iterates approach the solution gradually rather than all
// at once near the end. The solve stops as soon as its estimate of the
// error falls below the tolerance asked for, relative to the size of the
// current iterate: it must reach that accuracy, whatever the size of the
// solution, and must not run on far beyond it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "itpackv/itpackv.hpp"

namespace {

// The five-point operator of diffusion on an m x m grid of unknowns with
// fixed values all round: node (i, j) couples to its four neighbours with
// the coefficients of the edges between them, which vary from 1 to 3 over
// the grid, its diagonal their sum. Rows are listed diagonal first, an
// empty slot -1.
struct Diffusion {
    int m, n;
    std::vector<std::int32_t> jcoef;
    std::vector<double> coef;

    explicit Diffusion(int size) : m(size), n(size * size), jcoef(5 * n, -1), coef(5 * n, 0.0) {
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < m; ++i) {
                const int row = i + m * j;
                const int neighbour[4][2] = {{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
                jcoef[row] = row + 1;
                for (int s = 0; s < 4; ++s) {
                    const int a = neighbour[s][0], b = neighbour[s][1];
                    const double k = edge(i, j, a, b);
                    coef[row] += k;
                    if (a < 0 || a >= m || b < 0 || b >= m) continue;
                    jcoef[(s + 1) * n + row] = a + m * b + 1;
                    coef[(s + 1) * n + row] = -k;
                }
            }
    }
    // The coefficient of the edge between (i, j) and (a, b), symmetric.
    double edge(int i, int j, int a, int b) const {
        const double x = (i + a + 2.0) / (2.0 * (m + 1)), y = (j + b + 2.0) / (2.0 * (m + 1));
        return 2.0 + std::sin(6.0 * x + 2.0 * y);
    }
    std::vector<double> apply(const std::vector<double>& u) const {
        std::vector<double> b(n, 0.0);
        for (int row = 0; row < n; ++row)
            for (int s = 0; s < 5; ++s) {
                const int column = jcoef[s * n + row];
                if (column > 0) b[row] += coef[s * n + row] * u[column - 1];
            }
        return b;
    }
};

struct Solution {
    int ier = -1;
    int iterations = -1;
    double relative_error = 0.0;  // largest error over the largest value
};

// Solves for a solution of the given scale, a smooth hill with a rough
// pattern on it, from a zero start with the tolerance zeta.
Solution solve(int m, double scale, double zeta) {
    Diffusion A(m);
    const int n = A.n;
    std::vector<double> exact(n);
    for (int row = 0; row < n; ++row) {
        const double x = (row % m + 1.0) / (m + 1.0), y = (row / m + 1.0) / (m + 1.0);
        const double rough = ((row * 7919) % 101) / 50.0 - 1.0;
        exact[row] = scale * (std::sin(3.141592653589793 * x) * std::sin(3.141592653589793 * y) + 0.2 * rough);
    }
    std::vector<double> rhs = A.apply(exact);
    std::vector<double> u(n, 0.0);
    itpackv::IntParams iparm{};
    itpackv::RealParams rparm{};
    itpackv::dfault(iparm, rparm);
    const int itmax = 2000;
    itpackv::set_limits(iparm, rparm, itmax, zeta);
    std::vector<double> wksp(itpackv::workspace_size(n, itmax));
    std::vector<std::int32_t> iwksp(3 * static_cast<std::size_t>(n));
    Solution s;
    itpackv::jcg(n, n, 5, A.jcoef, A.coef, rhs, u, iwksp, wksp, iparm, rparm, s.ier);
    s.iterations = iparm[0];
    double error = 0.0, size = 0.0;
    for (int i = 0; i < n; ++i) {
        error = std::max(error, std::fabs(u[i] - exact[i]));
        size = std::max(size, std::fabs(exact[i]));
    }
    s.relative_error = error / size;
    return s;
}

TEST(JacobiCGStopping, ReachesTheAskedAccuracyWhateverTheSizeOfTheSolution) {
    // The iterations this solver takes on the 30 x 30 grid: about 21 for
    // each further factor of 100, the same for a solution of any size.
    struct Case {
        double zeta;
        int iterations;
    };
    for (const Case c : {Case{1.0e-4, 69}, Case{1.0e-6, 90}, Case{1.0e-8, 111}}) {
        for (double scale : {1.0e-4, 1.0, 1.0e4}) {
            SCOPED_TRACE(testing::Message() << "zeta " << c.zeta << ", scale " << scale);
            const Solution s = solve(30, scale, c.zeta);
            EXPECT_EQ(s.ier, 0);
            EXPECT_EQ(s.iterations, c.iterations);
            // Accurate to the tolerance, and not a hundred times beyond it.
            EXPECT_LT(s.relative_error, c.zeta);
            EXPECT_GT(s.relative_error, 0.01 * c.zeta);
        }
    }
}

}  // namespace
