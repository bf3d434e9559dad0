// Whole barotropic runs with vertical levels against what the physics
// gives. A steady wind over a closed channel with no slip at the bed drives
// the flow of constant eddy viscosity nu whose depth mean is zero:
//   u(s) = (tau H / 4 nu) (3 (s/H)^2 - 2 s/H),  s the height above the bed,
// 0.025 m/s at the surface for tau = 1e-4 m^2/s^2, H = 10 m, nu = 0.01 m^2/s,
// against the surface slope 3 tau / (2 g H) that the bed stress of the
// profile leaves for the pressure gradient to balance (the wind alone would
// need only tau / (g H)). The tide of the closed-end channel, run with
// nearly uniform profiles, is the tide of the depth-integrated run of the
// same channel, as is the response of a closed sea to the equilibrium tide;
// an air pressure difference tilts the surface by the inverse barometer and
// leaves the water at rest;
// and a tide on a beach wets and dries it, keeping depths and volume. A run
// whose only output besides the wind is a 3D file still solves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"
#include "runs/linear_channel.hpp"
#include "runs/text_output.hpp"

namespace {

using basin_case::Basin;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
using text_output::last_data_set_line;

constexpr double g = 9.81;

// The 3D section of a barotropic run: the bottom condition and slip
// coefficient, the roughness, nfen uniform levels, a constant eddy
// viscosity nu, and the whole-domain velocity file "fort.45" written every
// `every` steps from day `from` on (every 0: not written).
std::string section(const std::string& slip, double z0, int nfen, double nu, double from, int every) {
    std::ostringstream s;
    s << "0 ! IDEN\n"
      << slip << " ! ISLIP KP\n"
      << z0 << " " << z0 << " ! Z0S Z0B\n"
      << "0.5 0.5 0.5 ! ALP1 ALP2 ALP3\n"
      << "1 " << nfen << " ! IGC NFEN\n"
      << "1 1.0e-6 " << nu << " ! IEVC EVMIN EVCON\n"
      << "0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0\n"
      << "0 0.0 0.0 0 ! I3DGD\n"
      << (every > 0 ? 1 : 0) << " " << from << " 1000.0 " << every << " ! I3DGV\n"
      << "0 0.0 0.0 0 ! I3DGT\n";
    return s.str();
}

TEST(VerticalLevelsRun, SteadyWindOverAClosedChannelGivesTheNoSlipProfileAndItsSurfaceSlope) {
    // A closed channel 10 km long and 10 m deep, 21 levels, a day of
    // 30 s steps after a quarter-day ramp of the wind.
    const Basin channel{11, 3, 10000.0, 2000.0, [](double, double) { return 10.0; }, false};
    const int np = channel.nx * channel.ny;
    const double tau = 1.0e-4, H = 10.0, nu = 0.01;
    const int nfen = 21;

    control_case::Rows r = linear_channel::rows();
    r.im = "1";
    r.g = "9.81";
    r.dtdp = "30.0";
    r.rnday = "1.0";
    r.dramp = "0.25";
    // The bed stress of the lowest layer's difference quotient falls short
    // of the profile's own by a first-order error; in the steady state the
    // continuity equation balances the shortfall with tau0 times a small
    // depth-mean flux, which a tau0 of 0.005 keeps below 0.3% of the
    // surface speed (0.001 gives 2%).
    r.tau0 = "0.005";
    r.nws = "2";
    r.met = "86400.0                     ! WTIMINC\n";
    const std::string off = "0 0.0 0.0 0\n", none = "0\n";
    r.outputs = off + none + off + none + off + none + "1 0.9 1000.0 120 ! NOUTGE\n" + off + off;
    r.tides = basin_case::tide_rows(channel, 0.0, 0.0);
    std::string fort22;
    for (int set = 0; set < 3; ++set)
        for (int n = 1; n <= np; ++n) fort22 += std::to_string(n) + " 1.0e-4 0.0 10.0\n";

    TempDir dir;
    write_file(dir / "fort.14", basin_case::mesh_text(channel));
    write_file(dir / "fort.15", control_case::control_file(r, section("0 0.0", 0.001, nfen, nu, 0.9, 120)));
    write_file(dir / "fort.22", fort22);
    const auto run = testing_support::run_program(dir.path(), {});
    const std::string log = read_file(dir / "fort.16");
    ASSERT_EQ(run.status, 0) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0) << run.err;

    // The profile at mid-channel: u, v, w of every level, bottom first.
    const int mid = channel.node(5, 1);
    const std::vector<double> uvw = last_data_set_line(read_file(dir / "fort.45"), np, mid);
    ASSERT_EQ(uvw.size(), static_cast<std::size_t>(3 * nfen)) << read_file(dir / "fort.45").substr(0, 2000);
    const double scale = tau * H / (4.0 * nu);
    ASSERT_NEAR(scale, 0.025, 1e-12);
    for (int k = 0; k < nfen; ++k) {
        const double s = static_cast<double>(k) / (nfen - 1);
        const double expected = scale * (3.0 * s * s - 2.0 * s);
        EXPECT_NEAR(uvw[3 * k], expected, 0.03 * scale) << "level " << k + 1;
        EXPECT_NEAR(uvw[3 * k + 1], 0.0, 1e-3 * scale) << "level " << k + 1;
    }
    EXPECT_EQ(uvw[0], 0.0);
    EXPECT_NEAR(uvw[3 * (nfen - 1)], 0.025, 0.03 * 0.025);

    // The surface slope across mid-channel, 1.53e-6, half as steep again as
    // the wind stress alone would hold.
    const std::string fort63 = read_file(dir / "fort.63");
    const std::vector<double> west = last_data_set_line(fort63, np, channel.node(4, 1));
    const std::vector<double> east = last_data_set_line(fort63, np, channel.node(6, 1));
    ASSERT_EQ(west.size(), 1u) << fort63.substr(0, 2000);
    ASSERT_EQ(east.size(), 1u);
    const double slope = (east[0] - west[0]) / 2000.0;
    const double expected_slope = 3.0 * tau / (2.0 * g * H);
    EXPECT_NEAR(expected_slope, 1.53e-6, 0.005e-6);
    EXPECT_NEAR(slope, expected_slope, 0.03 * expected_slope) << slope;

}

TEST(VerticalLevelsRun, PressureDifferenceAlongAClosedChannelGivesTheInverseBarometerAtRest) {
    // The closed channel under no wind and an air pressure that rises by
    // 0.1 m of water from end to end: the surface settles 0.1 m lower at the
    // high pressure, the water at rest at every level.
    const Basin channel{11, 3, 10000.0, 2000.0, [](double, double) { return 10.0; }, false};
    const int np = channel.nx * channel.ny;
    control_case::Rows r = linear_channel::rows();
    r.im = "1";
    r.dtdp = "30.0";
    r.rnday = "0.5";
    r.dramp = "0.1";
    r.tau0 = "0.005";
    r.nws = "2";
    r.met = "86400.0                     ! WTIMINC\n";
    const std::string off = "0 0.0 0.0 0\n", none = "0\n";
    r.outputs = off + none + off + none + off + none + "1 0.4 1000.0 120 ! NOUTGE\n" + off + off;
    r.tides = basin_case::tide_rows(channel, 0.0, 0.0);
    std::string fort22;
    for (int set = 0; set < 3; ++set)
        for (int i = 0; i < channel.nx; ++i)
            for (int j = 0; j < channel.ny; ++j)
                fort22 += std::to_string(channel.node(i, j)) + " 0.0 0.0 " + std::to_string(10.0 + 0.01 * i) + "\n";
    TempDir dir;
    write_file(dir / "fort.14", basin_case::mesh_text(channel));
    write_file(dir / "fort.15", control_case::control_file(r, section("0 0.0", 0.001, 11, 0.01, 0.4, 120)));
    write_file(dir / "fort.22", fort22);
    const auto run = testing_support::run_program(dir.path(), {});
    const std::string log = read_file(dir / "fort.16");
    ASSERT_EQ(run.status, 0) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0) << run.err;

    const std::string fort63 = read_file(dir / "fort.63");
    const std::vector<double> near = last_data_set_line(fort63, np, channel.node(0, 1));
    const std::vector<double> far = last_data_set_line(fort63, np, channel.node(10, 1));
    ASSERT_EQ(near.size(), 1u) << fort63.substr(0, 2000);
    ASSERT_EQ(far.size(), 1u);
    EXPECT_NEAR(far[0] - near[0], -0.1, 0.002);
    const std::vector<double> uvw = last_data_set_line(read_file(dir / "fort.45"), np, channel.node(5, 1));
    ASSERT_EQ(uvw.size(), 33u);
    for (int k = 0; k < 11; ++k) EXPECT_NEAR(uvw[3 * k], 0.0, 1.0e-4) << "level " << k + 1;
}

TEST(VerticalLevelsRun, ThreeDimensionalOutputAloneIsNotAMeteorologyOnlyRun) {
    // Wind output and the 3D velocity file, no 2D hydrodynamic output: the
    // run still solves its equations, and the wind moves the surface level.
    const Basin channel{11, 3, 10000.0, 2000.0, [](double, double) { return 10.0; }, false};
    const int np = channel.nx * channel.ny;
    control_case::Rows r = linear_channel::rows();
    r.im = "1";
    r.dtdp = "30.0";
    r.rnday = "0.05";
    r.dramp = "0.0";
    r.nws = "2";
    r.met = "86400.0                     ! WTIMINC\n";
    const std::string off = "0 0.0 0.0 0\n", none = "0\n";
    r.outputs = off + none + off + none + off + none + off + off + "1 0.0 1000.0 144 ! NOUTGW\n";
    r.tides = basin_case::tide_rows(channel, 0.0, 0.0);
    std::string fort22;
    for (int set = 0; set < 3; ++set)
        for (int n = 1; n <= np; ++n) fort22 += std::to_string(n) + " 1.0e-4 0.0 10.0\n";
    TempDir dir;
    write_file(dir / "fort.14", basin_case::mesh_text(channel));
    write_file(dir / "fort.15", control_case::control_file(r, section("0 0.0", 0.001, 5, 0.01, 0.0, 144)));
    write_file(dir / "fort.22", fort22);
    const auto run = testing_support::run_program(dir.path(), {});
    const std::string log = read_file(dir / "fort.16");
    ASSERT_EQ(run.status, 0) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0) << run.err;
    EXPECT_EQ(log.find("Only meteorological output"), std::string::npos);
    const std::vector<double> uvw = last_data_set_line(read_file(dir / "fort.45"), np, channel.node(5, 1));
    ASSERT_EQ(uvw.size(), 15u);
    EXPECT_GT(uvw[12], 1.0e-3);
}

TEST(VerticalLevelsRun, TideOfTheClosedEndChannelIsTheTideOfTheDepthIntegratedRun) {
    // The channel of the 2D tidal runs, 50 km long and 10 m deep, forced
    // by the M2 tide of 0.5 m; after a day's ramp and a day more, three
    // periods are fitted: the elevation at the closed end and the
    // depth-mean velocity at mid-channel.
    constexpr double pi = 3.141592653589793;
    constexpr double m2 = 1.405189e-4;
    const double period = 2.0 * pi / m2;
    const Basin channel{21, 3, 50000.0, 2000.0, [](double, double) { return 10.0; }};
    const int closed_end = channel.node(20, 1), middle = channel.node(10, 1);
    struct Fits {
        basin_case::Harmonic eta, u;
    };
    auto fits = [&](const std::string& im, const std::string& tail) {
        control_case::Rows r = linear_channel::rows();
        r.im = im;
        r.dramp = "1.0";
        r.rnday = std::to_string((2.0 * 86400.0 + 3.0 * period) / 86400.0 + 0.001);
        r.tides = basin_case::tide_rows(channel, m2, 0.5);
        Fits f;
        for (const int P : {closed_end, middle}) {
            TempDir dir;
            const basin_case::ProbeRun run = basin_case::run_probe(dir, channel, control_case::control_file(r, tail), P);
            EXPECT_EQ(run.status, 0) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);
            std::vector<basin_case::Step> steps = run.steps;
            if (P == middle)
                for (basin_case::Step& s : steps) s.eta = s.u;
            (P == middle ? f.u : f.eta) =
                basin_case::fit_harmonic(steps, m2, 2.0 * 86400.0, 2.0 * 86400.0 + 3.0 * period);
        }
        return f;
    };
    const Fits two_d = fits("0", "");
    // The 3D run: eleven levels, quadratic slip on a bed so smooth (z0
    // 1e-10 m) that its drag coefficient is 3e-4, and an eddy viscosity
    // (0.05 m^2/s) that mixes the column in minutes, so the profiles stay
    // nearly uniform; no wind, so the surface stress is nil.
    const Fits three_d = fits("1", section("2 0.0", 1.0e-10, 11, 0.05, 0.0, 0));
    // The frictionless 2D run amplifies the tide to 1.32 times at the
    // closed end; the 3D run's depth mean is that tide within 2% in
    // amplitude (it gives 0.2% less at the end and 0.8% more velocity at
    // mid-channel) and 3 degrees in phase (1.4).
    ASSERT_NEAR(two_d.eta.amplitude / 0.5, 1.32, 0.01);
    EXPECT_NEAR(three_d.eta.amplitude / two_d.eta.amplitude, 1.0, 0.02) << three_d.eta.amplitude;
    EXPECT_NEAR(three_d.u.amplitude / two_d.u.amplitude, 1.0, 0.02) << three_d.u.amplitude;
    EXPECT_NEAR(three_d.eta.phase, two_d.eta.phase, 3.0 * pi / 180.0);
    EXPECT_NEAR(three_d.u.phase, two_d.u.phase, 3.0 * pi / 180.0);
}

TEST(VerticalLevelsRun, EquilibriumTideMovesTheWaterAsInTheDepthIntegratedRun) {
    // A closed sea on the sphere, 2 degrees by 1 at 35 N and 20 m deep,
    // moved by the M2 equilibrium tide alone; the surface at a corner,
    // fitted over the second day, in the 3D run of nearly uniform profiles
    // against the 2D run.
    constexpr double m2 = 1.405189e-4;
    const Basin sea{11, 6, 2.0, 1.0, [](double, double) { return 20.0; }, false, -1, -79.0, 35.0};
    const int corner = sea.node(10, 5);
    auto fit = [&](const std::string& im, const std::string& tail) {
        control_case::Rows r = linear_channel::rows();
        r.im = im;
        r.ics = "2";
        r.ntip = "1";
        r.centre = "-79.0 35.0";
        r.dtdp = "120.0";
        r.dramp = "0.5";
        r.rnday = "2.0";
        r.tides = "1                     ! NTIF\nM2\n0.242334 0.000140518902509 0.693 1.0 0.0\n" +
                  control_case::default_tides.substr(control_case::default_tides.find('\n') + 1);
        TempDir dir;
        const basin_case::ProbeRun run = basin_case::run_probe(dir, sea, control_case::control_file(r, tail), corner);
        EXPECT_EQ(run.status, 0) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);
        return basin_case::fit_harmonic(run.steps, m2, 86400.0, 2.0 * 86400.0);
    };
    const basin_case::Harmonic two_d = fit("0", "");
    const basin_case::Harmonic three_d = fit("1", section("2 0.0", 1.0e-10, 11, 0.05, 0.0, 0));
    // The 2D run's 5.9 mm at 53 degrees, met by the 3D run to 0.1% and 0.1
    // degree; the potential taken with the wrong sign would turn it round.
    EXPECT_GT(two_d.amplitude, 5.0e-3);
    EXPECT_NEAR(three_d.amplitude / two_d.amplitude, 1.0, 0.02);
    EXPECT_NEAR(three_d.phase, two_d.phase, 3.0 * 3.141592653589793 / 180.0);
}

TEST(VerticalLevelsRun, TideOnABeachWetsAndDriesAndKeepsItsVolume) {
    // The beach of the 2D wetting runs, its bed rising from 5 m below the
    // datum to 1.5 m above it over 2 km, under a tide of 1 m and an hour's
    // period, now with five levels and the log-law bed: the shoreline moves
    // both ways, no depth falls below zero, and over whole cycles the volume
    // follows the flow through the open boundary.
    constexpr double pi = 3.141592653589793;
    const Basin bay{21, 4, 2000.0, 300.0, basin_case::beach, true};
    control_case::Rows r = basin_case::wetting_rows();
    r.im = "1";
    r.dramp = "0.02";
    r.rnday = "0.125";
    r.tides = basin_case::tide_rows(bay, 2.0 * pi / 3600.0, 1.0);
    TempDir dir;
    const basin_case::ProbeRun run =
        basin_case::run_probe(dir, bay, control_case::control_file(r, section("2 0.0", 0.001, 5, 0.01, 0.0, 0)),
                              bay.node(10, 1));
    ASSERT_EQ(run.status, 0) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);
    ASSERT_EQ(run.steps.size(), 2161u);

    basin_case::expect_beach_tide_keeps_its_volume(run);
}

}  // namespace
