// Whole runs driven by node-list meteorological files from a cold start: a
// steady wind piles the water up against the far end of a closed basin, a
// steady pressure difference tilts the surface by the inverse barometer; a
// run with meteorological output only follows the forcing alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"
#include "runs/gridded_case.hpp"

namespace {

using basin_case::Basin;
using basin_case::ProbeRun;

constexpr double g = 9.81;
constexpr double pi_ = 3.14159265358979323846;
// The snapshots of a day's run, hourly: the two of the start and one for
// each hour after it.
constexpr int snapshots = 25;

// A closed basin 100 km long, 10 km wide and 10 m deep.
Basin closed_basin() {
    Basin b;
    b.nx = 21;
    b.ny = 3;
    b.length = 100000.0;
    b.width = 10000.0;
    b.depth = [](double, double) { return 10.0; };
    b.open = false;
    return b;
}

// Linear friction that damps the seiches within hours, Coriolis on, a
// quarter-day ramp and a day's run in one-minute steps; a snapshot every
// hour.
control_case::Rows steady_forcing_rows(const std::string& nws) {
    control_case::Rows r = basin_case::damped_rows(1.0);
    r.nws = nws;
    r.met = "3600.0                     ! WTIMINC\n";
    r.rnday = "1.0";
    return r;
}

// The surface at the two ends of the basin's middle row after the last step,
// and its change over the last hour at the far end.
struct Ends {
    double near = 0.0, far = 0.0, far_drift = 0.0;
};

Ends end_surfaces(const Basin& b, const std::string& fort15, const std::string& fort22,
                  const std::vector<std::pair<std::string, std::string>>& more_files = {}) {
    Ends e;
    for (const bool far : {false, true}) {
        testing_support::TempDir dir;
        const int P = b.node(far ? b.nx - 1 : 0, b.ny / 2);
        std::vector<std::pair<std::string, std::string>> files = {{"fort.22", fort22}};
        files.insert(files.end(), more_files.begin(), more_files.end());
        const ProbeRun run = basin_case::run_probe(dir, b, fort15, P, files);
        EXPECT_EQ(run.status, 0) << run.log;
        if (run.steps.size() < 61) {
            ADD_FAILURE() << "the run stopped early:\n" << run.log;
            return e;
        }
        const double last = run.steps.back().eta;
        (far ? e.far : e.near) = last;
        if (far) e.far_drift = last - run.steps[run.steps.size() - 61].eta;
    }
    return e;
}

// A steady 10 m/s wind along the basin (NWS 5): the surface settles to the
// slope where the wind stress balances the surface gradient, tau / (rho g h),
// about 0.19 m from end to end.
TEST(WindForcingRun, SteadyWindSetsUpTheSurfaceSlope) {
    const Basin b = closed_basin();
    std::string fort22;
    for (int set = 0; set < snapshots; ++set)
        for (int n = 1; n <= b.nx * b.ny; ++n) fort22 += std::to_string(n) + " 10.0 0.0 10.3\n";
    const Ends e = end_surfaces(b, control_case::control_file(steady_forcing_rows("5")), fort22);

    const double Cd = (0.75 + 0.067 * 10.0) * 0.001;
    const double stress = 0.001293 * Cd * 10.0 * 10.0;  // m^2/s^2
    const double setup = stress / (g * 10.0) * b.length;
    EXPECT_NEAR(setup, 0.19, 0.005);
    EXPECT_NEAR(e.far - e.near, setup, 0.03 * setup) << "near " << e.near << " far " << e.far;
    // Raised at the far end, lowered at the near one, the volume kept.
    EXPECT_NEAR(e.far + e.near, 0.0, 0.03 * setup);
    EXPECT_LT(std::fabs(e.far_drift), 0.003 * setup);
}

// The same wind with the last snapshot's x wind at one node not a number:
// the run stops (where the value is read, or at the first step it reaches
// the velocity) and no output file ever holds it.
TEST(WindForcingRun, NodeListWindThatIsNotANumberNeverReachesTheOutput) {
    const Basin b = closed_basin();
    std::string fort22;
    for (int set = 0; set < snapshots; ++set)
        for (int n = 1; n <= b.nx * b.ny; ++n)
            fort22 += std::to_string(n) + (set == snapshots - 1 && n == 32 ? " nan" : " 10.0") + " 0.0 10.3\n";
    control_case::Rows rows = steady_forcing_rows("5");
    const std::string off = "0 0.0 0.0 0\n", none = "0\n";
    // The velocity and the wind at every step of the last hour, from step 1381
    // on, where the value first weighs.
    rows.outputs = off + none + off + none + off + none + "1 0.0 1.0 60 ! NOUTGE\n1 0.95 1.0 1 ! NOUTGV\n" +
                   "1 0.95 1.0 1 ! NOUTGW\n";
    testing_support::TempDir dir;
    testing_support::write_file(dir / "fort.14", basin_case::mesh_text(b));
    testing_support::write_file(dir / "fort.15", control_case::control_file(rows));
    testing_support::write_file(dir / "fort.22", fort22);
    const auto r = testing_support::run_program(dir.path(), {});
    const std::string log = testing_support::read_file(dir / "fort.16");
    EXPECT_EQ(r.status, 1) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0) << r.err;
    EXPECT_NE(log.find("ERROR: "), std::string::npos);
    testing_support::expect_finite_output(dir.path());
}

// Listed-node pressures (NWS 4, millibar) falling by 10 mb along the basin:
// the surface stands 10 mb of water, 0.102 m, higher at the low pressure.
// (The first interval moves from the background pressure to the field.)
TEST(WindForcingRun, PressureDifferenceGivesTheInverseBarometer) {
    const Basin b = closed_basin();
    std::string dataset = " # steady pressure field\n";
    char line[96];
    for (int i = 0; i < b.nx; ++i)
        for (int j = 0; j < b.ny; ++j) {
            const double p = 1005.0 - 10.0 * i / (b.nx - 1);
            std::snprintf(line, sizeof line, "%8d%13.5E%13.5E%13.5E\n", b.node(i, j), 0.0, 0.0, p);
            dataset += line;
        }
    std::string fort22;
    for (int set = 0; set < snapshots; ++set) fort22 += dataset;
    fort22 += " # end\n";
    const Ends e = end_surfaces(b, control_case::control_file(steady_forcing_rows("4")), fort22);

    const double barometer = 10.0 * 100.0 / (1000.0 * g);
    EXPECT_NEAR(barometer, 0.102, 0.0005);
    EXPECT_NEAR(e.far - e.near, barometer, 0.03 * barometer) << "near " << e.near << " far " << e.far;
    EXPECT_NEAR(e.far + e.near, 0.0, 0.03 * barometer);
    EXPECT_LT(std::fabs(e.far_drift), 0.003 * barometer);
}

// Stress and pressure sets (NWS 2) over the basin opened to a still sea at
// x = 0, with the inverted barometer on the elevation boundary: each
// boundary node stands at the deviation of its pressure from the background
// 101300 Pa, in metres of water, higher under the lower pressure.
TEST(WindForcingRun, InvertedBarometerRaisesTheOpenBoundaryUnderALow) {
    Basin b = closed_basin();
    b.open = true;
    auto pressure = [](int n) { return 10.1 + 0.05 * n; };  // m of water
    std::string fort22;
    for (int set = 0; set < 4; ++set)
        for (int n = 1; n <= b.nx * b.ny; ++n) {
            char line[96];
            std::snprintf(line, sizeof line, "%d 0.0 0.0 %.17g\n", n, pressure(n));
            fort22 += line;
        }
    control_case::Rows r = steady_forcing_rows("2");
    r.nramp = "0";
    r.rnday = "0.05";
    r.tides = basin_case::tide_rows(b, 0.0, 0.0);
    const std::string fort15 =
        control_case::control_file(r, "&metControl invertedBarometerOnElevationBoundary = T /\n");
    for (int P : {1, 2, 3}) {
        SCOPED_TRACE(P);
        testing_support::TempDir dir;
        const ProbeRun run = basin_case::run_probe(dir, b, fort15, P, {{"fort.22", fort22}});
        ASSERT_EQ(run.status, 0) << run.log;
        ASSERT_EQ(run.steps.size(), 73u);
        const double expected = 101300.0 / (g * 1000.0) - pressure(P);
        EXPECT_GT(expected, 0.0);
        for (std::size_t k = 1; k < run.steps.size(); ++k) EXPECT_NEAR(run.steps[k].eta, expected, 1e-12) << k;
    }
}

// The basin of closed_basin in degrees on the equator (1 degree by 0.1),
// and a gridded pressure and wind file pair covering it, hourly snapshots of
// a field given as pressure (mb), u and v (m/s) of the longitude.
Basin degree_basin() {
    Basin b = closed_basin();
    b.length = 1.0;
    b.width = 0.1;
    return b;
}

std::pair<std::string, std::string> gridded_files(double (*p)(double), double u, double v) {
    // 9 columns from 0.5 W, 0.25 degrees apart; 3 rows from 0.1 S.
    return gridded_case::gridded_files(
        gridded_case::Grid{}, [p](int, double lon, double) { return p(lon); }, [u](int, double, double) { return u; },
        [v](int, double, double) { return v; });
}

// Gridded input (NWS 12) over the degree basin: a steady 10 m/s wind along
// it sets up the wind-stress slope, a pressure falling by 10 mb along it
// tilts the surface by the inverse barometer. Twice the files' wind by the
// multiplier 0.5 gives the same 10 m/s.
TEST(WindForcingRun, GriddedWindAndPressure) {
    const Basin b = degree_basin();
    control_case::Rows rows = steady_forcing_rows("12");
    rows.ics = "2";
    rows.centre = "0.5 0.05";
    const std::string fort15 = control_case::control_file(rows);
    const double L = 6378206.4 * (pi_ / 180.0) * std::cos(0.05 * pi_ / 180.0);

    const auto [p_flat, w_strong] = gridded_files([](double) { return 1013.0; }, 20.0, 0.0);
    const Ends wind = end_surfaces(b, fort15, "1\n0\n0.5\n", {{"fort.221", p_flat}, {"fort.222", w_strong}});
    const double Cd = (0.75 + 0.067 * 10.0) * 0.001;
    const double setup = 0.001293 * Cd * 10.0 * 10.0 / (g * 10.0) * L;
    EXPECT_NEAR(setup, 0.208, 0.002);
    EXPECT_NEAR(wind.far - wind.near, setup, 0.03 * setup) << "near " << wind.near << " far " << wind.far;
    EXPECT_NEAR(wind.far + wind.near, 0.0, 0.03 * setup);

    const auto [p_falling, w_calm] = gridded_files([](double lon) { return 1005.0 - 10.0 * lon; }, 0.0, 0.0);
    const Ends tilt = end_surfaces(b, fort15, "1\n0\n1.0\n", {{"fort.221", p_falling}, {"fort.222", w_calm}});
    const double barometer = 10.0 * 100.0 / (1000.0 * g);
    EXPECT_NEAR(tilt.far - tilt.near, barometer, 0.03 * barometer) << "near " << tilt.near << " far " << tilt.far;
    EXPECT_LT(std::fabs(tilt.far_drift), 0.003 * barometer);
}

// A gridded snapshot read during the run (the sixth, at 5 hours) with one
// value that is not a number: the run stops at its read, naming the file,
// the line and the value, and no output holds it.
TEST(WindForcingRun, GriddedValuesThatAreNotNumbersStopTheRunWhereRead) {
    const Basin b = degree_basin();
    control_case::Rows rows = steady_forcing_rows("12");
    rows.ics = "2";
    rows.centre = "0.5 0.05";
    const std::string off = "0 0.0 0.0 0\n", none = "0\n";
    rows.outputs = off + none + off + none + off + none + "1 0.0 1.0 60 ! NOUTGE\n1 0.0 1.0 60 ! NOUTGV\n" +
                   "1 0.0 1.0 60 ! NOUTGW\n";
    const double nan = std::nan("");
    const gridded_case::Field calm = [](int, double, double) { return 0.0; };
    const gridded_case::Field air = [](int, double, double) { return 1013.0; };
    const gridded_case::Field damaged = [nan](int k, double lon, double) { return k == 5 && lon == 0.0 ? nan : 0.0; };
    const gridded_case::Field low = [](int k, double lon, double) {
        return k == 5 && lon == 0.0 ? -INFINITY : 1013.0;
    };
    struct Case {
        const char* what;
        gridded_case::Field p, u, v;
        std::string message;
    };
    // Snapshot 6 begins on line 2 + 5 * 5 of the pressure file (a grid line
    // and four lines of 27 values) and 2 + 5 * 9 of the wind file.
    const std::vector<Case> cases = {
        {"pressure", low, calm, calm, "At line 28 of file ./fort.221: the value '-inf' is not a finite number.\n"},
        {"wind", air, damaged, calm, "At line 48 of file ./fort.222: the value 'nan' is not a finite number.\n"},
        {"wind across", air, calm, damaged, "At line 52 of file ./fort.222: the value 'nan' is not a finite number.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [pressure, wind] = gridded_case::gridded_files(gridded_case::Grid{}, c.p, c.u, c.v);
        testing_support::TempDir dir;
        testing_support::write_file(dir / "fort.14", basin_case::mesh_text(b));
        testing_support::write_file(dir / "fort.15", control_case::control_file(rows));
        testing_support::write_file(dir / "fort.22", "1\n0\n1.0\n");
        testing_support::write_file(dir / "fort.221", pressure);
        testing_support::write_file(dir / "fort.222", wind);
        const auto r = testing_support::run_program(dir.path(), {});
        const std::string log = testing_support::read_file(dir / "fort.16");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(log.find("ERROR: owi_readNextSnap: " + c.message), std::string::npos)
            << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
        testing_support::expect_finite_output(dir.path());
    }
}

}  // namespace

namespace {

// The lines of a text file.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

// A run that asks for meteorological output only follows the forcing and
// solves no equations: stress sets (NWS -2) give the reported "wind" (the
// stress) and the pressure at every node, without a ramp.
TEST(WindForcingRun, MeteorologicalOutputOnly) {
    const Basin b = closed_basin();
    std::string fort22;
    for (int set = 0; set < snapshots; ++set)
        for (int n = 1; n <= b.nx * b.ny; ++n) fort22 += std::to_string(n) + " 1.0e-4 -2.0e-4 10.3\n";
    control_case::Rows rows = steady_forcing_rows("-2");
    rows.nramp = "0";
    const std::string off = "0 0.0 0.0 0\n", none = "0\n";
    rows.outputs = off + none + off + none + off + none + off + off + "1 0.0 1.0 1440     ! NOUTGW\n";
    testing_support::TempDir dir;
    testing_support::write_file(dir / "fort.14", basin_case::mesh_text(b));
    testing_support::write_file(dir / "fort.15", control_case::control_file(rows));
    testing_support::write_file(dir / "fort.22", fort22);
    const auto r = testing_support::run_program(dir.path(), {});
    const std::string log = testing_support::read_file(dir / "fort.16");
    ASSERT_EQ(r.status, 0) << log << r.err;
    EXPECT_NE(log.find(" INFO: Only meteorological output was requested. HYLOMA\n will not solve the GWCE or "
                       "momentum equations.\n"),
              std::string::npos)
        << log;
    const auto wind = lines_of(testing_support::read_file(dir / "fort.74"));
    const auto pressure = lines_of(testing_support::read_file(dir / "fort.73"));
    ASSERT_EQ(wind.size(), 3u + b.nx * b.ny);
    ASSERT_EQ(pressure.size(), 3u + b.nx * b.ny);
    EXPECT_EQ(wind[2], "     8.6400000000E+004           1440");
    EXPECT_EQ(wind[3], "         1     1.0000000000E-004  -2.0000000000E-004");
    EXPECT_EQ(pressure.back(), "        63     1.0300000000E+001");
}
