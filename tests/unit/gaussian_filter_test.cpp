// The horizontal Gaussian filters of a 3D run: the width factor against
// the cell Reynolds number; on an equilateral hexagon a spike at the
// centre leaks into a vertex by the weight of the member's width; a uniform
// field, and a field of the height alone read at equal height, come out
// unchanged while dry nodes come to rest; levels below a shallow
// neighbour's bottom take its bottom value; a node without an edge keeps
// its profile, and a node of no viscosity and no speed stays finite.
#include "momentum_3d/gaussian_filter.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/columns_setup.hpp"

namespace {

using Complex = std::complex<double>;
using testing_support::MeshNode;

constexpr double pi = 3.14159265358979323846;
// The width factors of the table: 0.15, 0.185 and the ramp at Re = 8.5, in
// single precision.
constexpr double narrow = 0.15000000596046448;
constexpr double wide = 0.1850000023841858;
const double mid = 0.15000000596046448 + 0.034999996423721313 * std::sqrt(0.5);

TEST(GaussianFilterWidth, FollowsTheCellReynoldsNumberAndTheSpeed) {
    struct Case {
        double Re, U, node, level;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c : {Case{0.5, 0.3, narrow, narrow}, Case{1.0, 0.3, narrow, narrow},
                          Case{8.5, 0.3, mid, 0.15000000596046448 + 0.034999996423721313 * std::sqrt(7.5 / 9.0)},
                          Case{5.5, 0.3, 0.15000000596046448 + 0.034999996423721313 * std::sqrt(4.5 / 15.0),
                               0.15000000596046448 + 0.034999996423721313 * std::sqrt(0.5)},
                          Case{10.0, 0.3, 0.15000000596046448 + 0.034999996423721313 * std::sqrt(0.6), wide},
                          Case{16.0, 0.3, wide, wide}, Case{40.0, 0.3, wide, wide}, Case{inf, 0.3, wide, wide},
                          Case{0.5, 1.9, 0.19, wide}, Case{40.0, 1.9, 0.19, wide}}) {
        EXPECT_DOUBLE_EQ(momentum_3d::filter_width_factor(c.Re, c.U), c.node) << c.Re << " " << c.U;
        EXPECT_DOUBLE_EQ(momentum_3d::filter_width_factor_per_level(c.Re, c.U), c.level) << c.Re << " " << c.U;
    }
    // The ramp meets both ends.
    EXPECT_NEAR(momentum_3d::filter_width_factor(16.0, 0.3), narrow + 0.034999996423721313, 1.0e-16);
    // No viscosity: no Reynolds number without speed, an infinite one with it.
    EXPECT_EQ(momentum_3d::cell_reynolds_number(0.0, 50.0, 0.0), 0.0);
    EXPECT_EQ(momentum_3d::cell_reynolds_number(0.2, 0.0, 0.0), 0.0);
    EXPECT_EQ(momentum_3d::cell_reynolds_number(0.2, 50.0, 0.0), inf);
    EXPECT_DOUBLE_EQ(momentum_3d::cell_reynolds_number(0.2, 50.0, 4.0), 2.5);
}

// A centre node 1 and six around it at h, equilateral, turned by 10 degrees.
class GaussianFilter : public testing_support::ColumnsState {
protected:
    static constexpr int nfen = 4;
    static constexpr double h = 100.0;

    void build_hexagon(const std::array<double, 7>& depth, double eta) {
        std::vector<MeshNode> nodes{{0.0, 0.0, depth[0]}};
        for (int j = 0; j < 6; ++j) {
            const double a = (10.0 + 60.0 * j) * pi / 180.0;
            nodes.push_back({h * std::cos(a), h * std::sin(a), depth[j + 1]});
        }
        const std::vector<std::array<int, 3>> elements{{1, 2, 3}, {1, 3, 4}, {1, 4, 5},
                                                       {1, 5, 6}, {1, 6, 7}, {1, 7, 2}};
        build_columns(nodes, elements, nfen, eta);
        // The old surface elsewhere: the filter reads the new columns.
        for (int n = 1; n <= mesh::NP; ++n) global::eta1(n) = eta - 0.7;
    }
    void build_flat() { build_hexagon({10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0}, 0.2); }

    static void filter(void (*member)(const hyloma::Array1<double>&, const hyloma::Array1<double>&,
                                      const hyloma::Array2<int>&, const hyloma::Array1<int>&,
                                      hyloma::ColumnArray<Complex>&, int, int, int),
                       hyloma::ColumnArray<Complex>& field) {
        member(mesh::X, mesh::Y, mesh::neitab, mesh::nneigh, field, mesh::NP, nfen, sizes::MNEI);
    }
    // The share of the centre in a vertex, whose neighbours all stand at h,
    // for the width factor o: e / (1 + 3 e), e = exp(-1 / (2 o^2)).
    static double centre_share(double o) {
        const double e = std::exp(-1.0 / (2.0 * o * o));
        return e / (1.0 + 3.0 * e);
    }
};

TEST_F(GaussianFilter, ASpikeAtTheCentreLeaksIntoAVertexByTheWidthOfTheMember) {
    // A background q0 (stronger at the surface) and a spike at the centre;
    // vertex 2 gets q0 + share * spike with the share of its width factor.
    build_flat();
    struct Case {
        const char* name;
        double speed;       // |q0| at the bottom level
        double viscosity;   // mean viscosity of vertex 2 over its speed times h
        int member;         // 0 the velocity filter, 1 per level, 2 fixed width
        double o;           // expected width factor at the bottom level
    };
    const Case cases[] = {
        {"Re 8.5", 0.5, 1.0 / 8.5, 0, mid},
        {"Re 0.5", 0.5, 2.0, 0, narrow},
        {"Re 30", 0.5, 1.0 / 30.0, 0, wide},
        {"fast", 1.9, 1.0 / 0.5, 0, 0.19},
        {"per level, Re 5.5", 0.5, 1.0 / 5.5, 1, mid},
        {"fixed", 0.5, 1.0 / 30.0, 2, 0.18},
    };
    const Complex spike{1.0, -0.5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& q = global_3dvs::qkp1;
        auto& nu = global_3dvs::biharmonic_viscosity_modified_leith;
        const Complex q0 = c.speed * Complex{0.6, 0.8};
        for (int n = 1; n <= mesh::NP; ++n)
            for (int k = 1; k <= nfen; ++k) {
                // Every level at the speed of the bottom, turned; the mean
                // viscosity of vertex 2 set by uneven levels.
                q(n, k) = q0 * std::polar(1.0, 0.3 * k) + (n == 1 ? spike : Complex{});
                nu(n, k) = c.viscosity * c.speed * h * (0.4 + 0.4 * k) / 1.4;
            }
        // The per-level member reads each level's own viscosity.
        if (c.member == 1)
            for (int k = 1; k <= nfen; ++k) nu(2, k) = c.viscosity * c.speed * h;
        const Complex before = q(2, 3);
        if (c.member == 0) filter(gaussian_filter_complex, q);
        if (c.member == 1) filter(gaussian_filter_complex_new, q);
        if (c.member == 2) filter(gaussian_filter_complex_bpg, q);
        const Complex leak = q(2, 3) - before;
        const Complex expected = centre_share(c.o) * spike;
        EXPECT_NEAR(std::abs(leak - expected), 0.0, 1.0e-6 * std::abs(expected) + 1.0e-15);
    }
}

TEST_F(GaussianFilter, TheRealMemberTakesItsSpeedFromTheNewVelocity) {
    build_flat();
    hyloma::ColumnArray<double> f;
    hyloma::allocate(f, "filtered", mesh::NP, nfen, 0.0);
    for (int n = 1; n <= mesh::NP; ++n)
        for (int k = 1; k <= nfen; ++k) {
            f(n, k) = 20.0 + (n == 1 ? 3.0 : 0.0);
            global_3dvs::qkp1(n, k) = {0.3, -0.4};
            global_3dvs::biharmonic_viscosity_modified_leith(n, k) = 0.5 * h / 8.5;
        }
    // Dry vertex 2 is filtered all the same.
    global::nodecode(2) = 0;
    gaussian_filter_real(mesh::X, mesh::Y, mesh::neitab, mesh::nneigh, f, mesh::NP, nfen);
    for (int k = 1; k <= nfen; ++k) EXPECT_NEAR(f(2, k) - 20.0, 3.0 * centre_share(mid), 1.0e-13) << k;
}

TEST_F(GaussianFilter, UniformAndHeightOnlyFieldsComeOutUnchangedAndDryNodesAtRest) {
    // An uneven bottom under a surface that varies: the centre is the
    // shallowest, so each of its levels lies inside every neighbour's column.
    build_hexagon({6.0, 9.0, 12.0, 8.0, 14.0, 10.0, 11.0}, 0.0);
    for (int n = 1; n <= mesh::NP; ++n) global::eta2(n) = 0.25 + 0.001 * mesh::X(n);
    auto& q = global_3dvs::qkp1;
    global_3dvs::biharmonic_viscosity_modified_leith.fill(3.0);
    // A uniform field, every node and level.
    q.fill({0.8, -0.3});
    global::nodecode(5) = 0;
    filter(gaussian_filter_complex, q);
    for (int n = 1; n <= mesh::NP; ++n)
        for (int k = 1; k <= nfen; ++k)
            EXPECT_NEAR(std::abs(q(n, k) - (n == 5 ? Complex{} : Complex{0.8, -0.3})), 0.0, 1.0e-15) << n << " " << k;
    // A field of the height alone: read at equal height in the new columns,
    // the centre has the same field all around. Beneath a shallower
    // neighbour's bottom a deep vertex takes its bottom value.
    global::nodecode(5) = 1;
    global::eta2.fill(0.25);
    const Complex c{0.02, -0.01};
    for (int n = 1; n <= mesh::NP; ++n)
        for (int k = 1; k <= nfen; ++k) q(n, k) = c * height(n, k);
    std::vector<Complex> before(nfen + 1);
    for (int k = 1; k <= nfen; ++k) before[k] = q(1, k);
    filter(gaussian_filter_complex, q);
    for (int k = 1; k <= nfen; ++k) EXPECT_NEAR(std::abs(q(1, k) - before[k]), 0.0, 1.0e-15) << k;
}

TEST_F(GaussianFilter, ADeepVertexTakesTheBottomValueOfItsShallowerNeighbours) {
    // Vertex 5 (14 m) beside the centre (6 m) and vertices 4 (8 m) and 6
    // (10 m); viscosity so high that the width is the narrowest.
    build_hexagon({6.0, 9.0, 12.0, 8.0, 14.0, 10.0, 11.0}, 0.25);
    auto& q = global_3dvs::qkp1;
    global_3dvs::biharmonic_viscosity_modified_leith.fill(1.0e6);
    const Complex c{0.02, -0.01};
    for (int n = 1; n <= mesh::NP; ++n)
        for (int k = 1; k <= nfen; ++k) q(n, k) = c * height(n, k);
    std::vector<Complex> expected(nfen + 1);
    for (int k = 1; k <= nfen; ++k) {
        const double z = height(5, k);
        Complex sum = c * z;
        double W = 1.0;
        for (int m : {1, 4, 6}) {
            const double dx = mesh::X(m) - mesh::X(5), dy = mesh::Y(m) - mesh::Y(5);
            const double s = narrow * h;
            const double w = std::exp(-(dx * dx + dy * dy) / (2.0 * s * s));
            sum += w * c * std::max(z, -mesh::DP(m));
            W += w;
        }
        expected[k] = sum / W;
    }
    filter(gaussian_filter_complex, q);
    for (int k = 1; k <= nfen; ++k) EXPECT_NEAR(std::abs(q(5, k) - expected[k]), 0.0, 1.0e-14) << k;
    // The bottom level of vertex 5 lies below all three neighbours' beds.
    EXPECT_LT(height(5, 1), -mesh::DP(6));
}

TEST_F(GaussianFilter, ANodeWithoutAnEdgeKeepsItsProfileAndOneWithoutViscosityStaysFinite) {
    build_flat();
    auto& q = global_3dvs::qkp1;
    for (int n = 1; n <= mesh::NP; ++n)
        for (int k = 1; k <= nfen; ++k) q(n, k) = {0.1 * n, 0.05 * k};
    // Vertex 4 at rest with no viscosity, as at a closed boundary.
    for (int k = 1; k <= nfen; ++k) q(4, k) = {};
    global_3dvs::biharmonic_viscosity_modified_leith.fill(0.0);
    const Complex centre = q(1, 2);
    mesh::nneigh(1) = 1;
    filter(gaussian_filter_complex, q);
    EXPECT_EQ(q(1, 2), centre);
    for (int n = 1; n <= mesh::NP; ++n)
        for (int k = 1; k <= nfen; ++k) EXPECT_TRUE(std::isfinite(q(n, k).real()) && std::isfinite(q(n, k).imag()));
    EXPECT_NE(q(4, 2), Complex(0.0, 0.0));
}

}  // namespace
