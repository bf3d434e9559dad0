// Whole runs driven by GFDL point files (NWS 16, -16) and by Gaussian grid
// fields (NWS 10).
//
// A steady wind of 8 m/s east and 6 m/s north from GFDL point files over a
// closed basin 1 degree by 0.2 degrees and 10 m deep at 30 N tilts the
// water surface until the pressure gradient balances the surface stress:
// g H dEta/dx = 0.001293 Cd |W| u, and likewise across the basin, Cd by
// Garratt's law. NWS -16 runs the same from a cold start. The Gaussian
// grid runs stop at their first snapshot when its interval or its file
// number is unusable.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"

namespace {

using basin_case::Basin;

Basin wind_basin() {
    Basin b;
    b.nx = 41;
    b.ny = 9;
    b.x0 = -80.0;
    b.y0 = 30.0;
    b.length = 1.0;
    b.width = 0.2;
    b.depth = [](double, double) { return 10.0; };
    b.open = false;
    return b;
}

// A point file: a regular grid of 0.25 degrees over and around the basin,
// the same wind and pressure at every point, its longitudes from 80.5 W or
// (east = 360) from 279.5 E.
std::string point_file(double u, double v, double p, double east = 0.0) {
    std::string text;
    char line[128];
    int n = 0;
    std::string points;
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 5; ++r) {
            std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f\n", u, v, 0.0,
                          0.0, 0.0, p, east - 80.5 + 0.25 * c, 29.6 + 0.25 * r, 0.0);
            points += line;
            ++n;
        }
    std::snprintf(line, sizeof line, "%10d\n", n);
    return line + points;
}

control_case::Rows wind_rows(const std::string& nws) {
    control_case::Rows r = basin_case::quiet_rows();
    r.ics = "2";
    r.nws = nws;
    r.met = "21600.0                     ! WTIMINC\n";
    r.nolibf = "0";
    r.friction = "0.002";
    r.dtdp = "30.0";
    r.rnday = "1.0";
    r.dramp = "0.1";
    r.centre = "-79.5 30.1";
    r.cori = "0.0000729";
    const std::string off = "0 0.0 0.0 0                     ! output off\n";
    const std::string none = "0                     ! no stations\n";
    r.outputs = off + none + off + none + off + none + "1 0.0 1.0 2880          ! NOUTGE TOUTSGE TOUTFGE NSPOOLGE\n" +
                off + off;
    return r;
}

// The elevations of the last data set of fort.63, by node.
std::vector<double> last_elevations(const std::string& text, int np) {
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    std::vector<double> eta(static_cast<std::size_t>(np) + 1, 0.0);
    for (std::size_t k = lines.size() - static_cast<std::size_t>(np); k < lines.size(); ++k) {
        int node = 0;
        double value = 0.0;
        std::istringstream l(lines[k]);
        l >> node >> value;
        if (node >= 1 && node <= np) eta[static_cast<std::size_t>(node)] = value;
    }
    return eta;
}

TEST(MetPointGridRun, GfdlWindTiltsTheWaterOfAClosedBasin) {
    const Basin b = wind_basin();
    const int np = b.nx * b.ny;
    const double u = 8.0, v = 6.0, W = 10.0;
    std::vector<std::string> files;
    // NWS -16 runs the same, and so do points whose longitudes are written
    // from 0 to 360 on the mesh of -180 to 180.
    for (const auto& [nws, east] : {std::pair{"16", 0.0}, std::pair{"-16", 0.0}, std::pair{"16", 360.0}}) {
        testing_support::TempDir dir;
        testing_support::write_file(dir / "fort.14", basin_case::mesh_text(b));
        testing_support::write_file(dir / "fort.15", control_case::control_file(wind_rows(nws)));
        testing_support::write_file(dir / "fort.22", "steady wind\n1.0\n-99999\n0.0 1.0 a.dat\n12.0 1.0 b.dat\n"
                                                     "36.0 1.0 a.dat\n");
        testing_support::write_file(dir / "a.dat", point_file(u, v, 1005.0, east));
        testing_support::write_file(dir / "b.dat", point_file(u, v, 1005.0, east));
        const auto run = testing_support::run_program(dir.path(), {});
        const std::string log = testing_support::read_file(dir / "fort.16");
        ASSERT_EQ(run.status, 0) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0) << run.err;
        EXPECT_NE(log.find("INFO: gfdl_init: All specified GFDL Met Files were found."), std::string::npos);
        files.push_back(testing_support::read_file(dir / "fort.63"));
    }
    EXPECT_EQ(files[0], files[1]);
    EXPECT_EQ(files[0], files[2]);

    // The surface slope that balances the stress, along and across.
    const std::vector<double> eta = last_elevations(files[0], np);
    const double g = 9.81, H = 10.0;
    const double Cd = (0.75 + 0.067 * W) * 0.001;
    const double R = 6378206.4, deg = 0.017453292519943295;
    const double length = R * std::cos(30.1 * deg) * b.length * deg;
    const double width = R * b.width * deg;
    const int mid = b.ny / 2;
    const double along = eta[static_cast<std::size_t>(b.node(b.nx - 1, mid))] - eta[static_cast<std::size_t>(b.node(0, mid))];
    const double across = eta[static_cast<std::size_t>(b.node(b.nx / 2, b.ny - 1))] -
                          eta[static_cast<std::size_t>(b.node(b.nx / 2, 0))];
    const double expected_along = 0.001293 * Cd * W * u * length / (g * H);
    const double expected_across = 0.001293 * Cd * W * v * width / (g * H);
    EXPECT_NEAR(along, expected_along, 0.03 * expected_along) << along << " " << expected_along;
    EXPECT_NEAR(across, expected_across, 0.02 * expected_across) << across << " " << expected_across;
}

TEST(MetPointGridRun, GfdlPointValuesThatCannotBeStopTheRunWhereRead) {
    // The second file, read at the start for the time after 12 hours, with
    // one value of its third point (line 4) damaged: the run stops at its read, naming the file,
    // the line and the value, and no output holds the value.
    const Basin b = wind_basin();
    struct Case {
        int field;  // 0-based field of the point line
        const char* value;
        std::string message;
    };
    const std::vector<Case> cases = {
        {0, "       NaN", "the x wind of point 3 nan is not a finite number."},
        {5, "      -Inf", "the pressure of point 3 -inf is not a finite number."},
        {6, "       nan", "the longitude of point 3 nan is not a finite number."},
        {7, "   95.0000", "the latitude of point 3 95 lies outside -90 to 90."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        testing_support::TempDir dir;
        control_case::Rows r = wind_rows("16");
        r.outputs = "0 0.0 0.0 0 ! NOUTE\n0 ! NSTAE\n0 0.0 0.0 0 ! NOUTV\n0 ! NSTAV\n0 0.0 0.0 0 ! NOUTM\n0 ! "
                    "NSTAM\n1 0.0 1.0 120 ! NOUTGE\n1 0.0 1.0 120 ! NOUTGV\n1 0.0 1.0 120 ! NOUTGW\n";
        testing_support::write_file(dir / "fort.14", basin_case::mesh_text(b));
        testing_support::write_file(dir / "fort.15", control_case::control_file(r));
        testing_support::write_file(dir / "fort.22", "steady wind\n1.0\n-99999\n0.0 1.0 a.dat\n12.0 1.0 b.dat\n"
                                                     "36.0 1.0 a.dat\n");
        testing_support::write_file(dir / "a.dat", point_file(8.0, 6.0, 1005.0));
        std::string damaged = point_file(8.0, 6.0, 1005.0);
        std::size_t line4 = 0;
        for (int k = 0; k < 3; ++k) line4 = damaged.find('\n', line4) + 1;
        damaged.replace(line4 + 10 * static_cast<std::size_t>(c.field), 10, c.value);
        testing_support::write_file(dir / "b.dat", damaged);
        const auto run = testing_support::run_program(dir.path(), {});
        const std::string log = testing_support::read_file(dir / "fort.16");
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(log.find("ERROR: get_gfdl: At line 4 of file b.dat: " + c.message + "\n"), std::string::npos)
            << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
        testing_support::expect_finite_output(dir.path());
    }
}

// The Gaussian grid input is read at the cold start: an interval of 1.5
// hours is refused, and a file number beyond three digits names no file.
TEST(MetPointGridRun, GaussianGridRunsStopOnAnUnusableInterval) {
    struct Case {
        std::string wtiminc;
        std::string end;
        int status;
    };
    const std::string terminating = "ERROR: windTerminate: HYLOMA terminating.\n";
    const std::vector<Case> cases = {
        {"5400.0", "ERROR: nws10get: For NWS=10, WTIMINC must be evenly divisible by 3600.\n" + terminating, 1},
        {"2880000.0", "ERROR: nws10get: The Gaussian grid file ./fort.*** of snapshot 1 cannot be opened.\n" +
                          terminating, 2},
    };
    const Basin b = wind_basin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wtiminc);
        testing_support::TempDir dir;
        control_case::Rows rows = wind_rows("10");
        rows.met = c.wtiminc + "                     ! WTIMINC\n";
        testing_support::write_file(dir / "fort.14", basin_case::mesh_text(b));
        testing_support::write_file(dir / "fort.15", control_case::control_file(rows));
        const auto run = testing_support::run_program(dir.path(), {});
        const std::string log = testing_support::read_file(dir / "fort.16");
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(log.ends_with(c.end)) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    }
}

}  // namespace
