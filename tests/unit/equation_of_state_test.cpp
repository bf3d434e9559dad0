// The equation of state of a 3D run on nine columns 1000 m deep: the
// published check values of each law, laws 2 and 3 against an independent
// evaluation of the international one-atmosphere and high-pressure
// equations, the hydrostatic pressure of law 2, which combinations of law
// and IDEN write sigma-t, and the range limits written back into the state.
#include "baroclinic_3d/equation_of_state.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"
#include "support/columns_setup.hpp"

namespace {

using testing_support::grid_elements;
using testing_support::grid_nodes;

// The international equation of state of sea water (1980), written here
// from the published standard apart from the code under test: the
// one-atmosphere density and the secant bulk modulus with p in bars.
double standard_one_atmosphere(double S, double t) {
    const double w = 999.842594 + 6.793952e-2 * t - 9.095290e-3 * t * t + 1.001685e-4 * std::pow(t, 3) -
                     1.120083e-6 * std::pow(t, 4) + 6.536332e-9 * std::pow(t, 5);
    return w + S * (8.24493e-1 - 4.0899e-3 * t + 7.6438e-5 * t * t - 8.2467e-7 * std::pow(t, 3) + 5.3875e-9 * std::pow(t, 4)) +
           std::pow(S, 1.5) * (-5.72466e-3 + 1.0227e-4 * t - 1.6546e-6 * t * t) + 4.8314e-4 * S * S;
}
double standard_density(double S, double t, double p_bar) {
    const double Kw = 19652.21 + 148.4206 * t - 2.327105 * t * t + 1.360477e-2 * std::pow(t, 3) -
                      5.155288e-5 * std::pow(t, 4);
    const double Aw = 3.239908 + 1.43713e-3 * t + 1.16092e-4 * t * t - 5.77905e-7 * std::pow(t, 3);
    const double Bw = 8.50935e-5 - 6.12293e-6 * t + 5.2787e-8 * t * t;
    const double K0 = Kw + S * (54.6746 - 0.603459 * t + 1.09987e-2 * t * t - 6.1670e-5 * std::pow(t, 3)) +
                      std::pow(S, 1.5) * (7.944e-2 + 1.6483e-2 * t - 5.3009e-4 * t * t);
    const double A = Aw + S * (2.2838e-3 - 1.0981e-5 * t - 1.6078e-6 * t * t) + 1.91075e-4 * std::pow(S, 1.5);
    const double B = Bw + S * (-9.9348e-7 + 2.0816e-8 * t + 9.1697e-10 * t * t);
    const double K = K0 + A * p_bar + B * p_bar * p_bar;
    return standard_one_atmosphere(S, t) / (1.0 - p_bar / K);
}

TEST(StandardSeaWater, TheIndependentEvaluationMeetsThePublishedCheckValues) {
    struct Check { double S, t, p, rho; };
    for (const Check& c : {Check{0, 5, 0, 999.96675}, Check{35, 5, 0, 1027.67547}, Check{35, 25, 0, 1023.34306},
                           Check{0, 5, 1000, 1044.12802}, Check{0, 25, 1000, 1037.90204},
                           Check{35, 5, 1000, 1069.48914}, Check{35, 25, 1000, 1062.53817}})
        EXPECT_NEAR(standard_density(c.S, c.t, c.p), c.rho, 5.0e-6) << c.S << " " << c.t << " " << c.p;
}

class EquationOfState : public testing_support::ColumnsState {
protected:
    static constexpr int nfen = 5;
    void SetUp() override {
        ColumnsState::SetUp();
        build_columns(grid_nodes(100.0, 1000.0), grid_elements, levels, surface);
    }
    int levels = nfen;
    double surface = 0.0;
    // Every node and level at salinity S and temperature T, sigma-t at s0.
    static void fill(double S, double T, double s0 = 7.0) {
        global_3dvs::sal.fill(S);
        global_3dvs::temp.fill(T);
        global_3dvs::sigt.fill(s0);
    }
    static void use(int eqnstate, int iden) {
        global_3dvs::Eqnstate = eqnstate;
        global::IDEN = iden;
    }
};

TEST_F(EquationOfState, EachLawGivesItsCheckValues) {
    // Level nfen is the surface and level 1 lies at z = -1000 m.
    struct Case { int eqnstate; double S, T; int level; double sigt, tolerance; };
    const Case cases[] = {
        {3, 0.0, 5.0, nfen, -0.03325, 5.0e-6},  {3, 35.0, 5.0, nfen, 27.67547, 5.0e-6},
        {3, 35.0, 25.0, nfen, 23.34306, 5.0e-6}, {3, 35.0, 10.0, 1, 31.417, 5.0e-4},
        {2, 35.0, 10.0, nfen, 26.95357, 5.0e-6}, {2, 0.0, 0.0, nfen, -0.16062, 5.0e-6},
        {1, 35.0, 10.0, 1, 28.0, 0.0},           {1, 35.0, 10.0, nfen, 28.0, 0.0},
    };
    for (const Case& c : cases) {
        fill(c.S, c.T);
        use(c.eqnstate, 4);
        calc_sigmat_3D();
        for (int n = 1; n <= mesh::NP; ++n)
            EXPECT_NEAR(global_3dvs::sigt(n, c.level), c.sigt, c.tolerance)
                << "law " << c.eqnstate << " S " << c.S << " T " << c.T << " level " << c.level << " node " << n;
    }
    // The rational form at 1000 dbar, and the same water by law 3 at 1000 m.
    EXPECT_NEAR(baroclinic_3d::rational_density(35.0, 10.0, 1000.0), 1031.40711, 5.0e-6);
    EXPECT_NEAR(baroclinic_3d::compressed_density(35.0, 10.0, -1000.0), 1031.417, 5.0e-4);
}

TEST_F(EquationOfState, LawsTwoAndThreeFollowTheInternationalEquation) {
    // Law 3 at 1000 m against the standard at 1000 dbar (100 bar), and the
    // surface of law 2 against the standard at one atmosphere, over the
    // whole range of coastal water.
    double worst3 = 0.0, worst2 = 0.0;
    for (int S = 0; S <= 40; ++S)
        for (int T = 0; T <= 30; ++T) {
            fill(S, T);
            use(3, 4);
            calc_sigmat_3D();
            worst3 = std::max(worst3, std::abs(global_3dvs::sigt(5, 1) + 1000.0 - standard_density(S, T, 100.0)));
            use(2, -4);
            calc_sigmat_3D();
            worst2 = std::max(worst2, std::abs(global_3dvs::sigt(5, nfen) + 1000.0 - standard_density(S, T, 0.0)));
        }
    EXPECT_LT(worst3, 0.2);
    EXPECT_LT(worst2, 0.011);
}

TEST_F(EquationOfState, LawTwoBuildsThePressureFromTheDensityAbove) {
    // Stratified water: each level's pressure is that of the level above
    // plus the weight of the 250 m between them at the density above.
    use(2, 4);
    for (int n = 1; n <= mesh::NP; ++n)
        for (int k = 1; k <= nfen; ++k) {
            global_3dvs::sal(n, k) = 30.0 + k;
            global_3dvs::temp(n, k) = 2.0 * k;
        }
    calc_sigmat_3D();
    double p = 0.0;
    for (int k = nfen - 1; k >= 1; --k) {
        p += 250.0 * (global_3dvs::sigt(5, k + 1) + 1000.0) * global::g * 1.0e-4;
        EXPECT_NEAR(global_3dvs::sigt(5, k) + 1000.0, baroclinic_3d::rational_density(30.0 + k, 2.0 * k, p), 1.0e-9)
            << k;
    }
    // Some 1008 dbar at the bottom.
    EXPECT_NEAR(p, 1008.0, 0.5);
}

TEST_F(EquationOfState, OnlyTheLawsCombinationsWithIdenWriteSigmaT) {
    // S 36 and T 12 differ from the linear law's reference, so each of its
    // terms shows; 7 marks a sigma-t left as it was.
    const double salinity = 1028.0 * (1.0 + 7.6e-4) - 1000.0;
    const double temperature = 1028.0 * (1.0 - 1.7e-4 * 2.0) - 1000.0;
    const double both = 1028.0 * (1.0 - 1.7e-4 * 2.0 + 7.6e-4) - 1000.0;
    struct Case { int eqnstate, iden; double sigt; };
    const Case cases[] = {
        {1, 2, salinity}, {1, -2, salinity}, {1, 3, temperature}, {1, -3, temperature}, {1, 4, both},
        {1, -4, both},    {1, 1, 7.0},       {1, -1, 7.0},        {2, 1, 7.0},          {2, 2, 7.0},
        {2, 3, 7.0},      {3, -1, 7.0},      {3, 2, 7.0},         {3, -3, 7.0},         {0, 4, 7.0},
    };
    for (const Case& c : cases) {
        fill(36.0, 12.0);
        use(c.eqnstate, c.iden);
        calc_sigmat_3D();
        for (int n = 1; n <= mesh::NP; ++n)
            for (int k = 1; k <= nfen; ++k)
                ASSERT_NEAR(global_3dvs::sigt(n, k), c.sigt, 1.0e-12)
                    << "Eqnstate " << c.eqnstate << " IDEN " << c.iden << " node " << n << " level " << k;
    }
}

TEST_F(EquationOfState, LawsTwoAndThreeWriteTheirRangeLimitsBack) {
    struct Case { int eqnstate, iden; bool limited; };
    for (const Case& c : {Case{2, 4, true}, Case{3, -4, true}, Case{1, 4, false}, Case{2, 2, false},
                          Case{3, 3, false}}) {
        fill(35.0, 10.0);
        // Node 2 too salty and too cold at the bottom, too fresh and too
        // warm at the surface.
        global_3dvs::sal(2, 1) = 45.0;
        global_3dvs::temp(2, 1) = -1.0;
        global_3dvs::sal(2, nfen) = -0.5;
        global_3dvs::temp(2, nfen) = 41.0;
        use(c.eqnstate, c.iden);
        calc_sigmat_3D();
        const auto& s = global_3dvs::sal;
        const auto& t = global_3dvs::temp;
        if (c.limited) {
            EXPECT_EQ(s(2, 1), 42.0);
            EXPECT_EQ(t(2, 1), 0.0);
            EXPECT_EQ(s(2, nfen), 0.0);
            EXPECT_EQ(t(2, nfen), 40.0);
            // The density is that of the limited water.
            EXPECT_NEAR(global_3dvs::sigt(2, nfen), baroclinic_3d::one_atmosphere_density(0.0, 40.0) - 1000.0,
                        c.eqnstate == 3 ? 1.0e-12 : 0.02);
        } else {
            EXPECT_EQ(s(2, 1), 45.0) << c.eqnstate << " " << c.iden;
            EXPECT_EQ(t(2, 1), -1.0);
            EXPECT_EQ(s(2, nfen), -0.5);
            EXPECT_EQ(t(2, nfen), 41.0);
        }
        EXPECT_EQ(s(3, 1), 35.0);
        EXPECT_EQ(t(3, 1), 10.0);
    }
}

// A surface raised 1000 m on 1000 m of water puts the middle level of a
// three-level column at z = 0.
class RaisedSurface : public EquationOfState {
protected:
    RaisedSurface() {
        levels = 3;
        surface = 1000.0;
    }
};

TEST_F(RaisedSurface, LawThreeCountsDepthFromTheDatumNotTheSurface) {
    // The level at the datum takes the one-atmosphere density, and the
    // bottom that of 1000 m, however deep it lies below the surface.
    fill(35.0, 10.0);
    use(3, 4);
    calc_sigmat_3D();
    EXPECT_EQ(global_3dvs::sigt(5, 2), baroclinic_3d::one_atmosphere_density(35.0, 10.0) - 1000.0);
    EXPECT_NEAR(global_3dvs::sigt(5, 1), 31.417, 5.0e-4);
}

}  // namespace
