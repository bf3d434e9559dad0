// The vertical momentum solution of a 3D step on columns of a small grid,
// marched in time by copying the new velocity into the old level: a dry
// node is at rest and keeps the last viscosity profile formed; a node of
// specified flow takes the uniform profile of its flux; at a flow boundary
// that lets the flow slip the normal component is held at every level
// while the tangential one follows its own momentum balance; one step of a
// uniform column turns by the weighted Coriolis factor under the head and
// baroclinic gradients; a slipping bed under wind reaches the linear
// profile of constant stress; and a wind-driven column on a rotating earth
// reaches the finite-depth Ekman spiral.
#include "momentum_3d/vertical_solution.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <span>
#include <vector>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "sizes/sizes.hpp"
#include "support/columns_setup.hpp"
#include "turbulence_3d/eddy_viscosity.hpp"
#include "vertical/sigma_grid.hpp"

namespace {

namespace g3 = global_3dvs;
using Complex = std::complex<double>;
using testing_support::grid_elements;
using testing_support::grid_nodes;
using testing_support::MeshNode;

class VerticalSolution : public testing_support::ColumnsState {
protected:
    // The 3 x 3 grid of 1 km cells over the given depths, nfen levels, the
    // surface at rest at 0, time step dt; no wind, no Coriolis, advection on
    // and no sponge damping it; a constant eddy viscosity nu.
    void build_grid(const std::vector<MeshNode>& nodes, int nfen, double dt, double nu) {
        build_columns(nodes, grid_elements, nfen, 0.0);
        if (HasFatalFailure()) return;
        const auto n = static_cast<std::size_t>(nfen);
        vertical::lumped_weights({g3::sigma.data(), n}, {g3::lvn.data(), n});
        vertical::mass_matrix({g3::sigma.data(), n}, g3::inm);
        global::dt = global::dtdp = dt;
        for (auto* a : {&global::wsx1, &global::wsy1, &global::wsx2, &global::wsy2}) a->fill(0.0);
        global::sponge.fill(1.0);
        global::ifnlct = global::ifnlcte = 1;
        global::NWS = 0;
        mesh::lbarray_pointer.fill(-1);
        g3::IEVC = 1;
        g3::EVCon = nu;
        g3::EVMin = 0.0;
        g3::Z0B = 0.001;
        turbulence_3d::evcon_profile_written = false;
        set_weights(1.0, 1.0, 1.0);
    }
    void build_flat(double depth, int nfen, double dt, double nu) {
        build_grid(grid_nodes(1000.0, depth), nfen, dt, nu);
    }
    static void set_weights(double alp1, double alp2, double alp3) {
        const double dt = g3::delt;
        g3::Alp1 = alp1;
        g3::Alp2 = alp2;
        g3::Alp3 = alp3;
        g3::idtalp1 = Complex(0.0, dt * alp1);
        g3::idt1malp1 = Complex(0.0, dt * (1.0 - alp1));
        g3::dtalp2 = dt * alp2;
        g3::dt1malp2 = dt * (1.0 - alp2);
        g3::dtalp3 = dt * alp3;
        g3::dt1malp3 = dt * (1.0 - alp3);
    }
    // The same kinematic wind stress (m^2/s^2) at every node, old and new.
    static void wind(Complex tau) {
        global::wsx1.fill(tau.real());
        global::wsx2.fill(tau.real());
        global::wsy1.fill(tau.imag());
        global::wsy2.fill(tau.imag());
    }
    static void uniform_velocity(Complex q0) {
        for (int n = 1; n <= mesh::NP; ++n)
            for (int k = 1; k <= g3::NFEN; ++k) g3::q(n, k) = q0;
    }
    // Every node on a flow boundary of type t with the outward normal
    // (c, s) and the specified normal flow QN (m^2/s).
    static void all_on_flow_boundary(int t, double c, double s, double QN) {
        const int np = mesh::NP;
        sizes::MNVEL = np;
        hyloma::deallocate(global::qn2);
        hyloma::allocate(global::qn2, "qn2", np, 0.0);
        for (int n = 1; n <= np; ++n) {
            boundary_entry(n, n, t, c, s);
            mesh::lbarray_pointer(n) = n;
            g3::qnormsp1(n) = QN;
        }
    }
    // steps solutions, each new level becoming the old one.
    static void march(int steps) {
        for (int it = 1; it <= steps; ++it) {
            momentum_3d::solve_vertical_momentum(it, it * g3::delt);
            for (int n = 1; n <= mesh::NP; ++n)
                for (int k = 1; k <= g3::NFEN; ++k) g3::q(n, k) = g3::qkp1(n, k);
        }
    }
    // The height of level k above the bed of a column of depth H.
    static double above_bed(int k, double H) { return (g3::sigma(k) + 1.0) * H / 2.0; }
};

TEST_F(VerticalSolution, ADryNodeIsAtRestWithTheLastProfileFormed) {
    // Depths 11 to 19 m and the depth form of the viscosity: each wet node
    // forms its own profile. Node 9 is dry with its two elements.
    std::vector<MeshNode> nodes = grid_nodes(1000.0, 0.0);
    for (int n = 1; n <= 9; ++n) nodes[n - 1].depth = 10.0 + n;
    build_grid(nodes, 6, 60.0, 0.0);
    g3::IEVC = 10;
    global::nodecode(9) = 0;
    global::noff(4) = global::noff(5) = 0;
    uniform_velocity({0.1, 0.05});
    wind({1.0e-4, 0.0});
    march(1);
    EXPECT_NE(g3::qkp1(8, g3::NFEN), Complex{});
    const auto depth_form = [](double H) { return 1.40525e-4 * H * H / 10.0; };
    for (int k = 1; k <= g3::NFEN; ++k) {
        EXPECT_EQ(g3::qkp1(9, k), Complex{}) << k;
        EXPECT_NEAR(g3::ev(8, k), depth_form(18.0), 1.0e-15) << k;
        // The profile node 8 formed, not one of the 19 m of node 9.
        EXPECT_EQ(g3::ev(9, k), g3::ev(8, k)) << k;
    }
}

TEST_F(VerticalSolution, ASpecifiedFlowNodeTakesTheUniformProfileOfItsFlux) {
    // Every node on a boundary of specified flow (type 12), the surface
    // falling from 0.3 to -0.2 m over 10 m: q = -(QN / H2) (c + i s) at
    // every level whatever the wind, the rotation and the old velocity.
    build_flat(10.0, 7, 60.0, 0.01);
    g3::IEVC = 10;
    for (int n = 1; n <= mesh::NP; ++n) {
        global::eta1(n) = 0.3;
        global::eta2(n) = -0.2;
    }
    global::corif.fill(1.0e-4);
    wind({2.0e-4, -1.0e-4});
    uniform_velocity({0.4, 0.3});
    const double c = 0.6, s = 0.8, QN = 2.0;
    all_on_flow_boundary(12, c, s, QN);
    march(1);
    const Complex expected = -(QN / 9.8) * Complex{c, s};
    for (int k = 1; k <= g3::NFEN; ++k) {
        EXPECT_NEAR(std::abs(g3::qkp1(5, k) - expected), 0.0, 1.0e-15) << k;
        // No viscosity was formed for it.
        EXPECT_EQ(g3::ev(5, k), 0.0) << k;
    }
}

TEST_F(VerticalSolution, AtASlippingFlowBoundaryTheNormalFlowIsHeldAtEveryLevel) {
    // A 10 m column of constant viscosity under a wind at 30 degrees, on a
    // rotating earth, every node on a boundary of type 0 with the normal
    // (c, s). With the normal component qn = Qn = -QN / H at every level the
    // tangential balance is nu qt'' = f Qn with qt(0) = 0 at the no-slip bed
    // and nu qt'(H) = tau_t at the surface:
    //   qt(z) = tau_t z / nu + (f Qn / nu) (z^2 / 2 - H z),
    // which the linear elements hold exactly at the levels.
    const double H = 10.0, nu = 0.01, f = 1.0e-4, c = 0.6, s = 0.8;
    const Complex tau = 1.0e-4 * std::polar(1.0, std::numbers::pi / 6.0);
    const double tau_t = -tau.real() * s + tau.imag() * c;
    for (const double QN : {0.0, 0.5}) {
        SCOPED_TRACE(QN);
        build_flat(H, 11, 3600.0, nu);
        global::corif.fill(f);
        wind(tau);
        all_on_flow_boundary(0, c, s, QN);
        // The first step: no normal flow gained from the wind.
        march(1);
        const double Qn = -QN / H;
        for (int k = 1; k <= g3::NFEN; ++k) {
            const Complex w = g3::qkp1(5, k) * Complex{c, -s};
            EXPECT_NEAR(w.real(), Qn, 1.0e-15) << k;
        }
        EXPECT_GT(std::abs(g3::qkp1(5, g3::NFEN)), 1.0e-3);
        march(300);
        for (int k = 1; k <= g3::NFEN; ++k) {
            const double z = above_bed(k, H);
            const Complex w = g3::q(5, k) * Complex{c, -s};
            const double qt = tau_t * z / nu + f * Qn / nu * (z * z / 2.0 - H * z);
            EXPECT_NEAR(w.real(), Qn, 1.0e-15) << k;
            EXPECT_NEAR(w.imag(), qt, 1.0e-9) << k;
        }
        reset();
    }
}

TEST_F(VerticalSolution, OneStepOfAUniformColumnTurnsByTheWeightedCoriolisFactor) {
    // No viscosity and a frictionless slipping bed: a uniform column stays
    // uniform, q' = (C0 q - dt (bpg + G)) / C1 with C1 = 1 + i f dt Alp1,
    // C0 = 1 - i f dt (1 - Alp1) and G the gradient of the head btp.
    struct Case {
        double alp1;
        Complex bpg;
        double head_slope_x, head_slope_y;
    };
    const Case cases[] = {
        {0.0, {}, 0.0, 0.0},
        {0.5, {}, 0.0, 0.0},
        {1.0, {}, 0.0, 0.0},
        {0.5, {2.0e-6, -1.0e-6}, 3.0e-5, -4.0e-5},
    };
    const double f = 1.0e-4, dt = 600.0;
    const Complex q0{0.3, -0.1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alp1);
        build_flat(20.0, 5, dt, 0.0);
        g3::IEVC = 0;
        g3::ISlip = 1;
        set_weights(c.alp1, 0.5, 0.5);
        global::corif.fill(f);
        uniform_velocity(q0);
        for (int n = 1; n <= mesh::NP; ++n) {
            g3::btp(n) = c.head_slope_x * mesh::X(n) + c.head_slope_y * mesh::Y(n);
            for (int k = 1; k <= g3::NFEN; ++k) g3::bpg(n, k) = c.bpg;
        }
        march(1);
        const Complex G{c.head_slope_x, c.head_slope_y};
        const Complex C1{1.0, f * dt * c.alp1}, C0{1.0, -f * dt * (1.0 - c.alp1)};
        const Complex expected = (C0 * q0 - dt * (c.bpg + G)) / C1;
        for (int n : {1, 5, 9})
            for (int k = 1; k <= g3::NFEN; ++k) EXPECT_NEAR(std::abs(g3::q(n, k) - expected), 0.0, 1.0e-14) << n;
        reset();
    }
}

TEST_F(VerticalSolution, VerticalAdvectionCarriesTheShearThroughTheSigmaSurfaces) {
    // A sheared column q = a sigma on a flat bed, no viscosity, no rotation,
    // a frictionless slipping bed. A uniform flow w0 through the sigma
    // surfaces moves the whole profile by one step of advection,
    // q' = q - dt w0 dq/dz with dq/dz = a / (H / 2); a vertical velocity
    // that only follows the rising surface carries nothing through them,
    // and the advection switch, the sponge or the advection-state attribute
    // turn the term off.
    struct Case {
        const char* name;
        bool rising;      // the surface rises and w follows the levels
        int ifnlct;
        double sponge;
        bool shallow;     // the advection-state attribute deeper than the bed
        bool carried;
    };
    const Case cases[] = {
        {"through the levels", false, 1, 1.0, false, true},
        {"with the levels", true, 1, 1.0, false, false},
        {"switched off", false, 0, 1.0, false, false},
        {"in the sponge", false, 1, 0.0, false, false},
        {"shallower than the attribute", false, 1, 1.0, true, false},
    };
    const double H = 8.0, dt = 120.0, w0 = 2.0e-4, rise = 1.0e-5;
    const Complex a{0.2, -0.1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build_flat(H, 6, dt, 0.0);
        g3::IEVC = 0;
        g3::ISlip = 1;
        global::ifnlct = global::ifnlcte = c.ifnlct;
        global::sponge.fill(c.sponge);
        nodalattributes::loadadvectionstate = c.shallow;
        nodalattributes::advectionstate.fill(H + 1.0);
        for (int n = 1; n <= mesh::NP; ++n) {
            if (c.rising) global::eta2(n) = rise * dt;
            for (int k = 1; k <= g3::NFEN; ++k) {
                g3::q(n, k) = a * g3::sigma(k);
                g3::wz(n, k) = c.rising ? (g3::sigma(k) + 1.0) / 2.0 * rise : w0;
            }
        }
        march(1);
        const Complex shift = c.carried ? dt * w0 * a / (H / 2.0) : Complex{};
        for (int k = 1; k <= g3::NFEN; ++k)
            EXPECT_NEAR(std::abs(g3::q(5, k) - (a * g3::sigma(k) - shift)), 0.0, 1.0e-15) << k;
        if (c.shallow) EXPECT_EQ(global::ifnlct, 0);
        reset();
    }
}

TEST_F(VerticalSolution, ASlippingBedUnderWindCarriesTheStressLinearly) {
    // No rotation, bottom stress tk q(1): at steady state the stress tau is
    // the same at every height, q(0) = tau / tk and q(z) = tau / tk +
    // tau z / nu; the bottom stress half old, half new.
    const double H = 10.0, nu = 0.01, tk = 2.0e-3;
    const Complex tau{1.0e-4, -5.0e-5};
    build_flat(H, 9, 3600.0, nu);
    g3::ISlip = 1;
    set_weights(1.0, 0.5, 1.0);
    global::tk.fill(tk);
    wind(tau);
    march(300);
    for (int k = 1; k <= g3::NFEN; ++k) {
        const Complex expected = tau / tk + tau * above_bed(k, H) / nu;
        EXPECT_NEAR(std::abs(g3::q(5, k) - expected), 0.0, 1.0e-9) << k;
    }
}

TEST_F(VerticalSolution, AWindDrivenColumnOnARotatingEarthReachesTheEkmanSpiral) {
    // Constant nu, no slip at the bed z = 0, stress tau at the surface z = H:
    //   i f q = nu q'',  q(0) = 0,  nu q'(H) = tau
    // gives q(z) = tau sinh(lambda z) / (nu lambda cosh(lambda H)) with
    // lambda = sqrt(i f / nu) = (1 + i) / delta, delta = sqrt(2 nu / f) =
    // 14.1 m. In water deep against delta, tanh(lambda H) ~ 1 and the
    // surface current tau delta (1 - i) / (2 nu) runs 45 degrees to the
    // right of the wind.
    const double H = 50.0, nu = 0.01, f = 1.0e-4;
    const Complex tau{1.0e-4, 0.0};
    build_flat(H, 51, 3600.0, nu);
    global::corif.fill(f);
    wind(tau);
    march(400);
    const Complex lambda = std::sqrt(Complex{0.0, f / nu});
    const auto ekman = [&](double z) { return tau * std::sinh(lambda * z) / (nu * lambda * std::cosh(lambda * H)); };
    const Complex surface = ekman(H);
    for (int k = 1; k <= g3::NFEN; ++k)
        EXPECT_NEAR(std::abs(g3::q(5, k) - ekman(above_bed(k, H))), 0.0, 0.01 * std::abs(surface)) << k;
    const double deflection = -std::arg(g3::q(5, g3::NFEN)) * 180.0 / std::numbers::pi;
    EXPECT_NEAR(deflection, 45.0, 0.5);
    EXPECT_NEAR(std::abs(g3::q(5, g3::NFEN)), 1.0e-4 * std::sqrt(2.0 * nu / f) / (std::sqrt(2.0) * nu), 2.0e-3);
}

}  // namespace
