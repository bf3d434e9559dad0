// The vertical eddy viscosity of a 3D column: every algebraic form of IEVC
// with its minimum, the roughness that stands in for one that is not
// positive, and the level 2.5 turbulence closure: the start of a new node,
// the stability functions, the bounds of the length scale, the Charnock
// surface, and steady open-channel flow driven to equilibrium by a column
// momentum solve written here.
#include "turbulence_3d/eddy_viscosity.hpp"
#include "turbulence_3d/turbulence_closure.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "io/units.hpp"
#include "nodalattr/nodalattr.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "vertical/sigma_grid.hpp"
#include "vertical/tridiagonal.hpp"

namespace {

namespace g3 = global_3dvs;
using turbulence_3d::b123;

constexpr double kappa = 0.41;
constexpr double f_kappa = static_cast<double>(0.41f);

// The count of the times text appears in s.
int count_of(const std::string& s, const std::string& text) {
    int n = 0;
    for (auto at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) ++n;
    return n;
}

std::vector<double> uniform_sigma(int n) {
    std::vector<double> s(n);
    for (int k = 0; k < n; ++k) s[k] = -1.0 + 2.0 * k / (n - 1);
    return s;
}

class EddyViscosityColumn : public testing_support::LogCapture {
protected:
    // nodes columns on the levels given, with their weights; the step and the
    // closure's weights set, no buoyancy.
    void build(const std::vector<double>& levels, int nodes = 1) {
        sizes::MNP = nodes;
        g3::NFEN = static_cast<int>(levels.size());
        sizes::mnfen = g3::NFEN;
        g3::alloc_3dvs(0, 0);
        for (int k = 1; k <= g3::NFEN; ++k) g3::sigma(k) = levels[k - 1];
        const auto n = static_cast<std::size_t>(g3::NFEN);
        vertical::lumped_weights({g3::sigma.data(), n}, {g3::lvn.data(), n});
        vertical::mass_matrix({g3::sigma.data(), n}, g3::inm);
        g3::gorho = global::g / 1000.0;
        g3::delt = 60.0;
        g3::theta1 = 0.75;
        g3::theta2 = 0.6;
        global::IDEN = 0;
    }
    // A column already turbulent: q^2 and l at every level.
    static void hot(int node, double q2, double l) {
        for (int k = 1; k <= g3::NFEN; ++k) {
            g3::q20(node, k) = q2;
            g3::l(node, k) = l;
        }
    }
    static void cold(int node) { g3::q20(node, 1) = g3::l(node, 1) = -9999.0; }
    static double sigma(int k) { return g3::sigma(k); }
};

// --- The algebraic forms ----------------------------------------------------------

TEST_F(EddyViscosityColumn, EachAlgebraicFormGivesItsProfile) {
    // Level 2 lies in the lowest fifth of the depth, level 3 above it.
    build({-1.0, -0.8, -0.5, 0.0, 0.5, 1.0});
    const double H = 10.0, U = 0.6, V = -0.8, z0 = 0.02;
    const double tbx = 3.0e-4, tby = -4.0e-4, tsx = 0.0, tsy = 1.2e-3;
    g3::EVCon = 0.003;
    g3::EVMin = 0.0;
    const double ub = std::sqrt(5.0e-4), us = std::sqrt(1.2e-3), speed = 1.0;
    const double depth_form = 1.40525e-4 * H * H / 10.0;
    const double uf = static_cast<double>(0.205f) * (ub + us);
    enum Shape { uniform, linear, ramp };
    struct Case { int ievc; Shape shape; double bottom, top; };
    const Case cases[] = {
        {10, uniform, 0.0, depth_form},
        {11, ramp, depth_form / 100.0, depth_form},
        {20, linear, f_kappa * ub * z0, f_kappa * ub * H},
        {21, ramp, f_kappa * ub * z0, 0.2 * f_kappa * ub * H},
        {22, ramp, uf * z0, 0.2 * uf * H},
        {23, uniform, 0.0, static_cast<double>(0.05f) * (ub + us) * H},
        {30, uniform, 0.0, static_cast<double>(0.025f) * H * speed / 9.001},
        {31, uniform, 0.0, 0.003 * H * speed},
        {32, ramp, static_cast<double>(0.025f) * H * speed / 9.001 / 1000.0,
         static_cast<double>(0.025f) * H * speed / 9.001},
        {33, ramp, 0.003 * H * speed / 1000.0, 0.003 * H * speed},
        {40, uniform, 0.0, 2.0 * speed * speed / 9.001},
        {41, uniform, 0.0, 0.003 * speed * speed},
        {42, ramp, 2.0 * H * speed * speed / 9.001 / 1000.0, 2.0 * H * speed * speed / 9.001},
        {43, ramp, 0.003 * speed * speed / 1000.0, 0.003 * speed * speed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("IEVC " + std::to_string(c.ievc));
        g3::IEVC = c.ievc;
        g3::evtot.fill(-1.0);
        eddyvis(H, U, V, tsx, tsy, tbx, tby, 1, 7, z0);
        for (int k = 1; k <= g3::NFEN; ++k) {
            double expected = c.top;
            if (c.shape == linear) {
                expected = k == 1 ? c.bottom : c.bottom + (sigma(k) + 1.0) * (c.top - c.bottom) / 2.0;
            } else if (c.shape == ramp) {
                expected = k == 1 ? c.bottom : sigma(k) <= -0.6 ? c.bottom + (sigma(k) + 1.0) * (c.top - c.bottom) / 0.4 : c.top;
            }
            EXPECT_NEAR(g3::evtot(k), expected, 1e-13 * c.top) << "level " << k;
        }
        // The ramp reaches halfway at sigma -0.8.
        if (c.shape == ramp) {
            EXPECT_NEAR(g3::evtot(2), (c.bottom + c.top) / 2.0, 1e-13 * c.top);
        }
    }
    // The values in figures: IEVC 40 and 42 at 1 m/s in 10 m of water, 11 in 10 m.
    g3::IEVC = 40;
    eddyvis(3.0, U, V, tsx, tsy, tbx, tby, 1, 7, z0);
    EXPECT_NEAR(g3::evtot(4), 0.22220, 5e-5);
    g3::IEVC = 42;
    eddyvis(H, U, V, tsx, tsy, tbx, tby, 1, 7, z0);
    EXPECT_NEAR(g3::evtot(6), 2.2220, 5e-4);
    EXPECT_NEAR(g3::evtot(1), 0.0022220, 5e-7);
    g3::IEVC = 11;
    eddyvis(H, U, V, tsx, tsy, tbx, tby, 1, 7, z0);
    EXPECT_DOUBLE_EQ(g3::evtot(6), 1.40525e-3);
    EXPECT_DOUBLE_EQ(g3::evtot(1), 1.40525e-5);
}

TEST_F(EddyViscosityColumn, EveryProfileIsRaisedToTheMinimum) {
    build({-1.0, -0.8, -0.5, 0.0, 0.5, 1.0});
    g3::EVMin = 0.01;
    // A ramp: the bottom value 0.002222 is raised, the rest stands.
    g3::IEVC = 42;
    eddyvis(10.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1, 1, 0.01);
    EXPECT_EQ(g3::evtot(1), 0.01);
    EXPECT_NEAR(g3::evtot(2), (2.0 * 10.0 / 9.001) * (1.0 + 1e-3) / 2.0, 1e-12);
    // The profile of the control file is itself raised, from the first call on.
    g3::IEVC = 0;
    const double read_in[] = {1e-4, 0.02, 0.005, 0.5, 1.0, 0.001};
    for (int k = 1; k <= 6; ++k) g3::evtot(k) = read_in[k - 1];
    for (int call = 0; call < 2; ++call) {
        eddyvis(10.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1, call, 0.01);
        for (int k = 1; k <= 6; ++k) EXPECT_EQ(g3::evtot(k), std::max(read_in[k - 1], 0.01)) << "level " << k;
    }
    // IEVC 1 writes EVCon on the first call only; the minimum still holds.
    g3::IEVC = 1;
    g3::EVCon = 0.05;
    eddyvis(10.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1, 1, 0.01);
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(g3::evtot(k), 0.05);
    g3::EVCon = 0.2;
    eddyvis(10.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 2, 2, 0.01);
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(g3::evtot(k), 0.05);
    g3::EVMin = 0.08;
    eddyvis(10.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1, 3, 0.01);
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(g3::evtot(k), 0.08);
}

TEST_F(EddyViscosityColumn, ARoughnessThatIsNotPositiveIsReplacedByZ0BWithOneWarning) {
    build({-1.0, -0.5, 0.0, 0.5, 1.0}, 3);
    g3::Z0B = 0.004;
    g3::EVMin = 0.0;
    g3::IEVC = 20;
    const double ub = std::sqrt(1.0e-3);
    for (double z0 : {0.0, -0.01, 0.0}) {
        eddyvis(8.0, 0.0, 0.0, 0.0, 0.0, 1.0e-3, 0.0, 2, 1, z0);
        EXPECT_NEAR(g3::evtot(1), f_kappa * ub * 0.004, 1e-15);
    }
    eddyvis(8.0, 0.0, 0.0, 0.0, 0.0, 1.0e-3, 0.0, 2, 1, 0.02);
    EXPECT_NEAR(g3::evtot(1), f_kappa * ub * 0.02, 1e-15);
    EXPECT_EQ(count_of(log(), "WARNING"), 1) << log();
    EXPECT_NE(log().find("The bottom roughness length 0 at node 2 is not positive; the bottom roughness length Z0B = "
                         "0.004 is used in its place"),
              std::string::npos)
        << log();

    // The roughness of the vertical solution from the nodal attributes.
    nodalattributes::numofnodes = 3;
    nodalattributes::allocatenodalattributes();
    const double Hm = 6.0, n = 0.025;
    const double manning_z0 = Hm * std::exp(-(1.0 + 0.41 * std::pow(Hm, 1.0 / 6.0) / (std::sqrt(global::g) * n)));
    EXPECT_EQ(turbulence_3d::bottom_roughness(1, Hm), 0.004);
    nodalattributes::loadmanningsn = true;
    nodalattributes::manningsn(1) = n;
    nodalattributes::manningsn(3) = -0.02;
    EXPECT_DOUBLE_EQ(turbulence_3d::bottom_roughness(1, Hm), manning_z0);
    EXPECT_GT(manning_z0, 1e-4);
    EXPECT_LT(manning_z0, 1e-2);
    EXPECT_EQ(turbulence_3d::bottom_roughness(3, Hm), 0.004);
    nodalattributes::loadz0b_var = true;
    nodalattributes::z0b_var(1) = 0.03;
    nodalattributes::z0b_var(2) = 0.0;
    EXPECT_EQ(turbulence_3d::bottom_roughness(1, Hm), 0.03);
    EXPECT_EQ(turbulence_3d::bottom_roughness(2, Hm), 0.004);
    EXPECT_EQ(count_of(log(), "WARNING"), 1) << log();
}

// --- The turbulence closure ----------------------------------------------------------

TEST(StabilityFunctions, NeutralValuesTheCapAndTheFunctionsOfTheClosureConstants) {
    using turbulence_3d::stability_functions;
    EXPECT_EQ(stability_functions(0.0).sm, 0.39327);
    EXPECT_EQ(stability_functions(0.0).sh, 0.49393);
    for (double gh : {0.02329999953508377, 0.0234, 0.5, 40.0}) {
        EXPECT_EQ(stability_functions(gh).sm, 1.9520612204729988) << gh;
        EXPECT_EQ(stability_functions(gh).sh, 2.571892819847189) << gh;
    }
    // The functions of Galperin et al. (1988) written from A1, A2, B1, B2, C1.
    const double A1 = 0.92, A2 = 0.74, B1 = 16.6, B2 = 10.1, C1 = 0.08;
    for (double gh : {-2.0, -0.3, -0.02, 0.005, 0.02}) {
        const double sh = A2 * (1.0 - 6.0 * A1 / B1) / (1.0 - 3.0 * A2 * gh * (6.0 * A1 + B2));
        const double sm = (A1 * (1.0 - 3.0 * C1 - 6.0 * A1 / B1) + sh * gh * (18.0 * A1 * A1 + 9.0 * A1 * A2)) /
                          (1.0 - 9.0 * A1 * A2 * gh);
        EXPECT_NEAR(stability_functions(gh).sh / sh, 1.0, 2e-4) << gh;
        EXPECT_NEAR(stability_functions(gh).sm / sm, 1.0, 2e-4) << gh;
    }
}

TEST_F(EddyViscosityColumn, ANewNodeStartsFromTheFloorOfQ2AndTheLinearLength) {
    build(uniform_sigma(9), 2);
    g3::IEVC = 50;
    g3::EVMin = 0.0;
    g3::Z0S = 2.0;
    const double z0 = 0.5, H = 10.0;
    cold(2);
    // With no time passing, the new state is the state the node starts
    // from, once the bed value is that state's: q^2 = B1^(2/3) |tau_b|.
    g3::delt = 0.0;
    const double tb = 1.0e-8 / b123;
    eddyvis(H, 0.3, 0.1, 0.0, 0.0, tb * 0.6, tb * 0.8, 2, 1, z0);
    for (int k = 1; k <= g3::NFEN; ++k) {
        SCOPED_TRACE("level " + std::to_string(k));
        const double l = kappa * ((1.0 - sigma(k)) * z0 + (1.0 + sigma(k)) * 2.0) / 2.0;
        EXPECT_NEAR(g3::q20(2, k), 1.0e-8, 1e-20);
        EXPECT_NEAR(g3::l(2, k), l, 1e-12);
        // Neutral water: S_M(0) and S_H(0).
        EXPECT_NEAR(g3::evtot(k), 0.39327 * 1.0e-4 * l, 1e-15);
        EXPECT_NEAR(g3::ntvtot(k), 0.49393 * 1.0e-4 * l, 1e-15);
    }
    EXPECT_NEAR(g3::l(2, 1), kappa * z0, 1e-14);
    EXPECT_NEAR(g3::l(2, g3::NFEN), kappa * 2.0, 1e-14);
    // The other node was not touched.
    EXPECT_EQ(g3::q20(1, 3), 0.0);
    EXPECT_EQ(g3::l(1, 3), 0.0);
}

TEST_F(EddyViscosityColumn, UnstableWaterTakesTheStabilityFunctionsAtTheCap) {
    build(uniform_sigma(7));
    g3::IEVC = 50;
    g3::EVMin = 0.0;
    global::IDEN = 1;
    const double H = 12.0;
    hot(1, 1.0e-4, 2.0);
    // Heavier water above lighter: N^2 = -1e-3 s^-2.
    for (int k = 1; k <= g3::NFEN; ++k) g3::sigt(1, k) = 25.0 + (1.0e-3 / g3::gorho) * (sigma(k) + 1.0) * H / 2.0;
    eddyvis(H, 0.0, 0.0, 0.0, 0.0, 1.0e-4, 0.0, 1, 1, 0.01);
    for (int k = 1; k <= g3::NFEN; ++k) {
        const double ql = std::sqrt(g3::q20(1, k)) * g3::l(1, k);
        EXPECT_NEAR(g3::evtot(k) / ql, 1.9520612204729988, 1e-13) << "level " << k;
        EXPECT_NEAR(g3::ntvtot(k) / ql, 2.571892819847189, 1e-13) << "level " << k;
    }
}

TEST_F(EddyViscosityColumn, TheLengthScaleKeepsWithinItsBounds) {
    build(uniform_sigma(9));
    g3::IEVC = 50;
    g3::EVMin = 1.0e-6;
    g3::Z0S = 0.05;
    const double z0 = 0.01;
    // Which bound holds at the interior levels, if any.
    enum Bound { none, depth, stable };
    struct Case { const char* what; double H, q2, l, step; int iden; Bound bound; };
    const Case cases[] = {
        {"floor", 4.0, 1.0e-4, 0.5, 60.0, 0, none},     {"depth", 10.0, 1.0e-3, 50.0, 1.0, 0, depth},
        {"stable", 10.0, 1.0e-4, 5.0, 60.0, 1, stable}, {"shallow", 0.5, 1.0e-4, 0.2, 60.0, 0, none},
        {"one metre", 1.0, 1.0e-4, 0.2, 60.0, 0, none},
    };
    const double n2 = 1.0e-4;
    const double floor = static_cast<double>(0.1f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hot(1, c.q2, c.l);
        g3::delt = c.step;
        global::IDEN = c.iden;
        for (int k = 1; k <= g3::NFEN; ++k) g3::sigt(1, k) = 25.0 - (n2 / g3::gorho) * (sigma(k) + 1.0) * c.H / 2.0;
        eddyvis(c.H, 0.0, 0.0, 0.0, 0.0, 2.0e-4, 0.0, 1, 1, z0);
        // The ends are kappa z0 and kappa z0s, both below the floor; in
        // water of 1 m or less the floor becomes 0.1 H + (1 - H) H.
        const int top = g3::NFEN;
        const double end = c.H <= 1.0 ? floor * c.H + (1.0 - c.H) * c.H : floor;
        EXPECT_EQ(g3::l(1, 1), end);
        EXPECT_EQ(g3::l(1, top), end);
        for (int k = 2; k < top; ++k) {
            const double l = g3::l(1, k);
            if (c.bound == depth) {
                EXPECT_EQ(l, c.H) << "level " << k;
            }
            if (c.bound == stable) {
                EXPECT_NEAR(l, 0.53 * std::sqrt(g3::q20(1, k)) / std::sqrt(n2), 1e-12) << "level " << k;
            }
            EXPECT_GE(l, end);
            EXPECT_LE(l, c.H);
        }
    }
}

TEST_F(EddyViscosityColumn, TheViscosityIsCappedAndTheDiffusivityIsNot) {
    build(uniform_sigma(5));
    g3::IEVC = 50;
    g3::EVMin = 1.0e-6;
    hot(1, 1.0e4, 15.0);
    g3::delt = 1.0e-3;
    eddyvis(30.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 1, 1, 0.01);
    EXPECT_EQ(g3::evtot(3), 100.0);
    EXPECT_GT(g3::ntvtot(3), 100.0);
    EXPECT_NEAR(g3::ntvtot(3), 0.49393 * std::sqrt(g3::q20(1, 3)) * g3::l(1, 3), 1e-10);
}

TEST_F(EddyViscosityColumn, TheCharnockSurfaceSetsTheSurfaceLengthAndFeedsTurbulence) {
    build(uniform_sigma(6));
    g3::EVMin = 1.0e-6;
    const double H = 10.0, z0 = 0.02, tau_s = 0.01;
    struct Case { double z0s_floor, charnock, z0s; };
    const Case cases[] = {
        {0.3, 100.0, 0.3},                         // Z0S above the Charnock length
        {0.3, 1000.0, 1000.0 * tau_s / global::g},  // the Charnock length
        {0.3, 1.0e5, H - z0},                      // at most the column
    };
    g3::IEVC = 51;
    for (const Case& c : cases) {
        hot(1, 1.0e-4, 1.0);
        g3::Z0S = c.z0s_floor;
        g3::EVCon = c.charnock;
        eddyvis(H, 0.0, 0.0, 0.0, tau_s, 1.0e-4, 0.0, 1, 1, z0);
        EXPECT_NEAR(g3::l(1, g3::NFEN), kappa * c.z0s, 1e-12 * c.z0s) << c.charnock;
    }
    // The surface source 150 u_s^3 against the same surface without it: with
    // explicit diffusion and dissipation only the surface value moves, by
    // 2 dt times the source.
    g3::theta1 = 0.0;
    g3::theta2 = 0.0;
    g3::delt = 20.0;
    const double z0s = cases[1].z0s;
    hot(1, 1.0e-4, 1.0);
    g3::IEVC = 50;
    g3::Z0S = z0s;
    eddyvis(H, 0.0, 0.0, 0.0, tau_s, 1.0e-4, 0.0, 1, 1, z0);
    std::vector<double> without(g3::NFEN + 1);
    for (int k = 1; k <= g3::NFEN; ++k) without[k] = g3::q20(1, k);
    hot(1, 1.0e-4, 1.0);
    g3::IEVC = 51;
    g3::Z0S = 0.0;
    g3::EVCon = cases[1].charnock;
    eddyvis(H, 0.0, 0.0, 0.0, tau_s, 1.0e-4, 0.0, 1, 1, z0);
    const double us = std::sqrt(tau_s);
    EXPECT_NEAR(g3::q20(1, g3::NFEN) - without[g3::NFEN], 2.0 * 20.0 * 150.0 * us * us * us, 1e-12);
    for (int k = 1; k < g3::NFEN; ++k) EXPECT_NEAR(g3::q20(1, k), without[k], 1e-15) << "level " << k;
}

TEST_F(EddyViscosityColumn, AZeroLengthIsReportedAndTheStepStaysFinite) {
    build(uniform_sigma(5));
    g3::IEVC = 50;
    g3::EVMin = 1.0e-6;
    g3::Z0S = 0.0;
    cold(1);
    testing::internal::CaptureStdout();
    eddyvis(5.0, 0.0, 0.0, 0.0, 0.0, 1.0e-4, 0.0, 1, 1, 0.01);
    io::units::flush(6);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "   16.600000000000001        0.0000000000000000     \n");
    for (int k = 1; k <= g3::NFEN; ++k) {
        EXPECT_TRUE(std::isfinite(g3::q20(1, k)) && g3::q20(1, k) > 0.0) << "level " << k;
        EXPECT_TRUE(std::isfinite(g3::evtot(k))) << "level " << k;
        EXPECT_GE(g3::l(1, k), static_cast<double>(0.1f));
    }
}

TEST_F(EddyViscosityColumn, TheDiffusionMatrixIsTheStiffnessOfTheElementMeans) {
    build({-1.0, -0.5, 0.2, 1.0});
    hyloma::Array1<double> kq;
    hyloma::Array2<double> m;
    hyloma::allocate(kq, "kq_test", 4, 0.0);
    hyloma::allocate(m, "kqnm_test", 4, 3, 0.0);
    for (int k = 1; k <= 4; ++k) kq(k) = k;
    KQnmInt(m, kq);
    const double f1 = 3.0 / 1.0, f2 = 5.0 / 1.4, f3 = 7.0 / 1.6;
    const double expected[4][3] = {{0.0, f1, -f1}, {-f1, f1 + f2, -f2}, {-f2, f2 + f3, -f3}, {-f3, f3, 0.0}};
    for (int k = 1; k <= 4; ++k)
        for (int j = 1; j <= 3; ++j) EXPECT_NEAR(m(k, j), expected[k - 1][j - 1], 1e-14) << k << " " << j;
}

// Steady open-channel flow: a column of depth H driven by the surface slope
// that balances the bed stress u*^2, no stress at the surface, no slip at the
// bed. The column momentum equation
//   du/dt = u*^2 / H + d/dz(K du/dz)
// is solved here in the same linear elements, implicitly, with the
// viscosity of the closure, and the closure is called each step with the
// velocity and the bed stress of the step before, until both are steady.
TEST_F(EddyViscosityColumn, SteadyOpenChannelFlowReachesTheLogLayerAndTheParabolicViscosity) {
    const int n = 51;
    build(uniform_sigma(n));
    g3::IEVC = 50;
    g3::EVMin = 1.0e-5;
    g3::Z0S = 0.02;
    g3::delt = 30.0;
    const double H = 10.0, ustar = 0.05, z0 = 0.01;
    const double forcing = ustar * ustar / H;
    cold(1);
    std::vector<double> u(n + 1, 0.0), a(n), b(n), c(n), r(n), x(n), work(n);
    hyloma::Array2<double> stiffness;
    hyloma::allocate(stiffness, "column_stiffness", n, 3, 0.0);
    const double h2 = (H / 2.0) * (H / 2.0);
    double bed_stress = 0.0;
    int steps = 0;
    double change = 1.0;
    for (; steps < 40000 && change > 1e-12; ++steps) {
        for (int k = 1; k <= n; ++k) g3::q(1, k) = {u[k], 0.0};
        eddyvis(H, 0.0, 0.0, 0.0, 0.0, bed_stress, 0.0, 1, steps, z0);
        KQnmInt(stiffness, g3::evtot);
        const double dt = g3::delt;
        for (int k = 1; k <= n; ++k) {
            a[k - 1] = g3::inm(k, 1) + dt * stiffness(k, 1) / h2;
            b[k - 1] = g3::inm(k, 2) + dt * stiffness(k, 2) / h2;
            c[k - 1] = g3::inm(k, 3) + dt * stiffness(k, 3) / h2;
            double mass = g3::inm(k, 2) * (u[k] + dt * forcing);
            if (k > 1) mass += g3::inm(k, 1) * (u[k - 1] + dt * forcing);
            if (k < n) mass += g3::inm(k, 3) * (u[k + 1] + dt * forcing);
            r[k - 1] = mass;
        }
        a[0] = c[0] = r[0] = 0.0;
        b[0] = 1.0;
        tridag(a, b, c, r, x, n, work);
        change = 0.0;
        for (int k = 1; k <= n; ++k) {
            change = std::max(change, std::abs(x[k - 1] - u[k]));
            u[k] = x[k - 1];
        }
        bed_stress = stiffness(1, 2) * (u[2] - u[1]) / (H / 2.0);
    }
    ASSERT_LT(change, 1e-12) << "not steady after " << steps << " steps";
    // The bed stress balances the slope.
    EXPECT_NEAR(bed_stress / (ustar * ustar), 1.0, 0.02);
    // Near the bed q^2 is B1^(2/3) times the local stress u*^2 (1 - z/H): at
    // the bed by its boundary value, and through the lowest tenth of the
    // depth above the 0.1 m floor of the length scale by the balance of
    // production and dissipation.
    EXPECT_NEAR(g3::q20(1, 1) / (b123 * bed_stress), 1.0, 1e-9);
    for (int k = 3; k <= 6; ++k) {
        const double z = (sigma(k) + 1.0) * H / 2.0;
        EXPECT_NEAR(g3::q20(1, k) / (ustar * ustar * (1.0 - z / H)), b123, 0.03 * b123) << "level " << k;
    }
    // The depth-mean viscosity is that of the parabolic profile
    // kappa u* z (1 - z/H), kappa u* H / 6.
    double mean = 0.0;
    for (int k = 1; k <= n; ++k) mean += g3::lvn(k) * g3::evtot(k) / 2.0;
    EXPECT_NEAR(mean / (kappa * ustar * H / 6.0), 1.0, 0.2) << mean;
}

}  // namespace
