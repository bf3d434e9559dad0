// The tidal potential of a time step: the equilibrium tide of long-period,
// diurnal, semidiurnal and faster constituents with the latitude factor of
// their species, the self-attraction and load tide, and the ramp.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/fresh_state.hpp"
#include "timestep/forcing.hpp"

namespace {

constexpr double deg = 3.141592653589793 / 180.0;
constexpr double two_pi = 6.283185307179586;

struct Constituent {
    double tpk, amigt, etrf, fft, facet;
    int species;  // by hand: 0 long period, 1 diurnal, 2 semidiurnal and faster
};

// Steady, K1-like, M2-like, M4-like (treated as semidiurnal), and one at
// exactly half the diurnal species threshold (diurnal).
const std::vector<Constituent> constituents = {
    {0.100, 0.0, 0.70, 1.00, 0.5, 0},         {0.141565, 7.292117e-5, 0.736, 0.98, 1.1, 1},
    {0.242334, 1.405189e-4, 0.69, 1.01, 0.3, 2}, {0.010, 2.810378e-4, 0.69, 1.00, 0.2, 2},
    {0.020, 3.5e-5, 0.70, 1.00, -0.4, 1},
};
// Nodes as (longitude, latitude) in degrees.
const double lon[3] = {0.0, -75.0, 140.0};
const double lat[3] = {0.0, 45.0, -30.0};

class TidalPotential : public testing_support::FreshState {
protected:
    void SetUp() override {
        FreshState::SetUp();
        const int n = static_cast<int>(constituents.size());
        sizes::MNP = 3;
        sizes::MNTIF = n;
        global::CTIP = true;
        global::ntif = n;
        global::alloc_main4a();
        global::alloc_main4b();
        mesh::NP = 3;
        hyloma::allocate(mesh::slam, "slam", 3, 0.0);
        hyloma::allocate(mesh::sfea, "sfea", 3, 0.0);
        for (int i = 1; i <= 3; ++i) {
            mesh::slam(i) = lon[i - 1] * deg;
            mesh::sfea(i) = lat[i - 1] * deg;
        }
        for (int j = 1; j <= n; ++j) {
            const Constituent& c = constituents[j - 1];
            global::tpk(j) = c.tpk;
            global::amigt(j) = c.amigt;
            global::etrf(j) = c.etrf;
            global::fft(j) = c.fft;
            global::facet(j) = c.facet;
            global::pert(j) = c.amigt == 0.0 ? 0.0 : two_pi / c.amigt;
        }
        // A load tide for the diurnal constituent at the third node.
        global::saltamp(2, 3) = 0.05;
        global::saltpha(2, 3) = 0.7;
        hyloma::set_tidal_latitude_factors();
    }

    // The potential straight from its definition, without taking whole
    // periods out of the time.
    static double expected(int node, double time, double ramp) {
        const double phi = lat[node - 1] * deg;
        const double L[3] = {3.0 * std::pow(std::sin(phi), 2) - 1.0, std::sin(2.0 * phi), std::pow(std::cos(phi), 2)};
        double sum = 0.0;
        for (std::size_t j = 0; j < constituents.size(); ++j) {
            const Constituent& c = constituents[j];
            const double arg = c.amigt * time + c.facet;
            sum += c.etrf * c.tpk * c.fft * ramp * L[c.species] * std::cos(arg + c.species * lon[node - 1] * deg);
            if (j == 1 && node == 3) sum += 0.05 * c.fft * ramp * std::cos(arg - 0.7);
        }
        return sum;
    }

    static void compute(double time, double ramp) {
        global::TimeH = time;
        global::ramptip = ramp;
        global::tip2.fill(0.0);
        hyloma::add_tidal_potential();
    }
};

TEST_F(TidalPotential, LatitudeFactorsAtFortyFiveDegrees) {
    EXPECT_NEAR(global::l_n(0, 2), 0.5, 1e-15);
    EXPECT_NEAR(global::l_n(1, 2), 1.0, 1e-15);
    EXPECT_NEAR(global::l_n(2, 2), 0.5, 1e-15);
    // At the equator only the long-period and semidiurnal species act.
    EXPECT_EQ(global::l_n(0, 1), -1.0);
    EXPECT_EQ(global::l_n(1, 1), 0.0);
    EXPECT_EQ(global::l_n(2, 1), 1.0);
}

TEST_F(TidalPotential, EqualsTheEquilibriumTideAtEveryNode) {
    // Ten days after the reference time, and a time before it.
    for (double time : {10.3 * 86400.0, -3.7 * 86400.0, 0.0}) {
        compute(time, 0.8);
        for (int i = 1; i <= 3; ++i) EXPECT_NEAR(global::tip2(i), expected(i, time, 0.8), 1e-13) << time << " " << i;
    }
}

TEST_F(TidalPotential, StaysZeroWhileTheRampIsZero) {
    compute(5.0 * 86400.0, 0.0);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(global::tip2(i), 0.0);
}

}  // namespace
