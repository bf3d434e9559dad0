// The terms of the momentum equations one by one, in both forms, on one
// right triangle with nodes (0, 0), (L, 0), (0, L): with every other term
// switched off or zero, one step changes a node's velocity (or flux) by
// that term alone. The expected changes are worked out from the flow fields
// themselves: gradients of linear fields, values at the centroid, the
// gradients of the triangle's hat functions, and the Crank-Nicolson
// solution of the friction and Coriolis equations.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "momentum/momentum.hpp"
#include "nodalattr/nodalattr.hpp"
#include "support/core_setup.hpp"

namespace {

using testing_support::CoreState;
using testing_support::MeshNode;

constexpr double L = 100.0;
constexpr double dt = 30.0;
constexpr double g = 9.806650161743164;
// Twice the area of the triangle, and its centroid.
constexpr double A2 = L * L;
constexpr double xc = L / 3.0, yc = L / 3.0;
// The gradients of the hat functions 1 - x/L - y/L, x/L, y/L of the nodes.
constexpr double phix[3] = {-1.0 / L, 1.0 / L, 0.0};
constexpr double phiy[3] = {-1.0 / L, 0.0, 1.0 / L};

struct Gradient {
    double x, y;
};
// The gradient of the plane through the values f at the three nodes.
Gradient plane_gradient(const double f[3]) { return {(f[1] - f[0]) / L, (f[2] - f[0]) / L}; }
double mean(const double f[3]) { return (f[0] + f[1] + f[2]) / 3.0; }

// A linear velocity field u = u0 + ux x + uy y, v = v0 + vx x + vy y.
struct Flow {
    const char* name;
    double u0, ux, uy, v0, vx, vy;
    double u(double x, double y) const { return u0 + ux * x + uy * y; }
    double v(double x, double y) const { return v0 + vx * x + vy * y; }
};
// Shear in both components.
constexpr Flow sheared{"sheared", 0.5, 0.0, 1.0e-3, 0.2, -4.0e-4, 0.0};
// Solid-body rotation at 1e-3 rad/s about (-L/2, 3L/2), off the triangle.
constexpr Flow rotating{"rotating", 1.0e-3 * 1.5 * L, 0.0, -1.0e-3, 1.0e-3 * 0.5 * L, 1.0e-3, 0.0};
// Spreading from the origin, with some shear: the velocity divergence is
// not zero.
constexpr Flow spreading{"spreading", 0.3, 2.0e-4, 1.0e-3, -0.1, -4.0e-4, -3.0e-4};

class MomentumTerms : public CoreState {
protected:
    static const char* name(Form f) {
        return f == Form::NonConservative ? "non-conservative" : f == Form::ConservativeC1 ? "C1" : "C2";
    }

    // The triangle with the still-water depths dp at its nodes, everything
    // else as the core fixture sets it up (no friction, no Coriolis, no
    // viscosity, at rest, flat surface, finite amplitude on).
    void triangle(const double dp[3], Form form) {
        build({{0.0, 0.0, dp[0]}, {L, 0.0, dp[1]}, {0.0, L, dp[2]}}, {{1, 2, 3}}, dt);
        use_form(form);
        for (auto* a : {&global::wsx1, &global::wsy1, &global::wsx2, &global::wsy2, &global::pr1, &global::pr2})
            a->fill(0.0);
    }

    // Surfaces eta1, eta2 flat at the levels e1, e2.
    static void flat_surfaces(double e1, double e2) {
        global::eta1.fill(e1);
        global::eta2.fill(e2);
    }
    // The total depths of both levels at node i (0-based).
    static double H1(int i) { return mesh::DP(i + 1) + global::eta1(i + 1); }
    static double H2(int i) { return mesh::DP(i + 1) + global::eta2(i + 1); }

    // The flow of the current level, with its fluxes over the depth H1.
    static void start(const Flow& f) {
        using namespace global;
        for (int n = 1; n <= mesh::NP; ++n) {
            uu2(n) = f.u(mesh::X(n), mesh::Y(n));
            vv2(n) = f.v(mesh::X(n), mesh::Y(n));
            qx2(n) = uu2(n) * H1(n - 1);
            qy2(n) = vv2(n) * H1(n - 1);
        }
    }

    // The step's change of velocity (non-conservative form) or flux
    // (conservative form) at node i (0-based).
    static Gradient change(Form form, int i) {
        using namespace global;
        if (form == Form::NonConservative) return {uu2(i + 1) - uu1(i + 1), vv2(i + 1) - vv1(i + 1)};
        return {qx2(i + 1) - qx1(i + 1), qy2(i + 1) - qy1(i + 1)};
    }

    // The nodal values of the current level.
    static void nodal(const hyloma::Array1<double>& a, double f[3]) {
        for (int i = 0; i < 3; ++i) f[i] = a(i + 1);
    }
};

constexpr double uniform_depth[3] = {10.0, 10.0, 10.0};
constexpr double sloping_depth[3] = {10.0, 12.0, 9.0};

TEST_F(MomentumTerms, AdvectionOfShearedRotatingAndSpreadingFlowsInEveryForm) {
    // The non-conservative form takes the centroid velocity times the
    // velocity gradient; the second conservative form the product rule on
    // the element means of the flux and the velocity; the first the
    // gradients of the nodal products u QX, v QX, u QY, v QY.
    for (const Flow& flow : {sheared, rotating, spreading})
        for (Form form : {Form::NonConservative, Form::ConservativeC1, Form::ConservativeC2})
            for (int ifnlct : {1, 0}) {
                triangle(sloping_depth, form);
                global::ifnlfa = 0;
                global::ifnlct = ifnlct;
                start(flow);
                momentum_step();
                Gradient expected{0.0, 0.0};
                if (form == Form::NonConservative) {
                    const double u = flow.u(xc, yc), v = flow.v(xc, yc);
                    expected = {-dt * (u * flow.ux + v * flow.uy), -dt * (u * flow.vx + v * flow.vy)};
                } else {
                    double u[3], v[3], QX[3], QY[3];
                    for (int i = 0; i < 3; ++i) {
                        u[i] = global::uu1(i + 1);
                        v[i] = global::vv1(i + 1);
                        QX[i] = u[i] * mesh::DP(i + 1);
                        QY[i] = v[i] * mesh::DP(i + 1);
                    }
                    if (form == Form::ConservativeC1) {
                        double uQX[3], vQX[3], uQY[3], vQY[3];
                        for (int i = 0; i < 3; ++i) {
                            uQX[i] = u[i] * QX[i];
                            vQX[i] = v[i] * QX[i];
                            uQY[i] = u[i] * QY[i];
                            vQY[i] = v[i] * QY[i];
                        }
                        expected = {-dt * (plane_gradient(uQX).x + plane_gradient(vQX).y),
                                    -dt * (plane_gradient(uQY).x + plane_gradient(vQY).y)};
                    } else {
                        const double ubar = flow.u(xc, yc), vbar = flow.v(xc, yc);
                        const double div = flow.ux + flow.vy;
                        const Gradient gQX = plane_gradient(QX), gQY = plane_gradient(QY);
                        expected = {-dt * (ubar * gQX.x + vbar * gQX.y + mean(QX) * div),
                                    -dt * (ubar * gQY.x + vbar * gQY.y + mean(QY) * div)};
                    }
                }
                if (ifnlct == 0) expected = {0.0, 0.0};
                for (int i = 0; i < 3; ++i) {
                    const Gradient d = change(form, i);
                    EXPECT_NEAR(d.x, expected.x, 1.0e-13) << flow.name << " " << name(form) << " " << ifnlct;
                    EXPECT_NEAR(d.y, expected.y, 1.0e-13) << flow.name << " " << name(form) << " " << ifnlct;
                }
                TearDown();
                SetUp();
            }
}

TEST_F(MomentumTerms, LateralStressOfEveryStressFormInBothForms) {
    // EVM 5 m^2/s on a spreading, sheared flow over a sloping bed, with the
    // surface flat at different levels on the two time levels, so that the
    // flux and velocity gradients differ and H1 differs from H2. The lumped
    // Galerkin stress at node i is -3 dt (LXX_i dphi_i/dx + LXY_i dphi_i/dy),
    // over H1_i in the non-conservative form.
    enum Stress { IBPQ, IBPSQ, IBPV, IBPSV, None };
    const double nu = 5.0;
    for (Form form : {Form::NonConservative, Form::ConservativeC1})
        for (Stress s : {IBPQ, IBPSQ, IBPV, IBPSV, None}) {
            triangle(sloping_depth, form);
            global::CME_LS_IBPQ = s == IBPQ;
            global::CME_LS_IBPSQ = s == IBPSQ;
            global::CME_LS_IBPV = s == IBPV;
            global::CME_LS_IBPSV = s == IBPSV;
            nodalattributes::EVM.fill(nu);
            flat_surfaces(0.3, -0.2);
            start(spreading);
            momentum_step();

            double QX[3], QY[3];
            nodal(global::qx1, QX);
            nodal(global::qy1, QY);
            const bool velocity = s == IBPV || s == IBPSV;
            const Gradient gx = velocity ? Gradient{spreading.ux, spreading.uy} : plane_gradient(QX);
            const Gradient gy = velocity ? Gradient{spreading.vx, spreading.vy} : plane_gradient(QY);
            for (int i = 0; i < 3; ++i) {
                const double w = velocity ? H1(i) * nu : nu;
                double LXX = w * gx.x, LXY = w * gx.y, LYX = w * gy.x, LYY = w * gy.y;
                if (s == IBPSQ || s == IBPSV) LXY = LYX = w * (gx.y + gy.x) / 2.0;
                if (s == None) LXX = LXY = LYX = LYY = 0.0;
                Gradient expected{-3.0 * dt * (LXX * phix[i] + LXY * phiy[i]),
                                  -3.0 * dt * (LYX * phix[i] + LYY * phiy[i])};
                if (form == Form::NonConservative) expected = {expected.x / H1(i), expected.y / H1(i)};
                const Gradient d = change(form, i);
                EXPECT_NEAR(d.x, expected.x, 1.0e-13) << name(form) << " stress form " << s << " node " << i + 1;
                EXPECT_NEAR(d.y, expected.y, 1.0e-13) << name(form) << " stress form " << s << " node " << i + 1;
                if (s != None) {
                    EXPECT_GT(std::fabs(expected.x) + std::fabs(expected.y), 1.0e-5);
                }
            }
            TearDown();
            SetUp();
        }
}

TEST_F(MomentumTerms, SmagorinskyViscosityBoundedAndUnbounded) {
    // The coefficient 0.2 times the area times the strain magnitude of the
    // sheared and stretched flow: 0.2 * 5000 * sqrt(6.1e-7) = 0.781 m^2/s,
    // unless a bound takes over.
    struct Case {
        Form form;
        bool csmag_eh, smag_comp;
        double lower, upper;
        double nu;
    };
    const double coefficient = 0.2;
    const double strain = std::hypot(spreading.uy + spreading.vx, spreading.ux - spreading.vy);
    const double smag = coefficient * (A2 / 2.0) * strain;
    for (const Case& c : {Case{Form::NonConservative, false, false, 1.0e-8, 100.0, coefficient},
                          Case{Form::NonConservative, true, false, 1.0e-8, 0.5, smag},
                          Case{Form::NonConservative, false, true, 1.0e-8, 100.0, smag},
                          Case{Form::NonConservative, false, true, 1.0e-8, 0.5, 0.5},
                          Case{Form::ConservativeC2, true, true, 2.0, 100.0, 2.0},
                          Case{Form::ConservativeC2, true, false, 2.0, 100.0, smag}}) {
        triangle(uniform_depth, c.form);
        global::csmag_eh = c.csmag_eh;
        global::SMAG_COMP_FLAG = c.smag_comp;
        global::smag_lower_lim = c.lower;
        global::smag_upper_lim = c.upper;
        nodalattributes::EVM.fill(coefficient);
        start(spreading);
        momentum_step();
        for (int i = 0; i < 3; ++i) {
            // The velocity stress form of the core fixture.
            const double w = H1(i) * c.nu;
            Gradient expected{-3.0 * dt * w * (spreading.ux * phix[i] + spreading.uy * phiy[i]),
                              -3.0 * dt * w * (spreading.vx * phix[i] + spreading.vy * phiy[i])};
            if (c.form == Form::NonConservative) expected = {expected.x / H1(i), expected.y / H1(i)};
            const Gradient d = change(c.form, i);
            EXPECT_NEAR(d.x, expected.x, 1.0e-13) << c.csmag_eh << c.smag_comp << " " << c.upper;
            EXPECT_NEAR(d.y, expected.y, 1.0e-13) << c.csmag_eh << c.smag_comp << " " << c.upper;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(MomentumTerms, SurfaceSlopeOfBothLevelsWithPressureTidalPotentialAndCorrection) {
    // Two surfaces of different slopes and levels. The non-conservative
    // form accelerates by -g/2 (dE1/dx + dE2/dx); the conservative form
    // weights each level's slope by that level's mean depth. With winds
    // the pressure (as metres of water) belongs to the surface, the tidal
    // potential is taken off it, and the dynamic water level correction
    // only in the non-conservative form.
    struct Case {
        Form form;
        int nws, nrs;
        bool tip, correction;
    };
    for (const Case& c : {Case{Form::NonConservative, 0, 0, false, false}, Case{Form::ConservativeC1, 0, 0, false, false},
                          Case{Form::NonConservative, 1, 0, true, true}, Case{Form::ConservativeC2, 1, 0, true, true},
                          Case{Form::NonConservative, 0, 1, false, false}}) {
        triangle(sloping_depth, c.form);
        using namespace global;
        NWS = c.nws;
        NRS = c.nrs;
        CTIP = c.tip;
        usingdynamicwaterlevelcorrection = c.correction;
        hyloma::allocate(tip1, "tip1", mesh::NP, 0.0);
        hyloma::allocate(tip2, "tip2", mesh::NP, 0.0);
        hyloma::allocate(dynamicwaterlevelcorrection1, "dynamicwaterlevelcorrection1", mesh::NP, 0.0);
        hyloma::allocate(dynamicwaterlevelcorrection2, "dynamicwaterlevelcorrection2", mesh::NP, 0.0);
        double E1[3], E2[3], h1[3], h2[3];
        for (int i = 0; i < 3; ++i) {
            const int n = i + 1;
            const double x = mesh::X(n), y = mesh::Y(n);
            eta1(n) = 0.5 + 2.0e-4 * x - 1.0e-4 * y;
            eta2(n) = -0.3 - 1.0e-4 * x + 3.0e-4 * y;
            pr1(n) = 1.0e-4 * x + 2.0e-4 * y;
            pr2(n) = -2.0e-4 * y;
            tip1(n) = 3.0e-5 * y;
            tip2(n) = 1.0e-5 * x - 2.0e-5 * y;
            dynamicwaterlevelcorrection1(n) = -4.0e-5 * x;
            dynamicwaterlevelcorrection2(n) = 5.0e-5 * y;
            E1[i] = eta1(n);
            E2[i] = eta2(n);
            if (c.nws != 0) {
                E1[i] += pr1(n);
                E2[i] += pr2(n);
            }
            if (c.correction && c.form == Form::NonConservative) {
                E1[i] -= dynamicwaterlevelcorrection1(n);
                E2[i] -= dynamicwaterlevelcorrection2(n);
            }
            if (c.tip) {
                E1[i] -= tip1(n);
                E2[i] -= tip2(n);
            }
            h1[i] = H1(i);
            h2[i] = H2(i);
        }
        momentum_step();
        const Gradient s1 = plane_gradient(E1), s2 = plane_gradient(E2);
        const Gradient expected = c.form == Form::NonConservative
                                      ? Gradient{-g / 2.0 * dt * (s1.x + s2.x), -g / 2.0 * dt * (s1.y + s2.y)}
                                      : Gradient{-g / 2.0 * dt * (mean(h2) * s2.x + mean(h1) * s1.x),
                                                 -g / 2.0 * dt * (mean(h2) * s2.y + mean(h1) * s1.y)};
        for (int i = 0; i < 3; ++i) {
            const Gradient d = change(c.form, i);
            EXPECT_NEAR(d.x, expected.x, 1.0e-13 * (1.0 + std::fabs(expected.x))) << name(c.form) << " " << c.nws;
            EXPECT_NEAR(d.y, expected.y, 1.0e-13 * (1.0 + std::fabs(expected.y))) << name(c.form) << " " << c.nws;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(MomentumTerms, SurfaceStressOverTheDepthOfEachLevelOrAsAFlux) {
    // Kinematic stresses that differ from node to node and between the
    // levels, on a bed where H1 differs from H2. Either forcing switch
    // brings the stress in; without winds the pressure stays out of the
    // surface slope.
    struct Case {
        Form form;
        int nws, nrs, ifwind;
    };
    for (const Case& c : {Case{Form::NonConservative, 1, 0, 1}, Case{Form::ConservativeC1, 1, 0, 1},
                          Case{Form::NonConservative, 0, 1, 1}, Case{Form::ConservativeC2, 0, 1, 1},
                          Case{Form::NonConservative, 0, 0, 1}, Case{Form::NonConservative, 1, 0, 0},
                          Case{Form::ConservativeC1, 0, 1, 0}}) {
        triangle(sloping_depth, c.form);
        using namespace global;
        NWS = c.nws;
        NRS = c.nrs;
        ifwind = c.ifwind;
        flat_surfaces(0.3, -0.2);
        const double sx1[3] = {1.0e-4, 2.0e-4, 3.0e-4}, sx2[3] = {4.0e-4, -1.0e-4, 2.0e-4};
        const double sy1[3] = {-2.0e-4, 5.0e-5, 1.0e-4}, sy2[3] = {3.0e-4, 1.5e-4, -2.5e-4};
        for (int i = 0; i < 3; ++i) {
            wsx1(i + 1) = sx1[i];
            wsx2(i + 1) = sx2[i];
            wsy1(i + 1) = sy1[i];
            wsy2(i + 1) = sy2[i];
            // A pressure slope, which only winds put into the surface.
            pr1(i + 1) = pr2(i + 1) = c.nws != 0 ? 0.1 : 1.0e-3 * mesh::X(i + 1);
        }
        momentum_step();
        for (int i = 0; i < 3; ++i) {
            Gradient expected{0.0, 0.0};
            if ((c.nws != 0 || c.nrs != 0) && c.ifwind != 0) {
                if (c.form == Form::NonConservative)
                    expected = {dt / 2.0 * (sx1[i] / H1(i) + sx2[i] / H2(i)), dt / 2.0 * (sy1[i] / H1(i) + sy2[i] / H2(i))};
                else
                    expected = {dt / 2.0 * (sx1[i] + sx2[i]), dt / 2.0 * (sy1[i] + sy2[i])};
            }
            const Gradient d = change(c.form, i);
            EXPECT_NEAR(d.x, expected.x, 1.0e-16) << name(c.form) << " " << c.nws << c.nrs << c.ifwind << " " << i;
            EXPECT_NEAR(d.y, expected.y, 1.0e-16) << name(c.form) << " " << c.nws << c.nrs << c.ifwind << " " << i;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(MomentumTerms, SurfaceStressLeavesANodeWithoutWaterAtRest) {
    // Node 3 has no water at all, dry or (left so by the wetting) wet: its
    // stress cannot be divided by its depth, and it must stay at rest
    // (never NaN); the other nodes take their stress.
    for (bool dry : {true, false}) {
        const double dp[3] = {10.0, 8.0, 0.0};
        triangle(dp, Form::NonConservative);
        using namespace global;
        NWS = 1;
        ifwind = 1;
        flat_surfaces(0.0, 0.0);
        wsx1.fill(2.0e-4);
        wsx2.fill(3.0e-4);
        wsy1.fill(-1.0e-4);
        wsy2.fill(3.0e-4);
        if (dry) nodecode(3) = 0;
        momentum_step();
        for (double value : {uu2(3), vv2(3), qx2(3), qy2(3)}) {
            EXPECT_TRUE(std::isfinite(value)) << dry;
            EXPECT_EQ(value, 0.0) << dry;
        }
        EXPECT_DOUBLE_EQ(uu2(2), dt / 2.0 * (2.0e-4 / 8.0 + 3.0e-4 / 8.0)) << dry;
        EXPECT_DOUBLE_EQ(vv2(1), dt / 2.0 * (-1.0e-4 / 10.0 + 3.0e-4 / 10.0)) << dry;
        TearDown();
        SetUp();
    }
}

TEST_F(MomentumTerms, BaroclinicGradientByItsSwitchOrAlwaysTimesTheNewDepth) {
    struct Case {
        Form form;
        bool baroclinic;
    };
    const double bx[3] = {1.0e-5, -2.0e-5, 3.0e-5}, by[3] = {-4.0e-6, 5.0e-6, 2.0e-5};
    for (const Case& c : {Case{Form::NonConservative, true}, Case{Form::NonConservative, false},
                          Case{Form::ConservativeC1, true}, Case{Form::ConservativeC2, false}}) {
        triangle(sloping_depth, c.form);
        using namespace global;
        CBaroclinic = c.baroclinic;
        flat_surfaces(0.3, -0.2);
        for (int i = 0; i < 3; ++i) {
            vidbcpdxoh(i + 1) = bx[i];
            vidbcpdyoh(i + 1) = by[i];
        }
        momentum_step();
        for (int i = 0; i < 3; ++i) {
            Gradient expected{0.0, 0.0};
            if (c.form != Form::NonConservative)
                expected = {-dt * bx[i] * H2(i), -dt * by[i] * H2(i)};
            else if (c.baroclinic)
                expected = {-dt * bx[i], -dt * by[i]};
            const Gradient d = change(c.form, i);
            EXPECT_NEAR(d.x, expected.x, 1.0e-15) << name(c.form) << " " << c.baroclinic;
            EXPECT_NEAR(d.y, expected.y, 1.0e-15) << name(c.form) << " " << c.baroclinic;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(MomentumTerms, FrictionAndCoriolisAreCrankNicolsonOfTheirEquations) {
    // A uniform flow under du/dt = -K u with K = [[txx, txy - f], [txy + f,
    // tyy]] (the friction tensor and Coriolis; in the conservative form the
    // scalar friction tk and the fluxes): one step solves
    // (I + dt/2 K) u' = (I - dt/2 K) u.
    struct Case {
        Form form;
        double txx, tyy, txy, tk, f;
    };
    for (const Case& c : {Case{Form::NonConservative, 2.0e-3, 1.0e-3, 5.0e-4, 0.0, 1.0e-4},
                          Case{Form::NonConservative, 1.0e-3, 1.0e-3, 0.0, 1.0e-3, -1.2e-4},
                          Case{Form::ConservativeC1, 4.0e-3, 4.0e-3, 4.0e-4, 2.0e-3, 1.0e-4},
                          Case{Form::ConservativeC2, 0.0, 0.0, 0.0, 1.0e-3, -2.0e-4}}) {
        triangle(uniform_depth, c.form);
        using namespace global;
        for (int n = 1; n <= mesh::NP; ++n) {
            tkm(1, n) = c.txx;
            tkm(2, n) = c.tyy;
            tkm(3, n) = c.txy;
            tk(n) = c.tk;
            corif(n) = c.f;
        }
        start({"uniform", 0.4, 0.0, 0.0, -0.3, 0.0, 0.0});
        momentum_step();
        const bool nc = c.form == Form::NonConservative;
        const double K[2][2] = {{nc ? c.txx : c.tk, (nc ? c.txy : 0.0) - c.f},
                                {(nc ? c.txy : 0.0) + c.f, nc ? c.tyy : c.tk}};
        const double h = dt / 2.0;
        const double a = 1.0 + h * K[0][0], b = h * K[0][1], cc = h * K[1][0], d = 1.0 + h * K[1][1];
        for (int n = 1; n <= mesh::NP; ++n) {
            const double x = nc ? uu1(n) : qx1(n), y = nc ? vv1(n) : qy1(n);
            const double rx = (1.0 - h * K[0][0]) * x - h * K[0][1] * y;
            const double ry = -h * K[1][0] * x + (1.0 - h * K[1][1]) * y;
            const double det = a * d - b * cc;
            EXPECT_NEAR(nc ? uu2(n) : qx2(n), (d * rx - b * ry) / det, 1.0e-15 * (nc ? 1.0 : 10.0)) << name(c.form);
            EXPECT_NEAR(nc ? vv2(n) : qy2(n), (a * ry - cc * rx) / det, 1.0e-15 * (nc ? 1.0 : 10.0)) << name(c.form);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(MomentumTerms, AreaIntegrationOfTheAdvectionOfARotatingFlow) {
    // Node 1 and node 2 lie in the triangle and in a second one three times
    // as large below it, whose centroid is further from the centre of
    // rotation; the outward acceleration of each element is that at its
    // centroid. The corrected integration weights the two elements by area,
    // the original one equally; nodes 3 and 4 each see one element.
    const double h = 10.0;
    for (Form form : {Form::NonConservative, Form::ConservativeC2})
        for (bool corrected : {true, false}) {
            build({{0.0, 0.0, h}, {L, 0.0, h}, {0.0, L, h}, {0.0, -3.0 * L, h}}, {{1, 2, 3}, {2, 1, 4}}, dt);
            use_form(form);
            global::ifnlfa = 0;
            global::ifnlct = 1;
            global::CME_AreaInt_Corr = corrected;
            global::CME_AreaInt_Orig = !corrected;
            start(rotating);
            momentum_step();
            auto acceleration = [&](double x, double y) {
                const double u = rotating.u(x, y), v = rotating.v(x, y);
                return Gradient{-(u * rotating.ux + v * rotating.uy), -(u * rotating.vx + v * rotating.vy)};
            };
            const Gradient a1 = acceleration(L / 3.0, L / 3.0), a2 = acceleration(L / 3.0, -L);
            const double w1 = 1.0, w2 = corrected ? 3.0 : 1.0;
            const Gradient shared{(w1 * a1.x + w2 * a2.x) / (w1 + w2), (w1 * a1.y + w2 * a2.y) / (w1 + w2)};
            const double scale = form == Form::NonConservative ? dt : dt * h;
            const Gradient expected[4] = {shared, shared, a1, a2};
            for (int n = 1; n <= 4; ++n) {
                const Gradient d = change(form, n - 1);
                EXPECT_NEAR(d.x, scale * expected[n - 1].x, 1.0e-13) << name(form) << " " << corrected << " " << n;
                EXPECT_NEAR(d.y, scale * expected[n - 1].y, 1.0e-13) << name(form) << " " << corrected << " " << n;
            }
            TearDown();
            SetUp();
        }
}

// The corrector of the predictor-corrector scheme: the non-conservative
// equations once more, with its own friction and advection.
class MomentumCorrector : public MomentumTerms {
protected:
    // The triangle at rest under the corrector alone.
    void corrector_triangle() {
        triangle(uniform_depth, Form::NonConservative);
        global::CME_New_NC = false;
        global::CPRECOR = true;
        hyloma::deallocate(momentum::auv);
        momentum::initmomentumeq();
    }
    // One corrector step from level k in the state of flow f1, the old level
    // f0 and the predicted level f2 (velocities; fluxes over the depth).
    static void corrector_step(const Flow& f0, const Flow& f1, const Flow& f2) {
        using namespace global;
        for (int n = 1; n <= mesh::NP; ++n) {
            const double x = mesh::X(n), y = mesh::Y(n);
            uu0(n) = f0.u(x, y);
            vv0(n) = f0.v(x, y);
            uu1(n) = f1.u(x, y);
            vv1(n) = f1.v(x, y);
            uu2(n) = f2.u(x, y);
            vv2(n) = f2.v(x, y);
            qx1(n) = uu1(n) * H1(n - 1);
            qy1(n) = vv1(n) * H1(n - 1);
            mom_lv_x(n) = mom_lv_y(n) = 0.0;
        }
        momentum::solvemomentumeq();
    }
};

TEST_F(MomentumCorrector, FrictionIsExplicitInTheCurrentAndImplicitInThePredictedLevel) {
    // A uniform flow under du/dt = -tk u + f v, dv/dt = -tk v - f u: the
    // friction of level k (tk) acts on u, that of the predicted level (tk2)
    // on u', Coriolis on their mean; the friction tensor with its internal
    // tide part is not used.
    corrector_triangle();
    using namespace global;
    const double tk_now = 2.0e-3, tk_new = 5.0e-3, f = 1.0e-4;
    for (int n = 1; n <= mesh::NP; ++n) {
        tk(n) = tk_now;
        tk2(n) = tk_new;
        corif(n) = f;
        tkm(1, n) = tkm(2, n) = 1.0;
        tkm(3, n) = 0.5;
    }
    const Flow uniform{"uniform", 0.4, 0.0, 0.0, -0.3, 0.0, 0.0};
    corrector_step(uniform, uniform, uniform);
    const double h = dt / 2.0;
    // (1 + h tk2) u' - h f v' = (1 - h tk) u + h f v
    // h f u' + (1 + h tk2) v' = (1 - h tk) v - h f u
    const double a = 1.0 + h * tk_new, b = -h * f;
    const double rx = (1.0 - h * tk_now) * 0.4 + h * f * -0.3;
    const double ry = (1.0 - h * tk_now) * -0.3 - h * f * 0.4;
    for (int n = 1; n <= mesh::NP; ++n) {
        EXPECT_NEAR(uu2(n), (a * rx - b * ry) / (a * a + b * b), 1.0e-15) << n;
        EXPECT_NEAR(vv2(n), (a * ry + b * rx) / (a * a + b * b), 1.0e-15) << n;
        EXPECT_NEAR(qx2(n), uu2(n) * H2(n - 1), 1.0e-14) << n;
    }
}

TEST_F(MomentumCorrector, AdvectionIsTheMeanOfTheCurrentAndThePredictedLevel) {
    // The change of a corrector step is half the advective change of a
    // plain step from level k and half that from the predicted level; the
    // old level has no weight.
    auto plain_change = [&](const Flow& f) {
        triangle(uniform_depth, Form::NonConservative);
        global::ifnlct = 1;
        start(f);
        momentum_step();
        Gradient d[3];
        for (int i = 0; i < 3; ++i) d[i] = change(Form::NonConservative, i);
        TearDown();
        SetUp();
        return std::array<Gradient, 3>{d[0], d[1], d[2]};
    };
    const auto now = plain_change(sheared), predicted = plain_change(rotating);
    corrector_triangle();
    global::ifnlct = 1;
    corrector_step(spreading, sheared, rotating);
    for (int i = 0; i < 3; ++i) {
        const Gradient d = change(Form::NonConservative, i);
        EXPECT_NEAR(d.x, 0.5 * now[i].x + 0.5 * predicted[i].x, 1.0e-14) << i;
        EXPECT_NEAR(d.y, 0.5 * now[i].y + 0.5 * predicted[i].y, 1.0e-14) << i;
    }
}

}  // namespace
