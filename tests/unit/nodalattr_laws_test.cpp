// The laws that apply the nodal attributes during a run: bottom friction by
// each law and coefficient source, bridge piles, internal tide drag, the
// time-varying tau0 rules, the advection switch and the wind reductions.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "runtime/arrays.hpp"
#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "support/fresh_state.hpp"
#include "wind/wind.hpp"

namespace na = nodalattributes;

namespace {

// These tests set the nodal attribute module's namespace globals directly, run one law on one to
// three nodes, and compare the result with a closed form or a hand-worked number. The laws read
// their switches and coefficients from those globals, so each test allocates the arrays and sets
// the flags before it calls the law. Velocities, depths and friction mostly pass through the
// fixture's arrays. The later tests also set mesh and global fields that the laws read without
// being given them. Nodes count from 1 throughout.
class NodalAttributeLaws : public testing_support::FreshState {
protected:
    void SetUp() override {
        FreshState::SetUp();
        na::initnamodule();
        global::g = 9.81;
        // The mark comes last, after the module is initialised and g is set, because the friction
        // table returns to it before each case.
        mark_state();
    }

    // Per-node arrays of the given values, and the attribute arrays the
    // friction laws read, for n nodes.
    static void fill(hyloma::Array1<double>& a, const char* name, const std::vector<double>& values) {
        hyloma::allocate(a, name, static_cast<int>(values.size()), 0.0);
        // The vector counts from 0 and the array from 1, hence the shift by one.
        for (std::size_t i = 0; i < values.size(); ++i) a(static_cast<int>(i) + 1) = values[i];
    }
    static void attribute_arrays(int n) {
        hyloma::allocate(na::FRIC, "fric", n, 0.0);
        hyloma::allocate(na::manningsn, "manningsn", n, 0.0);
        hyloma::allocate(na::chezy, "chezy", n, 0.0);
        // Four values per node, all zero until a test describes a pile.
        hyloma::allocate(na::bridgepilings, "bridgepilings", n, 4, 0.0);
    }
    static void set_law(int nolibf) {
        // Exactly one of the three flags is true for a law number of 0, 1 or 2; any other number
        // turns them all off.
        na::iflinbf = nolibf == 0;
        na::ifnlbf = nolibf == 1;
        na::ifhybf = nolibf == 2;
    }

    hyloma::Array1<double> uu, vv, dp, eta, tk;
};

TEST_F(NodalAttributeLaws, BottomFrictionByLawAndCoefficientSource) {
    struct Case {
        const char* what;
        int nolibf;
        double fric, manning, chezy, bfcdllimit;
        double u, v, depth, eta;
        double tk;
    };
    // Hybrid law: Cf = FRIC (1 + (hbreak / H)^ftheta)^(fgamma / ftheta). With H = hbreak = 1 the
    // bracket is 2 and the exponent is (1/3) / 10 = 1/30.
    const double cf_hybrid = 0.0025 * std::pow(2.0, 1.0 / 30.0);
    // Apart from the linear law, which returns its coefficient, the expected value is Cf |U| / H
    // with H = depth + eta. Quadratic: 0.0025 * 1 / 10 = 0.00025. Manning uses Cf = g n^2 /
    // H^(1/3): at 8 m that is 0.00196, so the limit 0.0025 replaces it, while at 1 m 0.003924
    // stands. Chezy uses g / C^2, times 2 / 4 here.
    const Case cases[] = {
        {"linear: the coefficient itself", 0, 0.003, 0, 0, 0, 0.6, 0.8, 10.0, 0.0, 0.003},
        {"linear at a node of zero depth", 0, 0.003, 0, 0, 0, 0.0, 0.0, 0.0, 0.0, 0.003},
        {"quadratic", 1, 0.0025, 0, 0, 0, 0.6, 0.8, 9.5, 0.5, 0.00025},
        {"hybrid at the break depth", 2, 0.0025, 0, 0, 0, 0.0, 1.0, 1.0, 0.0, cf_hybrid},
        {"Manning below its lower limit", 1, 0, 0.02, 0, 0.0025, 1.0, 0.0, 8.0, 0.0, 0.0025 / 8.0},
        {"Manning above its lower limit", 1, 0, 0.02, 0, 0.0025, 1.0, 0.0, 1.0, 0.0, 9.81 * 0.0004},
        {"Chezy", 1, 0, 0, 60.0, 0, 0.0, 2.0, 4.0, 0.0, 9.81 / 3600.0 * 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        back_to_mark();
        attribute_arrays(1);
        set_law(c.nolibf);
        na::hbreak = 1.0;
        na::ftheta = 10.0;
        na::fgamma = 1.0 / 3.0;
        na::FRIC(1) = c.fric;
        // A zero coefficient in the table means that source is not loaded, so FRIC supplies the
        // coefficient in the linear, quadratic and hybrid cases.
        na::loadmanningsn = c.manning != 0.0;
        na::manningsn(1) = c.manning;
        na::loadchezy = c.chezy != 0.0;
        na::chezy(1) = c.chezy;
        na::bfcdllimit = c.bfcdllimit;
        fill(uu, "uu", {c.u});
        fill(vv, "vv", {c.v});
        fill(dp, "dp", {c.depth});
        fill(eta, "eta", {c.eta});
        // Starting from -1 shows that the law writes tk even where the speed and depth are zero.
        fill(tk, "tk", {-1.0});
        na::apply2dbottomfriction(uu, vv, dp, eta, global::g, 1, 1, tk);
        // The tolerance is relative, with a tiny absolute part, because the expected values range
        // from about 0.0003 to 0.004.
        EXPECT_NEAR(tk(1), c.tk, 1e-15 * std::fabs(c.tk) + 1e-18);
    }
}

TEST_F(NodalAttributeLaws, BridgePilesAddFormDragAndAbsentPilesNothing) {
    attribute_arrays(2);
    set_law(1);
    na::loadbridgepilings = true;
    na::FRIC.fill(0.0025);
    // Node 1 has a pile (K, alpha, rescaled P, fourth); node 2 has none.
    na::bridgepilings(1, 1) = 1.0;
    na::bridgepilings(1, 2) = 0.5;
    na::bridgepilings(1, 3) = 2.0;
    // The fourth value does not enter the expected drag below.
    na::bridgepilings(1, 4) = 3.0;
    fill(uu, "uu", {1.0, 1.0});
    fill(vv, "vv", {0.0, 0.0});
    fill(dp, "dp", {4.0, 4.0});
    fill(eta, "eta", {0.0, 0.0});
    fill(tk, "tk", {0.0, 0.0});
    na::apply2dbottomfriction(uu, vv, dp, eta, 9.81, 1, 2, tk);

    // The pile drag per unit depth does not depend on the depth:
    // (5 Fr^4 + K - 0.6) K / P (15 alpha^4 + alpha) |U|, Fr^2 = |U|^2 / (g H).
    const double fr2 = 1.0 / (9.81 * 4.0);
    // With K = 1, alpha = 0.5, P = 2 and |U| = 1: Fr^2 is about 0.0255, so the drag is 0.4032 *
    // 0.5 * 1.4375, about 0.2898, against only 0.000625 from the bed.
    const double pile = (5.0 * fr2 * fr2 + 0.4) * 0.5 * (15.0 * 0.0625 + 0.5);
    EXPECT_NEAR(tk(1), 0.0025 / 4.0 + pile, 1e-15);
    // The match is exact. Node 2 has K = P = 0, so evaluating the pile formula there would divide
    // zero by zero and give NaN.
    EXPECT_EQ(tk(2), 0.0025 / 4.0);
}

TEST_F(NodalAttributeLaws, InternalTideDragFormsTheFrictionTensor) {
    hyloma::Array2<double> tkm;
    // Three components for one node: the two diagonal terms, then the off-diagonal one. The -1
    // fill shows that all three are written.
    hyloma::allocate(tkm, "tkm", 3, 1, -1.0);
    fill(tk, "tk", {0.0002});
    fill(uu, "uu", {0.0});

    // Without the attribute loaded, bottom friction goes on both diagonal terms and the
    // off-diagonal term is zero. The one zero array serves for three arguments.
    na::apply2dinternalwavedrag(1, tk, uu, uu, uu, tkm);
    EXPECT_EQ((std::vector{tkm(1, 1), tkm(2, 1), tkm(3, 1)}), (std::vector{0.0002, 0.0002, 0.0}));

    na::loadit_fric = true;
    // A single value per node is isotropic: 0.001 is added to both diagonal terms, giving 0.0002 +
    // 0.001 = 0.0012.
    na::it_fricnoofvals = 1;
    hyloma::allocate(na::it_fric, "it_fric", 1, 1, 0.001);
    na::apply2dinternalwavedrag(1, tk, uu, uu, uu, tkm);
    EXPECT_DOUBLE_EQ(tkm(1, 1), 0.0012);
    EXPECT_DOUBLE_EQ(tkm(2, 1), 0.0012);
    EXPECT_EQ(tkm(3, 1), 0.0);

    // The array is released first because the next part needs three columns instead of one.
    hyloma::deallocate(na::it_fric);
    na::it_fricnoofvals = 3;
    hyloma::allocate(na::it_fric, "it_fric", 1, 3, 0.0);
    na::it_fric(1, 1) = 0.001;
    na::it_fric(1, 2) = 0.003;
    na::it_fric(1, 3) = 0.0005;
    // Each of the three values goes to its own component. Bottom friction joins only the first
    // two, so the third is 0.0005 alone.
    na::apply2dinternalwavedrag(1, tk, uu, uu, uu, tkm);
    EXPECT_DOUBLE_EQ(tkm(1, 1), 0.0012);
    EXPECT_DOUBLE_EQ(tkm(2, 1), 0.0032);
    EXPECT_EQ(tkm(3, 1), 0.0005);
}

TEST_F(NodalAttributeLaws, LogLawDragAtTheFirstLevelAboveTheBed) {
    attribute_arrays(1);
    hyloma::allocate(na::z0b_var, "z0b_var", 1, 0.0);
    hyloma::ColumnArray<std::complex<double>> q;
    // One node and three levels, each with velocity 0.3 + 0.4i, whose magnitude is 0.5.
    hyloma::allocate(q, "q", 1, 1, 1, 3, std::complex<double>(0.3, 0.4));
    hyloma::Array1<double> sigma;
    fill(sigma, "sigma", {-1.0, 0.0, 1.0});
    fill(dp, "dp", {9.0});
    fill(eta, "eta", {1.0});
    fill(tk, "tk", {0.0});

    // The level is 5 m above the bed; z0 from the run control value.
    na::apply3dbottomfriction(q, sigma, dp, eta, 9.81, 1, 1, tk, 3, 0.01);
    // Sigma runs from -1 at the bed to 1 at the surface, so level 2 at sigma 0 lies halfway up the
    // 10 m column. The drag is (0.41 / ln((z + z0) / z0))^2 with z = 5 and z0 = 0.01, about
    // 0.00435.
    const double cd = std::pow(0.41 / std::log(5.01 / 0.01), 2);
    EXPECT_NEAR(na::FRIC(1), cd, 1e-16);
    // Here tk is drag times speed, with no division by the depth as in the two-dimensional law.
    EXPECT_NEAR(tk(1), cd * 0.5, 1e-16);

    // A roughness attribute replaces it.
    na::loadz0b_var = true;
    na::z0b_var(1) = 0.05;
    na::apply3dbottomfriction(q, sigma, dp, eta, 9.81, 1, 1, tk, 3, 0.01);
    EXPECT_NEAR(na::FRIC(1), std::pow(0.41 / std::log(5.05 / 0.05), 2), 1e-16);
}

TEST_F(NodalAttributeLaws, TimeVaryingTau0RulesAndSmoothing) {
    // Three nodes in a row: 1-2-3, node 2 neighbours both.
    hyloma::Array1<int> nneigh;
    hyloma::allocate(nneigh, "nneigh", 3, 0);
    hyloma::Array2<int> neitab;
    hyloma::allocate(neitab, "neitab", 3, 3, 0);
    // Each node's list begins with the node itself and nneigh counts it, so the smoothing averages
    // include the node's own value.
    nneigh(1) = 2, neitab(1, 1) = 1, neitab(1, 2) = 2;
    nneigh(2) = 3, neitab(2, 1) = 2, neitab(2, 2) = 1, neitab(2, 3) = 3;
    nneigh(3) = 2, neitab(3, 1) = 3, neitab(3, 2) = 2;
    hyloma::allocate(na::tau0temp, "tau0temp", 3, 0.0);
    hyloma::allocate(na::tau0var, "tau0var", 3, 0.0);
    hyloma::allocate(na::tau0minmax, "tau0minmax", 3, 2, 0.0);
    hyloma::allocate(na::tau0base, "tau0base", 3, 0.0);

    // Full domain with bounds (0.005, 0.03): above, inside, at the bound.
    na::fulldomaintimevaryingtau0 = true;
    for (int i = 1; i <= 3; ++i) na::tau0minmax(i, 1) = 0.005, na::tau0minmax(i, 2) = 0.03;
    fill(tk, "tk", {0.1, 0.01, 0.0});
    // The raw value is the lower bound plus 1.5 tk, held within the bounds. Node 1: 0.005 + 0.15
    // is cut to 0.03; node 2: 0.005 + 0.015 = 0.02; node 3 stays at 0.005. tau0temp keeps these
    // and tau0var takes their neighbour averages.
    na::calculatetimevaryingtau0(tk, nneigh, neitab, 3);
    EXPECT_EQ(na::tau0temp(1), 0.03);
    EXPECT_DOUBLE_EQ(na::tau0temp(2), 0.02);
    EXPECT_EQ(na::tau0temp(3), 0.005);
    EXPECT_DOUBLE_EQ(na::tau0var(1), (0.03 + 0.02) / 2);
    EXPECT_DOUBLE_EQ(na::tau0var(2), (0.02 + 0.03 + 0.005) / 3);
    EXPECT_DOUBLE_EQ(na::tau0var(3), (0.005 + 0.02) / 2);

    // High resolution: a small base stays whatever the friction, a larger
    // one grows up to the ceiling 0.2 (single precision).
    na::fulldomaintimevaryingtau0 = false;
    na::highrestimevaryingtau0 = true;
    na::tau0base(1) = 0.02, na::tau0base(2) = 0.03, na::tau0base(3) = 0.1;
    tk(3) = 0.1;
    // Node 1 keeps 0.02 although its tk is 0.1. Node 2 gives 0.03 + 1.5 * 0.01 = 0.045. Node 3
    // would reach 0.1 + 0.15 = 0.25 and is held at the ceiling.
    na::calculatetimevaryingtau0(tk, nneigh, neitab, 3);
    EXPECT_EQ(na::tau0temp(1), 0.02);
    EXPECT_DOUBLE_EQ(na::tau0temp(2), 0.045);
    // Widening 0.2f gives a double slightly different from 0.2, so the exact comparison needs the
    // cast.
    EXPECT_EQ(na::tau0temp(3), static_cast<double>(0.2f));

    // Back-loaded time averaging keeps three quarters of the last value.
    na::backloadedtimeaveragedtau0 = true;
    hyloma::allocate(na::lasttau0, "lasttau0", 3, 0.04);
    na::calculatetimevaryingtau0(tk, nneigh, neitab, 3);
    const double smoothed = (0.02 + 0.045) / 2;
    // Averaging in time follows smoothing in space: 0.25 * 0.0325 + 0.75 * 0.04 = 0.038125.
    EXPECT_DOUBLE_EQ(na::tau0var(1), 0.25 * smoothed + 0.75 * 0.04);
    // The new value is stored as the last one, ready for the next call.
    EXPECT_EQ(na::lasttau0(1), na::tau0var(1));
    na::highrestimevaryingtau0 = na::backloadedtimeaveragedtau0 = false;
}

TEST_F(NodalAttributeLaws, AdvectionSwitchFollowsTheShallowestNode) {
    hyloma::allocate(mesh::nm, "nm", 1, 3, 0);
    mesh::nm(1, 1) = 1, mesh::nm(1, 2) = 2, mesh::nm(1, 3) = 3;
    fill(mesh::DP, "dp", {5.0, 3.0, 2.0});
    // Node 3 has depth 2.0 and limit 2.0, so the first call also checks that equality leaves
    // advection on.
    hyloma::allocate(na::advectionstate, "advectionstate", 3, 2.0);
    // These are the values the switches take when advection is on; when it is off they become 0.
    global::ifnlcte = global::ifnlcate = 1;

    na::advectlocal(1);  // every node at least as deep as its limit
    EXPECT_EQ(global::ifnlct, 1);
    EXPECT_EQ(global::ifnlcat, 1);
    // One node of the element shallower than its limit, 2.0 against 2.5, is enough to turn both
    // terms off.
    na::advectionstate(3) = 2.5;
    na::advectlocal(1);
    EXPECT_EQ(global::ifnlct, 0);
    EXPECT_EQ(global::ifnlcat, 0);
}

TEST_F(NodalAttributeLaws, WindSectorsAreHalfOpenThirtyDegreeIntervals) {
    struct Case {
        double degrees;
        int sector;
    };
    // The upper end belongs to the sector: sector 1 is above -15 up to and including 15. Sector 7
    // straddles the wrap, so -180 and 180 both fall in it.
    const Case cases[] = {{-165.0, 7}, {-164.9, 8}, {-135.0, 8}, {-180.0, 7}, {180.0, 7}, {15.0, 1},
                          {15.1, 2},   {-15.0, 12}, {-14.9, 1},  {100.0, 4},  {-90.0, 10}};
    for (const Case& c : cases) EXPECT_EQ(na::wind_sector(c.degrees), c.sector) << c.degrees;
}

TEST_F(NodalAttributeLaws, DirectionalWindReductionByLandRoughness) {
    hyloma::allocate(na::z0land, "z0land", 1, 12, 0.0);
    // Each metre of water takes 1/30 m off the land roughness.
    hyloma::allocate(na::overlandreductionfactor, "overlandreductionfactor", 1, 1.0 / 30.0);
    na::z0land(1, 4) = 0.5;
    na::z0land(1, 7) = 0.0001;
    global::h0 = 0.1;
    // A wind vector pointing to 100 degrees falls in sector 4, the rough one.
    const double a = 100.0 * 3.141592653589793 / 180.0;

    // The wind profile ratio (z0l / z0m)^0.0706 ln(10 / z0l) / ln(10 / z0m).
    auto factor = [](double z0l) {
        // Marine roughness 0.018 Cd W^2 / g with the drag 0.002 and speed 20 that are passed to
        // the call, about 0.00147 m.
        const double z0m = 0.018 * 0.002 * 400.0 / 9.81;
        return std::pow(z0l / z0m, 0.0706) * std::log(10.0 / z0l) / std::log(10.0 / z0m);
    };
    struct Case {
        const char* what;
        double wx, wy, depth, eta, reduction;
    };
    // A depth of -1 with eta = 1 leaves no water, so the full land roughness applies. The vector
    // (-20, 0) points to 180 degrees, sector 7, whose 0.0001 is smoother than the sea. The formula
    // would give about 1.08 there, but the wind is left unchanged, not sped up.
    const Case cases[] = {
        {"over 3 m of water, z0l = 0.5 - 3/30", 20.0 * std::cos(a), 20.0 * std::sin(a), 2.0, 1.0, factor(0.4)},
        {"on land, z0l = 0.5", 20.0 * std::cos(a), 20.0 * std::sin(a), -1.0, 1.0, factor(0.5)},
        {"smooth land sector", -20.0, 0.0, -1.0, 1.0, 1.0},
        {"no wind", 0.0, 0.0, -1.0, 1.0, 1.0},
    };
    // Fixed numbers check the lambda itself, since the cases below take their expected values from
    // it.
    EXPECT_NEAR(factor(0.4), 0.542, 5e-4);
    EXPECT_NEAR(factor(0.5), 0.512, 5e-4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double wx = c.wx, wy = c.wy;
        na::applydirectionalwindreduction(1, 0.002, 20.0, c.depth, c.eta, wx, wy);
        EXPECT_NEAR(wx, c.wx * c.reduction, 1e-13);
        EXPECT_NEAR(wy, c.wy * c.reduction, 1e-13);
    }

    // The drag of the forcing is that of the reduced wind: Garratt's law at
    // the wind reduced on land (the marine roughness from the drag at
    // 20 m/s), not at 20 m/s.
    hyloma::allocate(mesh::DP, "dp", 1, -1.0);
    hyloma::allocate(global::eta2, "eta2", 1, 1.0);
    hyloma::allocate(global::winddragout, "winddragout", 1, 0.0);
    // W starts at zero because the call writes the reduced speed into it.
    double U = 20.0 * std::cos(a), V = 20.0 * std::sin(a), W = 0.0;
    const double Cd = wind::reduced_wind_drag(1, U, V, W, true, false);
    const double z0m = 0.018 * (0.75 + 0.067 * 20.0) * 0.001 * 400.0 / 9.81;
    // The marine drag at 20 m/s is 0.00209, which makes z0m about 0.00153 m and the reduced speed
    // about 10.3 m/s. Garratt's law at that speed gives a drag of about 0.00144.
    EXPECT_NEAR(W, 20.0 * std::pow(0.5 / z0m, 0.0706) * std::log(10.0 / 0.5) / std::log(10.0 / z0m), 1e-12);
    EXPECT_LT(W, 12.0);
    EXPECT_NEAR(Cd, (0.75 + 0.067 * W) * 0.001, 1e-15);
    EXPECT_EQ(global::winddragout(1), Cd);
}

TEST_F(NodalAttributeLaws, CanopyShieldsTheWind) {
    // The coefficient multiplies both wind components: 0 stops the wind completely and 1 leaves it
    // as it was.
    fill(na::vcanopy, "vcanopy", {0.0, 1.0});
    double wx1 = 3.0, wy1 = -4.0, wx2 = 3.0, wy2 = -4.0;
    na::applycanopycoefficient(1, wx1, wy1);
    na::applycanopycoefficient(2, wx2, wy2);
    EXPECT_EQ(wx1, 0.0);
    EXPECT_EQ(wy1, 0.0);
    EXPECT_EQ(wx2, 3.0);
    EXPECT_EQ(wy2, -4.0);
}

}  // namespace
