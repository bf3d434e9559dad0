// The baroclinic pressure gradient of a 3D run on a 3 x 3 grid of 100 m
// against the classic sigma-coordinate cases: sigma-t linear in x and y and
// uniform in depth over a flat bottom gives the exact gradient at every
// level and its depth mean; sigma-t that depends on the height only gives
// nothing over a sloping bottom, levels below a neighbour's bottom leaving
// its elements out; dry elements drop out; IDEN = 0 only zeroes the depth
// means.
#include "baroclinic_3d/pressure_gradient.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"
#include "support/columns_setup.hpp"

namespace {

using Complex = std::complex<double>;
using testing_support::grid_elements;
using testing_support::grid_nodes;
using testing_support::MeshNode;

class BaroclinicPressure3D : public testing_support::ColumnsState {
protected:
    static constexpr int nfen = 6;
    static void use_density(int iden) {
        global::CBaroclinic = true;
        global::IDEN = iden;
    }
};

TEST_F(BaroclinicPressure3D, DensityLinearInXAndYOverAFlatBottomGivesTheExactGradient) {
    // 10 m of water under a surface 0.5 m up: H = 10.5 everywhere, and
    // bcp = (g/2000) H sigt (1 - sigma), so its gradient at every level is
    // (g/1000) c H (1 - sigma) / 2 and its depth mean (g/1000) c H / 2,
    // each integral taken to rounding by Simpson's rule, whose weights add
    // up to w = 6 x 1/6 in single precision (1 + 3e-8).
    build_columns(grid_nodes(100.0, 10.0), grid_elements, nfen, 0.5);
    const Complex c{3.0e-3, -2.0e-3};
    for (int n = 1; n <= mesh::NP; ++n)
        for (int k = 1; k <= nfen; ++k)
            global_3dvs::sigt(n, k) = 20.0 + c.real() * mesh::X(n) + c.imag() * mesh::Y(n);
    use_density(4);
    bpg3D(1);
    const double H = 10.5;
    const double g = global::g;
    const double scale = g / 1000.0 * std::abs(c) * H;
    const double w = 6.0 * 0.1666666716337204;
    for (int n = 1; n <= mesh::NP; ++n) {
        for (int k = 1; k <= nfen; ++k) {
            const double s = global_3dvs::sigma(k);
            EXPECT_NEAR(global_3dvs::bcp(n, k), w * g / 2000.0 * H * global_3dvs::sigt(n, k) * (1.0 - s), 1.0e-13)
                << n << " " << k;
            const Complex expected = w * g / 1000.0 * c * H * (1.0 - s) / 2.0;
            EXPECT_NEAR(global_3dvs::bpg(n, k).real(), expected.real(), 1.0e-12 * scale) << n << " " << k;
            EXPECT_NEAR(global_3dvs::bpg(n, k).imag(), expected.imag(), 1.0e-12 * scale) << n << " " << k;
        }
        EXPECT_EQ(global_3dvs::bcp(n, nfen), 0.0);
        EXPECT_NEAR(global::vidbcpdxoh(n), w * w * g / 1000.0 * c.real() * H / 2.0, 1.0e-12 * scale) << n;
        EXPECT_NEAR(global::vidbcpdyoh(n), w * w * g / 1000.0 * c.imag() * H / 2.0, 1.0e-12 * scale) << n;
    }

    // A dry corner: its two elements drop out of every patch. The corner
    // has no gradient left; its neighbours keep the exact one from the
    // elements that remain.
    global::nodecode(3) = 0;
    bpg3D(2);
    for (int k = 1; k <= nfen; ++k) {
        EXPECT_EQ(global_3dvs::bpg(3, k), Complex(0.0, 0.0)) << k;
        const Complex expected = w * g / 1000.0 * c * H * (1.0 - global_3dvs::sigma(k)) / 2.0;
        for (int n : {2, 5, 6}) EXPECT_NEAR(std::abs(global_3dvs::bpg(n, k) - expected), 0.0, 1.0e-12 * scale) << n;
    }
    EXPECT_EQ(global::vidbcpdxoh(3), 0.0);
}

TEST_F(BaroclinicPressure3D, DensityOfTheHeightAloneGivesNothingOverASlopingBottom) {
    // The bottom falls from 10 m to 16 m across the grid; the surface
    // stands 0.3 m up. Sigma-t of the height alone makes bcp at equal
    // height the same at every node: along the sigma levels it is not.
    std::vector<MeshNode> nodes;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) nodes.push_back({100.0 * i, 100.0 * j, 10.0 + 2.0 * i + 1.0 * j});
    build_columns(nodes, grid_elements, nfen, 0.3);
    for (int n = 1; n <= mesh::NP; ++n)
        for (int k = 1; k <= nfen; ++k) {
            const double z = height(n, k);
            global_3dvs::sigt(n, k) = 20.0 - 0.05 * z + 0.002 * z * z;
        }
    use_density(-4);
    bpg3D(1);
    for (int n = 1; n <= mesh::NP; ++n) {
        for (int k = 1; k <= nfen; ++k) EXPECT_NEAR(std::abs(global_3dvs::bpg(n, k)), 0.0, 1.0e-13) << n << " " << k;
        EXPECT_NEAR(global::vidbcpdxoh(n), 0.0, 1.0e-13) << n;
        EXPECT_NEAR(global::vidbcpdyoh(n), 0.0, 1.0e-13) << n;
    }
    // The bottom level of the deepest corner lies below the bottom of each
    // of its neighbours: no element is left there.
    EXPECT_EQ(global_3dvs::bpg(9, 1), Complex(0.0, 0.0));
    // Along the sigma levels the same water has a gradient of some 1e-3.
    EXPECT_GT(std::abs(global_3dvs::bcp(6, 1) - global_3dvs::bcp(5, 1)) / 100.0, 1.0e-3);
}

TEST_F(BaroclinicPressure3D, WithoutDensityOnlyTheDepthMeansAreZeroed) {
    build_columns(grid_nodes(100.0, 10.0), grid_elements, nfen, 0.0);
    for (int n = 1; n <= mesh::NP; ++n) {
        global::vidbcpdxoh(n) = 1.0;
        global::vidbcpdyoh(n) = -1.0;
        for (int k = 1; k <= nfen; ++k) {
            global_3dvs::sigt(n, k) = 0.01 * mesh::X(n);
            global_3dvs::bcp(n, k) = 2.0;
            global_3dvs::bpg(n, k) = {3.0, 4.0};
        }
    }
    use_density(0);
    bpg3D(1);
    for (int n = 1; n <= mesh::NP; ++n) {
        EXPECT_EQ(global::vidbcpdxoh(n), 0.0);
        EXPECT_EQ(global::vidbcpdyoh(n), 0.0);
        for (int k = 1; k <= nfen; ++k) {
            EXPECT_EQ(global_3dvs::bcp(n, k), 2.0);
            EXPECT_EQ(global_3dvs::bpg(n, k), Complex(3.0, 4.0));
        }
    }
}

TEST_F(BaroclinicPressure3D, BuoyancyOutsideAColumnIsMarked) {
    build_columns(grid_nodes(100.0, 10.0), grid_elements, nfen, 0.0);
    for (int k = 1; k <= nfen; ++k) global_3dvs::bcp(1, k) = 10.0 * (1.0 - global_3dvs::sigma(k));
    struct Case { double s, value; };
    for (const Case& c : {Case{-1.0001, -999.0}, Case{1.0001, -999.0}, Case{-1.00005, 20.0}, Case{1.00005, 0.0},
                          Case{-0.7, 17.0}, Case{0.5, 5.0}}) {
        double value = 0.0;
        zsurfbuoy_p3(c.s, value, 1, 3);
        EXPECT_NEAR(value, c.value, 1.0e-12) << c.s;
    }
}

}  // namespace
