// The second half of a 3D step on a 3 x 3 grid: the depth mean, flux and
// dispersion of a linear profile on any number of levels; the advection
// switch of the dispersion; the bottom stress with and without slip; the
// vertical velocity of a diverging flow and of a sheared flow over a
// sloping bed and surface against their continuity solutions, and at rest
// at a dry node; the boundary and river record sets read when the model
// time has passed the newer set and interpolated between; a failed read;
// the limits of the new salinity and temperature with the depth mean of
// sigma-t; and the report of a negative partial dispersion integral.
#include "momentum_3d/depth_means.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "baroclinic_3d/forcing_files.hpp"
#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "global/records_3d.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "sizes/sizes.hpp"
#include "support/columns_setup.hpp"
#include "support/stops.hpp"
#include "vertical/fegrids.hpp"

namespace {

using Complex = std::complex<double>;
using testing_support::grid_elements;
using testing_support::grid_nodes;
using testing_support::MeshNode;
using testing_support::read_file;
using testing_support::stop_and_stderr;
using testing_support::write_file;

constexpr double pi = 3.14159265358979323846;

// The 3 x 3 grid of 100 m turned by 25 degrees with its middle node off
// centre, the bed at depth d0 + sx x + sy y.
std::vector<MeshNode> skewed_grid(double d0, double sx, double sy) {
    const double c = std::cos(25.0 * pi / 180.0), s = std::sin(25.0 * pi / 180.0);
    std::vector<MeshNode> nodes;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            double x = 100.0 * i, y = 100.0 * j;
            if (i == 1 && j == 1) x += 9.0, y -= 6.0;
            const double X = 1000.0 + c * x - s * y, Y = 500.0 + s * x + c * y;
            nodes.push_back({X, Y, d0 + sx * X + sy * Y});
        }
    return nodes;
}

std::string num(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

class SecondHalf3D : public testing_support::ColumnsState {
protected:
    void TearDown() override {
        for (int unit : {1, 36, 37, 39}) io::units::close(unit);
        ColumnsState::TearDown();
    }
    void set_up(int nfen, const std::vector<MeshNode>& nodes, int neta = 0, int nvel = 0) {
        build_columns(nodes, grid_elements, nfen, 0.0, neta, nvel);
        if (HasFatalFailure()) return;
        LVnInt();
        InmINT();
        global::h0 = 0.05;
    }
    static void set_levels(const std::vector<double>& levels) {
        for (std::size_t k = 0; k < levels.size(); ++k) global_3dvs::sigma(static_cast<int>(k) + 1) = levels[k];
        LVnInt();
    }
    static void finish(double T = 600.0) { momentum_3d::finish_vertical_solution(7, T); }
};

// --- Depth means, fluxes and dispersion ----------------------------------------------

// u = U + a sigma, v = V + b sigma: the mean is U, V on any grid, and the
// departures integrate over the depth H to H a^2 / 3, H a b / 3, H b^2 / 3.
TEST_F(SecondHalf3D, ALinearProfileHasItsMeanAndTheDispersionOfItsShear) {
    struct Case {
        int nfen;
        std::vector<double> levels;  // empty: uniform
        double a, b;
    };
    const Case cases[] = {
        {2, {}, 0.12, 0.05},  {3, {}, 0.12, -0.05}, {5, {}, -0.2, 0.07},
        {21, {}, 0.12, 0.05}, {4, {-1.0, -0.8, 0.1, 1.0}, 0.3, -0.1}, {5, {}, 0.0, 0.0},
    };
    const double U = 0.3, V = -0.2, eta = 0.4, H = 10.0 + eta;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nfen);
        set_up(c.nfen, grid_nodes(100.0, 10.0));
        ASSERT_FALSE(HasFatalFailure());
        if (!c.levels.empty()) set_levels(c.levels);
        using namespace global_3dvs;
        for (int n = 1; n <= mesh::NP; ++n) {
            global::eta1(n) = global::eta2(n) = eta;
            for (int k = 1; k <= c.nfen; ++k) qkp1(n, k) = Complex(U + c.a * sigma(k), V + c.b * sigma(k));
        }
        global::ifnlct = 1;
        finish();
        for (int n = 1; n <= mesh::NP; ++n) {
            EXPECT_NEAR(uu(n), U, 1e-15) << n;
            EXPECT_NEAR(vv(n), V, 1e-15) << n;
            EXPECT_NEAR(dafluxx(n), U * H, 1e-14) << n;
            EXPECT_NEAR(dafluxy(n), V * H, 1e-14) << n;
            EXPECT_NEAR(duu(n), H * c.a * c.a / 3.0, 1e-13) << n;
            EXPECT_NEAR(duv(n), H * c.a * c.b / 3.0, 1e-13) << n;
            EXPECT_NEAR(dvv(n), H * c.b * c.b / 3.0, 1e-13) << n;
            EXPECT_GE(duu(n), 0.0);
            EXPECT_GE(dvv(n), 0.0);
            // The new level has become the current one.
            for (int k = 1; k <= c.nfen; ++k) EXPECT_EQ(q(n, k), qkp1(n, k));
        }
        TearDown();
        SetUp();
    }
}

TEST_F(SecondHalf3D, TheAdvectionSwitchDecidesTheDispersionNodeByNode) {
    set_up(5, grid_nodes(100.0, 10.0));
    ASSERT_FALSE(HasFatalFailure());
    using namespace global_3dvs;
    for (int n = 1; n <= mesh::NP; ++n)
        for (int k = 1; k <= NFEN; ++k) qkp1(n, k) = Complex(0.3 + 0.1 * sigma(k), -0.2);
    const double H = 10.0, expected = H * 0.01 / 3.0;

    // Nodes shallower than their advection state have none; the switch
    // stays at the value of the last node.
    nodalattributes::loadadvectionstate = true;
    nodalattributes::advectionstate.fill(9.0);
    nodalattributes::advectionstate(5) = 10.5;
    nodalattributes::advectionstate(9) = 12.0;
    global::ifnlcte = 1;
    global::ifnlct = 0;
    finish();
    for (int n = 1; n <= mesh::NP; ++n) {
        const bool shallow = n == 5 || n == 9;
        EXPECT_NEAR(duu(n), shallow ? 0.0 : expected, 1e-13) << n;
        EXPECT_EQ(uu(n), uu(1)) << n;
    }
    EXPECT_EQ(global::ifnlct, 0);

    // Without the attribute the run's switch holds for every node.
    nodalattributes::loadadvectionstate = false;
    global::ifnlct = 0;
    finish();
    for (int n = 1; n <= mesh::NP; ++n) EXPECT_EQ(duu(n), 0.0) << n;
}

// --- Bottom stress ---------------------------------------------------------------------

// Without slip the stress is the viscous flux ev dq/dz at the bed, dz =
// (H2 / 2) dsigma; with slip the friction coefficient times the bottom
// velocity. The flux takes the unbounded depth.
TEST_F(SecondHalf3D, TheBottomStressIsTheViscousFluxOrTheSlipFriction) {
    struct Case {
        const char* name;
        int islip;
        double Hr2;
        Complex stress;
    };
    const double ev = 0.02, tk = 0.003;
    const Complex q1{0.05, -0.03}, q2{0.15, 0.02};
    // dq/dsigma = (0.1, 0.05) / 0.5 on five uniform levels.
    const Case cases[] = {
        {"no slip, H 10", 0, 10.0, Complex(0.02 * 0.2 / 5.0, 0.02 * 0.1 / 5.0)},
        {"no slip, a column below h0 takes h0", 0, 0.01, Complex(0.02 * 0.2 / 0.025, 0.02 * 0.1 / 0.025)},
        {"slip", 1, 10.0, tk * q1},
        {"quadratic slip, a drying column", 3, -0.5, tk * q1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_up(5, grid_nodes(100.0, 10.0));
        ASSERT_FALSE(HasFatalFailure());
        using namespace global_3dvs;
        ISlip = c.islip;
        global::tk.fill(tk);
        for (int n = 1; n <= mesh::NP; ++n) {
            global::eta2(n) = c.Hr2 - 10.0;
            global_3dvs::ev(n, 1) = ev;
            qkp1(n, 1) = q1;
            for (int k = 2; k <= NFEN; ++k) qkp1(n, k) = q2;
        }
        finish();
        for (int n = 1; n <= mesh::NP; ++n) {
            EXPECT_NEAR(bsx(n), c.stress.real(), 1e-15) << n;
            EXPECT_NEAR(bsy(n), c.stress.imag(), 1e-15) << n;
            EXPECT_NEAR(dafluxx(n), uu(n) * c.Hr2, 1e-15) << n;
        }
        TearDown();
        SetUp();
    }
}

// --- Vertical velocity -----------------------------------------------------------------

// w from continuity against the exact solutions, with the surface moving at
// the rate continuity gives or standing still (then only the bed and the
// surface conditions hold). The divergence and the shear change with the
// height, so a wrong term shows as more than the linear correction that
// the surface condition makes.
TEST_F(SecondHalf3D, TheVerticalVelocityMeetsContinuityAndBothKinematicConditions) {
    struct Case {
        const char* name;
        double sx, sy;          // bed slopes
        double zx, zy;          // surface slopes
        double al0, al1;        // du/dx = al0 + al1 sigma
        double be0, be1;        // dv/dy = be0 + be1 sigma
        double a, b, e;         // u = a + b sigma + e sigma^2 besides
        double c, d, f;         // v = c + d sigma + f sigma^2 besides
        bool consistent;        // the surface moves at continuity's rate
    };
    const Case cases[] = {
        {"diverging flow, flat bed", 0.0, 0.0, 0.0, 0.0, 2.0e-4, 1.0e-4, -5.0e-5, 3.0e-5, 0.0, 0.0, 0.0, 0.0, 0.0,
         0.0, true},
        {"sheared flow over a sloping bed and surface", 2.0e-3, -1.0e-3, 1.0e-4, 2.0e-4, 0.0, 0.0, 0.0, 0.0, 0.3,
         0.1, -0.08, -0.2, 0.05, 0.06, true},
        {"the same with the surface standing still", 2.0e-3, -1.0e-3, 1.0e-4, 2.0e-4, 0.0, 0.0, 0.0, 0.0, 0.3, 0.1,
         -0.08, -0.2, 0.05, 0.06, false},
    };
    const int nfen = 11;
    const double dt = 30.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_up(nfen, skewed_grid(c.sx == 0.0 ? 10.0 : 8.0, c.sx, c.sy));
        ASSERT_FALSE(HasFatalFailure());
        global::dtdp = dt;
        using namespace global_3dvs;
        const double Sx = c.sx + c.zx, Sy = c.sy + c.zy;  // slopes of the depth
        for (int n = 1; n <= mesh::NP; ++n) {
            const double x = mesh::X(n), y = mesh::Y(n);
            const double zeta = c.zx * x + c.zy * y;
            const double H = mesh::DP(n) + zeta;
            // d eta / dt = -div(H Ubar), the mean of sigma^2 being 1/3.
            const double rate = -(c.al0 + c.be0) * H - ((c.a + c.e / 3.0) * Sx + (c.c + c.f / 3.0) * Sy);
            global::eta2(n) = zeta;
            global::eta1(n) = c.consistent ? zeta - rate * dt : zeta;
            for (int k = 1; k <= nfen; ++k) {
                const double s = sigma(k);
                qkp1(n, k) = Complex((c.al0 + c.al1 * s) * x + c.a + c.b * s + c.e * s * s,
                                     (c.be0 + c.be1 * s) * y + c.c + c.d * s + c.f * s * s);
            }
        }
        finish();
        // The rise through the shear of one part: the integral from the bed
        // of u_sigma ((S (sigma + 1) / 2 - s), in T = sigma + 1.
        auto shear_rise = [](double T, double b, double e, double S, double s) {
            return (b - 2.0 * e) * S * T * T / 4.0 - (b - 2.0 * e) * s * T + e * S * T * T * T / 3.0 - e * s * T * T;
        };
        for (int n = 1; n <= mesh::NP; ++n) {
            SCOPED_TRACE(n);
            const double H = mesh::DP(n) + global::eta2(n);
            const double bed = -(qkp1(n, 1).real() * c.sx + qkp1(n, 1).imag() * c.sy);
            const double surface = qkp1(n, nfen).real() * c.zx + qkp1(n, nfen).imag() * c.zy +
                                   (global::eta2(n) - global::eta1(n)) / dt;
            EXPECT_NEAR(wz(n, 1), bed, 1e-15);
            EXPECT_NEAR(wz(n, nfen), surface, 1e-13);
            if (!c.consistent) continue;
            for (int k = 1; k <= nfen; ++k) {
                const double T = sigma(k) + 1.0;
                const double divergence = (c.al0 + c.be0) * T + (c.al1 + c.be1) * (T * T / 2.0 - T);
                const double w = bed - divergence * H / 2.0 + shear_rise(T, c.b, c.e, Sx, c.sx) +
                                 shear_rise(T, c.d, c.f, Sy, c.sy);
                EXPECT_NEAR(wzkp1(n, k), w, 1e-13) << k;
            }
        }
        TearDown();
        SetUp();
    }
}

TEST_F(SecondHalf3D, ANodeAmongDryElementsHasNoVerticalVelocity) {
    set_up(5, grid_nodes(100.0, 10.0));
    ASSERT_FALSE(HasFatalFailure());
    using namespace global_3dvs;
    global::nodecode(1) = 0;
    for (int n = 1; n <= mesh::NP; ++n) {
        global::eta2(n) = -0.01;
        for (int k = 1; k <= NFEN; ++k) qkp1(n, k) = Complex(1.0e-3 * mesh::X(n), 0.0);
    }
    finish();
    for (int k = 1; k <= NFEN; ++k) EXPECT_EQ(wz(1, k), 0.0) << k;
    // Node 2 keeps its wet element (2, 3, 5): the surface fall shows.
    EXPECT_NEAR(wz(2, NFEN), -0.01 / global::dtdp, 1e-15);
}

// --- Boundary and river record sets ----------------------------------------------------

class RecordSets3D : public SecondHalf3D {
protected:
    static constexpr int nfen = 3, neta = 3, rivers = 2;
    static double file_value(double base, int j, int k) { return base + 0.1 * j + 0.01 * k; }

    // One more record set in each file, which the step at 4500 s reads.
    void set_up_files(int flag, int iden) {
        set_up(nfen, grid_nodes(100.0, 10.0), neta, rivers);
        if (HasFatalFailure()) return;
        using namespace global;
        CBaroclinic = true;
        IDEN = iden;
        RES_BC_FLAG = flag;
        boundaries::nope = 1;
        boundaries::neta = neta;
        boundaries::bndbcriver = true;
        boundaries::totalbcrivernodes = rivers;
        sizes::INPUTDIR = dir.path().string();
        for (const char* name : {"fort.36", "fort.37"}) {
            std::string text = "the next set\n";
            const double base = name[6] == '6' ? 30.0 : 12.0;
            for (int j = 1; j <= neta; ++j) {
                text += std::to_string(j + 2);
                for (int k = 1; k <= nfen; ++k) text += " " + num(file_value(base, j, k));
                text += "\n";
            }
            write_file(dir / name, text);
        }
        std::string rivers_text;
        for (int j = 1; j <= rivers; ++j) {
            for (int k = 1; k <= nfen; ++k) {
                if (iden == 2 || iden == 4) rivers_text += " " + num(file_value(5.0, j, k));
                if (iden == 3 || iden == 4) rivers_text += " " + num(file_value(15.0, j, k));
            }
            rivers_text += "\n";
        }
        write_file(dir / "fort.39", rivers_text);
        for (int unit : {36, 37, 39}) baroclinic_3d::open_forcing_file(unit);
        // The sets already held: 1 and 2 of each quantity.
        sbctime1 = 0.0, sbctime2 = 3600.0, sbctimeinc = 3600.0;
        tbctime1 = -3600.0, tbctime2 = 3600.0, tbctimeinc = 7200.0;
        rivbctime1 = 0.0, rivbctime2 = 1800.0, rivbctiminc = 1800.0;
        using namespace global_3dvs;
        ressal1.fill(1.0), ressal2.fill(2.0), restemp1.fill(3.0), restemp2.fill(4.0);
        bcrivsaln1.fill(5.0), bcrivsaln2.fill(6.0), bcrivtempn1.fill(7.0), bcrivtempn2.fill(8.0);
    }
};

TEST_F(RecordSets3D, EachFlagReadsItsFilesOnceTheTimeHasPassedTheNewerSet) {
    struct Case {
        int flag;  // RES_BC_FLAG
        int iden;  // the river file's form
        bool salinity, temperature;
    };
    const Case cases[] = {{1, 1, false, false}, {2, 2, true, false}, {3, 3, false, true}, {4, 4, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        set_up_files(c.flag, c.iden);
        ASSERT_FALSE(HasFatalFailure());
        using namespace global;
        using namespace global_3dvs;

        // At the newer set's time exactly nothing is read: the values are
        // the newer set.
        const double at = 3600.0;
        rivbctime1 = 1800.0, rivbctime2 = at;
        finish(at);
        EXPECT_EQ(sbctime2, 3600.0);
        EXPECT_EQ(tbctime2, 3600.0);
        for (int j = 1; j <= neta; ++j)
            for (int k = 1; k <= nfen; ++k) {
                EXPECT_EQ(ressal(j, k), c.salinity ? 2.0 : 0.0);
                EXPECT_EQ(restemp(j, k), c.temperature ? 4.0 : 0.0);
            }
        EXPECT_EQ(rivbctime2, at);
        for (int m = 1; m <= rivers; ++m)
            for (int k = 1; k <= nfen; ++k) {
                EXPECT_EQ(bcrivsal(m, k), c.iden == 2 || c.iden == 4 ? 6.0 : 0.0);
                EXPECT_EQ(bcrivtemp(m, k), c.iden == 3 || c.iden == 4 ? 8.0 : 0.0);
            }

        // Past it, one set is read, the older one is what was the newer,
        // and the values lie between them by the time.
        rivbctime1 = 0.0, rivbctime2 = 1800.0;
        finish(4500.0);
        if (c.salinity) {
            EXPECT_EQ(sbctime1, 3600.0);
            EXPECT_EQ(sbctime2, 7200.0);
            EXPECT_EQ(sbcratio, 0.25);
        }
        if (c.temperature) {
            EXPECT_EQ(tbctime1, 3600.0);
            EXPECT_EQ(tbctime2, 10800.0);
            EXPECT_EQ(tbcratio, 0.125);
        }
        EXPECT_EQ(io::units::reader(36).at_end(), c.salinity);
        EXPECT_EQ(io::units::reader(37).at_end(), c.temperature);
        for (int j = 1; j <= neta; ++j)
            for (int k = 1; k <= nfen; ++k) {
                const double s = file_value(30.0, j, k), t = file_value(12.0, j, k);
                EXPECT_EQ(ressal1(j, k), c.salinity ? 2.0 : 1.0);
                EXPECT_EQ(ressal2(j, k), c.salinity ? s : 2.0);
                EXPECT_NEAR(ressal(j, k), c.salinity ? 2.0 + (s - 2.0) * 0.25 : 0.0, 1e-14);
                EXPECT_EQ(restemp1(j, k), c.temperature ? 4.0 : 3.0);
                EXPECT_NEAR(restemp(j, k), c.temperature ? 4.0 + (t - 4.0) * 0.125 : 0.0, 1e-14);
            }
        // The river clock moves by one interval only, whatever the flag:
        // a step past two intervals extrapolates.
        EXPECT_EQ(rivbctime1, 1800.0);
        EXPECT_EQ(rivbctime2, 3600.0);
        EXPECT_EQ(bcrivratio, 1.5);
        EXPECT_TRUE(io::units::reader(39).at_end() || c.iden == 1);
        for (int m = 1; m <= rivers; ++m)
            for (int k = 1; k <= nfen; ++k) {
                const double s = file_value(5.0, m, k), t = file_value(15.0, m, k);
                EXPECT_NEAR(bcrivsal(m, k), c.iden == 2 || c.iden == 4 ? 6.0 + (s - 6.0) * 1.5 : 0.0, 1e-14);
                EXPECT_NEAR(bcrivtemp(m, k), c.iden == 3 || c.iden == 4 ? 8.0 + (t - 8.0) * 1.5 : 0.0, 1e-14);
            }
        TearDown();
        SetUp();
    }
}

TEST_F(RecordSets3D, ASetThatEndsEarlyEndsTheRunNamingTheFileAndLine) {
    set_up_files(2, 2);
    ASSERT_FALSE(HasFatalFailure());
    io::units::close(36);
    write_file(dir / "fort.36", "the next set\n3 30 31 32\n4 33\n");
    baroclinic_3d::open_forcing_file(36);
    const auto [status, err] = stop_and_stderr([] { momentum_3d::finish_vertical_solution(7, 4500.0); });
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err.find("At line 3 of file " + dir.path().string() +
                       "/fort.36: end of file reached while reading values (record set 1, elevation-boundary node 2 "
                       "of 3)"),
              0u)
        << err;
}

// --- Salinity and temperature ------------------------------------------------------------

// With IDEN 1 nothing is transported, yet the new fields are kept within
// their ranges and the depth mean of sigma-t is taken again.
TEST_F(SecondHalf3D, TheNewSalinityAndTemperatureStayWithinTheirRanges) {
    set_up(3, grid_nodes(100.0, 10.0));
    ASSERT_FALSE(HasFatalFailure());
    using namespace global_3dvs;
    global::IDEN = 1;
    c3d_btrans = 1;
    salkp1.fill(35.0);
    tempkp1.fill(20.0);
    salkp1(2, 3) = 45.0;
    salkp1(3, 1) = -2.0;
    tempkp1(4, 1) = -1.0;
    tempkp1(6, 2) = 120.0;
    sal.fill(30.0);
    temp.fill(10.0);
    for (int n = 1; n <= mesh::NP; ++n)
        for (int k = 1; k <= NFEN; ++k) sigt(n, k) = 20.0 + n + 0.5 * k * k;
    global::dasigt.fill(-7.0);
    finish();
    EXPECT_EQ(salkp1(2, 3), 40.0);
    EXPECT_EQ(salkp1(3, 1), 0.0);
    EXPECT_EQ(tempkp1(4, 1), 0.0);
    EXPECT_EQ(tempkp1(6, 2), 100.0);
    EXPECT_EQ(salkp1(1, 1), 35.0);
    EXPECT_EQ(tempkp1(1, 1), 20.0);
    for (int n = 1; n <= mesh::NP; ++n) {
        for (int k = 1; k <= NFEN; ++k) {
            EXPECT_EQ(sal(n, k), 30.0);
            EXPECT_EQ(temp(n, k), 10.0);
        }
        // Levels -1, 0, 1: 1/2 (0.5 + 2) / 2 + 1/2 (2 + 4.5) / 2 above 20 + n.
        EXPECT_DOUBLE_EQ(global::dasigt(n), 20.0 + n + 2.25) << n;
    }
    // Without transport the depth mean is left alone.
    c3d_btrans = 0;
    global::dasigt.fill(-7.0);
    finish();
    EXPECT_EQ(global::dasigt(5), -7.0);
}

// --- The dispersion report -----------------------------------------------------------------

// Only a grid whose levels do not rise gives a negative integral of a
// square: it is reported on the screen and in "fort.1" and taken as 0.
TEST_F(SecondHalf3D, ANegativePartialIntegralIsReportedAndTakenAsZero) {
    set_up(3, grid_nodes(100.0, 10.0));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(io::units::open(1, (dir / "fort.1").string(), io::units::Status::Replace, io::units::Action::Write), 0);
    using namespace global_3dvs;
    set_levels({-1.0, 0.5, 0.0});
    qkp1(5, 1) = Complex(0.0, 0.0);
    qkp1(5, 2) = Complex(0.0, 0.0);
    qkp1(5, 3) = Complex(1.0, 2.0);
    double duu = -1.0, duv = -1.0, dvv = -1.0;
    const std::size_t before = screen().size();
    vsdisp(7, 5, 10.0, 0.0, 0.0, duu, duv, dvv);
    EXPECT_EQ(duu, 0.0);
    EXPECT_EQ(dvv, 0.0);
    EXPECT_NEAR(duv, -0.5 / 3.0 * 2.0 * 5.0, 1e-15);
    const std::string where = "\n Error occurred at node      5 time step        7\n\n";
    EXPECT_EQ(screen().substr(before),
              "\n**** Serious Error Detected in SUBROUTINE VSDISP ***\n"
              "          the partial uu dispersion term < 0        \n"
              "        Diagnostic information written to unit 1    \n" +
                  where +
                  "\n**** Serious Error Detected in SUBROUTINE VSSOL ****\n"
                  "          the partial vv dispersion term < 0        \n"
                  "       Diagnostic information written to unit 1    \n" +
                  where);
    io::units::close(1);
    const std::string profile =
        "        sigMA             u               v \n"
        "  -0.10000000E+01  0.00000000E+00  0.00000000E+00\n"
        "   0.50000000E+00  0.00000000E+00  0.00000000E+00\n"
        "   0.00000000E+00  0.10000000E+01  0.20000000E+01\n";
    EXPECT_EQ(read_file(dir / "fort.1"),
              "\n**** Serious Error Detected in SUBROUTINE VSDISP ***\n"
              "          the partial uu dispersion term < 0        \n" +
                  where + profile + "  Par uu =  -0.166667E+00 It will be set to 0.\n" +
                  "\n**** Serious Error Detected in SUBROUTINE VSSOL ****\n"
                  "          the partial vv dispersion term < 0        \n" +
                  where + profile + "  Par vv =  -0.666667E+00 It will be set to 0.\n");
}

}  // namespace
