// The explicit horizontal terms of the 3D momentum equation on small
// meshes with skewed edges and an uneven bottom: a velocity linear in x, y
// and the height has its exact gradient and no Laplacian at equal height,
// its advection is the patch mean of the element velocity times the
// gradient; a uniform velocity gives no advection, no friction and the
// least viscosity; on an equilateral hexagon the friction of a quadratic
// auxiliary field is the viscosity of the given second derivatives times
// its exact Laplacian; a node without a wet element gets zeros; the first
// pass run in step with the terms gives the bits of the whole pass run first.
#include "momentum_3d/horizontal_terms.hpp"

#include <gtest/gtest.h>

#include <array>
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
using testing_support::MeshNode;
using testing_support::skewed_grid;

constexpr double pi = 3.14159265358979323846;

// The terms of a gathered node at level k, from the terms of all its levels.
Complex advection_at(const momentum_3d::NodeGather& g, int k) {
    std::vector<Complex> adv(static_cast<std::size_t>(global_3dvs::NFEN));
    momentum_3d::horizontal_advection(g, adv);
    return adv[static_cast<std::size_t>(k - 1)];
}
Complex friction_at(const momentum_3d::NodeGather& g, int k) {
    std::vector<Complex> bh(static_cast<std::size_t>(global_3dvs::NFEN));
    momentum_3d::biharmonic_friction(g, bh);
    return bh[static_cast<std::size_t>(k - 1)];
}

class HorizontalTerms3D : public testing_support::ColumnsState {
protected:
    static constexpr int nfen = 5;

    // The old surface eta1 at every node, the new one somewhere else, so a
    // term that read the new columns would miss the heights.
    void build_skewed() {
        build_columns(skewed_grid(), grid_elements, nfen, 0.0);
        for (int n = 1; n <= mesh::NP; ++n) {
            global::eta1(n) = 0.4;
            global::eta2(n) = -0.3;
        }
        global::h0 = 0.05;
    }
    // The height of level k of node n in its old column.
    static double old_height(int n, int k) {
        const double H = global::eta1(n) + mesh::DP(n);
        return (global_3dvs::sigma(k) + 1.0) * H / 2.0 - mesh::DP(n);
    }
};

TEST_F(HorizontalTerms3D, AVelocityLinearInXYAndHeightHasItsExactGradientAndNoLaplacian) {
    build_skewed();
    const Complex c0{0.3, -0.2}, cx{2.0e-3, -1.0e-3}, cy{-1.5e-3, 2.5e-3}, cz{0.02, 0.01};
    for (int n = 1; n <= mesh::NP; ++n)
        for (int k = 1; k <= nfen; ++k)
            global_3dvs::q(n, k) = c0 + cx * mesh::X(n) + cy * mesh::Y(n) + cz * old_height(n, k);
    global_3dvs::biharmonic_viscosity_modified_leith.fill(5.0);
    momentum_3d::horizontal_derivatives_of_q();
    // Along the sigma surfaces the same field leans with the bottom: only
    // reading the neighbours at equal height leaves the gradient in x, y.
    for (int k = 1; k <= nfen; ++k) {
        EXPECT_NEAR(std::abs(global_3dvs::d_dx_q_nodes(5, k) - cx), 0.0, 1.0e-13 * std::abs(cx)) << k;
        EXPECT_NEAR(std::abs(global_3dvs::d_dy_q_nodes(5, k) - cy), 0.0, 1.0e-13 * std::abs(cy)) << k;
        EXPECT_NEAR(std::abs(global_3dvs::biharmonic_auxiliary_var(5, k)), 0.0, 1.0e-16) << k;
    }
    // The gathered patch gives the exact gradient of any linear nodal field.
    const auto& g = momentum_3d::gather_horizontal_terms(5);
    const auto depth_like = [](int n) { return 7.0 + 0.03 * mesh::X(n) - 0.02 * mesh::Y(n); };
    const auto gradient = fem::patch_gradient(g.patch(), g.A, 5, depth_like);
    EXPECT_NEAR(gradient.x, 0.03, 1.0e-15);
    EXPECT_NEAR(gradient.y, -0.02, 1.0e-15);
    // The step starts the viscosity afresh.
    for (int n = 1; n <= mesh::NP; ++n)
        for (int k = 1; k <= nfen; ++k) EXPECT_EQ(global_3dvs::biharmonic_viscosity_modified_leith(n, k), 0.0);
}

TEST_F(HorizontalTerms3D, AdvectionIsThePatchMeanOfTheElementVelocityTimesTheGradient) {
    build_skewed();
    const Complex c0{0.4, -0.25}, cx{2.0e-3, -1.0e-3}, cy{-1.5e-3, 2.5e-3};
    for (int n = 1; n <= mesh::NP; ++n)
        for (int k = 1; k <= nfen; ++k)
            global_3dvs::q(n, k) = c0 + cx * mesh::X(n) + cy * mesh::Y(n) + double(k) * Complex{0.01, 0.02};
    momentum_3d::horizontal_derivatives_of_q();
    global::sponge(5) = 0.6;
    global::ifnlct = 1;
    const auto& g = momentum_3d::gather_horizontal_terms(5);
    // Each element adds its area times its centroid velocity dotted with the
    // gradient; every element of the grid has node 5 as a corner.
    for (int k = 1; k <= nfen; ++k) {
        Complex sum{};
        double area = 0.0;
        for (int e = 1; e <= mesh::NE; ++e) {
            double xc = 0.0, yc = 0.0;
            for (int v = 1; v <= 3; ++v) xc += mesh::X(mesh::nm(e, v)) / 3.0, yc += mesh::Y(mesh::nm(e, v)) / 3.0;
            const Complex qc = c0 + cx * xc + cy * yc + double(k) * Complex{0.01, 0.02};
            sum += mesh::areas(e) * (qc.real() * cx + qc.imag() * cy);
            area += mesh::areas(e);
        }
        const Complex expected = 0.6 * sum / area;
        EXPECT_NEAR(std::abs(advection_at(g, k) - expected), 0.0, 1.0e-12 * std::abs(expected))
            << k;
    }
    // Either switch at 0 stops it; the friction does not care.
    global::ifnlct = 0;
    EXPECT_EQ(advection_at(g, 2), Complex(0.0, 0.0));
    global::ifnlct = 1;
    global::sponge(5) = 0.0;
    EXPECT_EQ(advection_at(g, 2), Complex(0.0, 0.0));
    EXPECT_NE(friction_at(g, 2), Complex(0.0, 0.0));
}

TEST_F(HorizontalTerms3D, AUniformVelocityHasNoAdvectionNoFrictionAndTheLeastViscosity) {
    build_skewed();
    global_3dvs::q.fill({0.7, -0.45});
    global::sponge.fill(1.0);
    global::ifnlct = 1;
    momentum_3d::horizontal_derivatives_of_q();
    for (int n = 1; n <= mesh::NP; ++n) {
        const auto& g = momentum_3d::gather_horizontal_terms(n);
        for (int k = 1; k <= nfen; ++k) {
            EXPECT_NEAR(std::abs(advection_at(g, k)), 0.0, 1.0e-15) << n << " " << k;
            EXPECT_NEAR(std::abs(friction_at(g, k)), 0.0, 1.0e-15) << n << " " << k;
            EXPECT_EQ(global_3dvs::biharmonic_viscosity_modified_leith(n, k), 0.01) << n << " " << k;
        }
    }
}

TEST_F(HorizontalTerms3D, ANodeWithoutAWetElementGetsZeros) {
    build_skewed();
    for (int n = 1; n <= mesh::NP; ++n)
        for (int k = 1; k <= nfen; ++k) global_3dvs::q(n, k) = {0.01 * n, -0.02 * k * n};
    global::sponge.fill(1.0);
    global::ifnlct = 1;
    // Node 3 touches the elements 2 and 3 only; both switched off.
    global::noff(2) = global::noff(3) = 0;
    momentum_3d::horizontal_derivatives_of_q();
    const auto& g = momentum_3d::gather_horizontal_terms(3);
    for (int k = 1; k <= nfen; ++k) {
        EXPECT_EQ(global_3dvs::d_dx_q_nodes(3, k), Complex(0.0, 0.0));
        EXPECT_EQ(global_3dvs::d_dy_q_nodes(3, k), Complex(0.0, 0.0));
        EXPECT_EQ(global_3dvs::biharmonic_auxiliary_var(3, k), Complex(0.0, 0.0));
        EXPECT_EQ(advection_at(g, k), Complex(0.0, 0.0));
        EXPECT_EQ(friction_at(g, k), Complex(0.0, 0.0));
        EXPECT_EQ(global_3dvs::biharmonic_viscosity_modified_leith(3, k), 0.0);
        // Its neighbours keep the elements that are left.
        EXPECT_NE(global_3dvs::d_dx_q_nodes(2, k), Complex(0.0, 0.0));
    }
}

// A centre node and six around it at 1000 m, equilateral triangles, turned
// by 10 degrees; the centre is the shallowest.
class HexagonTerms3D : public HorizontalTerms3D {
protected:
    void build_hexagon() {
        std::vector<MeshNode> nodes{{0.0, 0.0, 9.0}};
        const double depth[6] = {12.0, 15.0, 10.0, 14.0, 11.0, 13.0};
        for (int j = 0; j < 6; ++j) {
            const double a = (10.0 + 60.0 * j) * pi / 180.0;
            nodes.push_back({h * std::cos(a), h * std::sin(a), depth[j]});
        }
        const std::vector<std::array<int, 3>> elements{{1, 2, 3}, {1, 3, 4}, {1, 4, 5},
                                                       {1, 5, 6}, {1, 6, 7}, {1, 7, 2}};
        build_columns(nodes, elements, nfen, 0.0);
        for (int n = 1; n <= mesh::NP; ++n) {
            global::eta1(n) = 0.6;
            global::eta2(n) = 0.1;
        }
    }
    static constexpr double h = 1000.0;
};

TEST_F(HexagonTerms3D, FrictionIsTheLeithViscosityOfTheSecondDerivativesTimesTheLaplacianOfTheAuxiliaryField) {
    build_hexagon();
    // The first-pass fields by hand, each leaning with the height: linear
    // derivatives give exact second derivatives, and a quadratic auxiliary
    // field has the exact Laplacian 4 cL on this patch.
    const Complex a1{3.0e-9, -2.0e-9}, a2{1.0e-9, 4.0e-9}, b1{-2.5e-9, 1.5e-9}, b2{2.0e-9, 0.5e-9};
    const Complex cL{7.0e-12, -3.0e-12}, cz{1.0e-6, 2.0e-6};
    for (int n = 1; n <= mesh::NP; ++n)
        for (int k = 1; k <= nfen; ++k) {
            const double x = mesh::X(n), y = mesh::Y(n), z = old_height(n, k);
            global_3dvs::d_dx_q_nodes(n, k) = a1 * x + a2 * y + cz * z;
            global_3dvs::d_dy_q_nodes(n, k) = b1 * x + b2 * y - cz * z;
            global_3dvs::biharmonic_auxiliary_var(n, k) = cL * (x * x + y * y) + cz * z;
        }
    const auto& g = momentum_3d::gather_horizontal_terms(1);
    // u_xx + i v_xx = a1, u_xy + i v_xy = b1, u_yy + i v_yy = b2.
    const double g_zeta = std::hypot(a1.imag() - b1.real(), b1.imag() - b2.real());
    const double g_delta = std::hypot(a1.real() + b1.imag(), b1.real() + b2.imag());
    const double area = 6.0 * std::sqrt(3.0) / 4.0 * h * h;
    // The constant below is 8 pi^3 with pi taken to ten digits.
    const double nu =
        std::pow(2.5, 3) * std::hypot(g_delta, g_zeta) * std::pow(area, 2.5) / (8.0 * std::pow(3.141592654, 3));
    ASSERT_GT(nu, 1.0e4);
    for (int k = 1; k <= nfen; ++k) {
        const Complex bh = friction_at(g, k);
        EXPECT_NEAR(global_3dvs::biharmonic_viscosity_modified_leith(1, k), nu, 1.0e-12 * nu) << k;
        EXPECT_NEAR(std::abs(bh - nu * 4.0 * cL), 0.0, 1.0e-12 * std::abs(nu * cL)) << k;
    }
}

}  // namespace

namespace {

// The first pass run in step with the terms (each gather passing the nodes
// it reads, the rest at the end) gives the very bits of the whole pass run
// first: derivatives, terms and viscosities at every node, also at a node
// whose elements are switched off.
TEST_F(HorizontalTerms3D, TheFirstPassInStepWithTheTermsGivesTheBitsOfTheWholePassFirst) {
    build_skewed();
    for (int n = 1; n <= mesh::NP; ++n)
        for (int k = 1; k <= nfen; ++k)
            global_3dvs::q(n, k) = {0.3 + 1.0e-3 * mesh::X(n) * k - 2.0e-4 * mesh::Y(n) * mesh::Y(n) * 1.0e-2,
                                    -0.2 + 7.0e-4 * mesh::Y(n) - 3.0e-4 * mesh::X(n) * k};
    global::sponge.fill(0.8);
    global::ifnlct = 1;
    global::noff(2) = 0;
    struct Terms {
        std::vector<Complex> dx, dy, aux, adv, bh;
        std::vector<double> nu;
    };
    // The nodes' terms in the order the momentum solution takes them, and
    // then every first-pass field.
    const auto terms_of_every_node = [&](const auto& gather_node) {
        Terms t;
        for (int n = 1; n <= mesh::NP; ++n) {
            const auto& g = gather_node(n);
            for (int k = 1; k <= nfen; ++k) {
                t.adv.push_back(advection_at(g, k));
                t.bh.push_back(friction_at(g, k));
            }
        }
        return t;
    };
    const auto fields = [&](Terms t) {
        for (int n = 1; n <= mesh::NP; ++n)
            for (int k = 1; k <= nfen; ++k) {
                t.dx.push_back(global_3dvs::d_dx_q_nodes(n, k));
                t.dy.push_back(global_3dvs::d_dy_q_nodes(n, k));
                t.aux.push_back(global_3dvs::biharmonic_auxiliary_var(n, k));
                t.nu.push_back(global_3dvs::biharmonic_viscosity_modified_leith(n, k));
            }
        return t;
    };
    const auto gather = [](int n) -> const momentum_3d::NodeGather& {
        return momentum_3d::gather_horizontal_terms(n);
    };
    momentum_3d::horizontal_derivatives_of_q();
    const Terms whole = fields(terms_of_every_node(gather));
    // Stale fields, so that a node the pass in step missed would show.
    global_3dvs::d_dx_q_nodes.fill({9.0, 9.0});
    global_3dvs::biharmonic_viscosity_modified_leith.fill(9.0);
    momentum_3d::begin_horizontal_derivatives_of_q();
    Terms in_step = terms_of_every_node(gather);
    momentum_3d::complete_horizontal_derivatives_of_q();
    in_step = fields(in_step);
    ASSERT_EQ(in_step.adv.size(), whole.adv.size());
    for (std::size_t j = 0; j < whole.adv.size(); ++j) {
        EXPECT_EQ(in_step.adv[j], whole.adv[j]) << j;
        EXPECT_EQ(in_step.bh[j], whole.bh[j]) << j;
        EXPECT_EQ(in_step.dx[j], whole.dx[j]) << j;
        EXPECT_EQ(in_step.dy[j], whole.dy[j]) << j;
        EXPECT_EQ(in_step.aux[j], whole.aux[j]) << j;
        EXPECT_EQ(in_step.nu[j], whole.nu[j]) << j;
    }
    EXPECT_NE(whole.bh[2 * nfen + 1], Complex(0.0, 0.0));
}

}  // namespace
