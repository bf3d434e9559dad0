// GFDL point-file winds (NWS 16, -16): the checks of the control file, the
// inverse-distance-cubed interpolation of a point file to the nodes (a
// node on a point, the six nearest within the distance limit, the derived
// limit of a regular grid, far nodes, files of fewer than six points), the
// file in effect at a time, the level 2 of every step at its own time, and
// the forcing of a run continued from a hot start, bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "hstart/hstart.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "support/met_step.hpp"
#include "support/run.hpp"
#include "support/stops.hpp"
#include "timestep/forcing.hpp"
#include "wind/gfdl.hpp"
#include "wind/wind.hpp"

namespace {

using testing_support::stop_status;
using testing_support::write_file;

constexpr double R = 6378206.4;
constexpr double deg = 0.017453292519943295;
// The projection centre of the mesh (degrees).
constexpr double lon0 = -80.0, lat0 = 30.0;

struct Point {
    double lon, lat, u, v, p;  // degrees, m/s, mb
};

// The plane position (m) of a longitude and latitude, by the projection of
// the mesh about (lon0, lat0).
double px(double lon) { return R * (lon - lon0) * deg * std::cos(lat0 * deg); }
double py(double lat) { return R * lat * deg; }

// A point file: the count "(I10)", then "(9F10.4)" lines with junk in the
// fields the reader passes over.
std::string point_file(const std::vector<Point>& points) {
    char line[128];
    std::snprintf(line, sizeof line, "%10d\n", static_cast<int>(points.size()));
    std::string text = line;
    for (const Point& p : points) {
        std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f%10.4f\n", p.u, p.v, 77.0,
                      -66.0, 55.0, p.p, p.lon, p.lat, 44.0);
        text += line;
    }
    return text;
}

class GfdlInput : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        global::g = 9.81;
        sizes::GLOBALDIR = dir.path().string();
        mesh::slam0 = lon0 * deg;
        mesh::sfea0 = lat0 * deg;
        global::NWS = 16;
        wind::wtiminc = 6.0 * 3600.0;
        mark_state();
    }
    void TearDown() override {
        io::units::close(wind::metunit);
        LogCapture::TearDown();
    }
    // Nodes at the longitudes and latitudes given, with the met levels and
    // the forcing arrays.
    void nodes(const std::vector<std::pair<double, double>>& at) {
        back_to_mark();
        const int n = static_cast<int>(at.size());
        mesh::NP = sizes::MNP = n;
        hyloma::allocate(mesh::X, "x", n, 0.0);
        hyloma::allocate(mesh::Y, "y", n, 0.0);
        for (int i = 1; i <= n; ++i) {
            mesh::X(i) = px(at[static_cast<std::size_t>(i - 1)].first);
            mesh::Y(i) = py(at[static_cast<std::size_t>(i - 1)].second);
        }
        global::alloc_main12();
        wind::initWindModule();
    }
    // A control file listing the files (quoted: their paths hold slashes)
    // at the times (hours).
    void control(const std::vector<std::pair<double, std::string>>& files, const std::string& distance = "100000.0",
                 const std::string& multiplier = "1.0") {
        std::string text = "GFDL test winds\n" + multiplier + "\n" + distance + "\n";
        for (const auto& [hours, name] : files)
            text += std::to_string(hours) + " 1.0 '" + (dir / name).string() + "'\n";
        write_file(dir / "fort.22", text);
    }
    int init(double t) {
        return stop_status([t] { wind::gfdl_init(t); });
    }
    // The loaded values of one file at the nodes.
    struct Nodal {
        std::vector<double> u, v, p;
    };
    Nodal load(const std::string& name, double maxdist) {
        Nodal r;
        hyloma::Array1<double> u, v, p;
        hyloma::allocate(u, "test_u", mesh::NP, -1.0);
        hyloma::allocate(v, "test_v", mesh::NP, -1.0);
        hyloma::allocate(p, "test_p", mesh::NP, -1.0);
        wind::get_gfdl(mesh::NP, u, v, p, mesh::X, mesh::Y, (dir / name).string(), mesh::slam0, mesh::sfea0, maxdist);
        for (int i = 1; i <= mesh::NP; ++i) {
            r.u.push_back(u(i));
            r.v.push_back(v(i));
            r.p.push_back(p(i));
        }
        hyloma::deallocate(u);
        hyloma::deallocate(v);
        hyloma::deallocate(p);
        return r;
    }
    double background() const { return 101300.0 / (1000.0 * global::g); }
};

// The control checks: each fault its messages, the run's end and status.
TEST_F(GfdlInput, RefusesABadFileList) {
    struct Case {
        std::string name;
        std::string text;  // fort.22; "@" stands for the directory
        std::string end;   // the log's last lines
        int status;
    };
    const std::string terminating = "ERROR: windTerminate: HYLOMA terminating.\n";
    const std::string at = dir.path().string();
    write_file(dir / "a.dat", point_file({{-80.0, 30.0, 1.0, 2.0, 1000.0}, {-79.0, 30.0, 1.0, 2.0, 1000.0}}));
    const std::string a = "'" + at + "/a.dat'";
    const std::vector<Case> cases = {
        {"times that do not increase", "c\n1.0\n-99999\n0.0 1.0 " + a + "\n6.0 1.0 " + a + "\n6.0 1.0 " + a + "\n",
         "ERROR: gfdl_init: Cycle time 2 must be less cycle time 3.\n" + terminating, 1},
        {"one file", "c\n1.0\n-99999\n0.0 1.0 " + a + "\n",
         "INFO: gfdl_init: There were 1 GFDL Met files specified.\n"
         "ERROR: gfdl_init: Only one GFDL Met file was specified.\n"
         "ERROR: gfdl_init: HYLOMA requires at least two GFDL Met files for interpolation.\n" + terminating, 1},
        {"a missing file", "c\n1.0\n-99999\n0.0 1.0 " + a + "\n6.0 1.0 '" + at + "/b.dat'\n",
         "ERROR: gfdl_init: The GFDL Met file " + at + "/b.dat was not found.\n" + terminating, 2},
        // A blank line after the last file is a file whose time is missing.
        {"a blank last line", "c\n1.0\n-99999\n0.0 1.0 " + a + "\n6.0 1.0 " + a + "\n\n",
         "ERROR: gfdl_init: Unexpectedly reached end-of-file.\n"
         "ERROR: gfdl_init: I/O error during file access.\n"
         "INFO: gfdl_init: Check the fort.16 file for more information.\n"
         "ERROR: gfdl_init: Could not read line 6 of fort.22.\n"
         "ERROR: gfdl_init: The value of the i/o error flag was -1.\n" + terminating, 2},
        {"a multiplier that is no number", "c\nfast\n-99999\n0.0 1.0 " + a + "\n6.0 1.0 " + a + "\n",
         "ERROR: gfdl_init: I/O error during file access.\n"
         "ERROR: gfdl_init: At line 2 of file " + at + "/fort.22: cannot read 'fast' as a real\n"
         "INFO: gfdl_init: Check the fort.16 file for more information.\n"
         "ERROR: gfdl_init: Could not read line 2 of fort.22.\n"
         "ERROR: gfdl_init: The value of the i/o error flag was 1.\n" + terminating, 2},
        {"only two lines", "c\n1.0\n",
         "ERROR: gfdl_init: Unexpectedly reached end-of-file.\n"
         "ERROR: gfdl_init: I/O error during file access.\n"
         "INFO: gfdl_init: Check the fort.16 file for more information.\n"
         "ERROR: gfdl_init: Could not read line 3 of fort.22.\n"
         "ERROR: gfdl_init: The value of the i/o error flag was -1.\n" + terminating, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nodes({{-79.5, 30.5}});
        io::units::close(wind::metunit);
        write_file(dir / "fort.22", c.text);
        const std::size_t before = log().size();
        EXPECT_EQ(init(0.0), c.status);
        const std::string written = log().substr(before);
        EXPECT_TRUE(written.ends_with(c.end)) << written;
    }
}

// A point file whose count or values cannot be used ends the run, naming
// the file and the line.
TEST_F(GfdlInput, RefusesABadPointFile) {
    struct Case {
        std::string name;
        std::string text;
        std::string message;  // the end of the log, or the error stream
        int status;
    };
    const std::string file = (dir / "bad.dat").string();
    const std::string good = point_file({{-80.0, 30.0, 1.0, 2.0, 1000.0}}).substr(11);
    const std::vector<Case> cases = {
        {"no points", "         0\n",
         "ERROR: get_gfdl: Line 1 of the GFDL Met file " + file + " gives 0 points; a file needs at least one.\n", 1},
        {"fewer lines than points", "         5\n" + good + good,
         "ERROR: get_gfdl: Line 1 of the GFDL Met file " + file + " gives 5 points, but the file has only 2 lines "
         "after it.\n", 1},
        {"a pressure that is no number", "         2\n" + good + good.substr(0, 50) + "   1000x  " + good.substr(60),
         "At line 3 of file " + file + ": cannot read '   1000x  ' in columns 51-60 as a number\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nodes({{-80.0, 30.0}});
        write_file(dir / "bad.dat", c.text);
        const std::size_t before = log().size();
        const auto [status, err] = testing_support::stop_and_stderr([this] { load("bad.dat", 1000.0); });
        EXPECT_EQ(status, c.status);
        const std::string written = c.status == 2 ? err : log().substr(before);
        EXPECT_NE(written.find(c.message), std::string::npos) << written;
        io::units::close(287);
    }
}

// The multiplier and the ramps are read and not applied; a value other
// than 1 is pointed out, and the winds are those of the file.
TEST_F(GfdlInput, WarnsOfAMultiplierAndARampItDoesNotApply) {
    nodes({{-80.0, 30.0}});
    const std::vector<Point> points = {{-80.0, 30.0, 4.0, -2.0, 1000.0}, {-79.0, 30.0, 1.0, 1.0, 1000.0}};
    write_file(dir / "a.dat", point_file(points));
    const std::string a = "'" + (dir / "a.dat").string() + "'";
    write_file(dir / "fort.22", "c\n0.8\n-99999\n0.0 0.5 " + a + "\n6.0 1.0 " + a + "\n");
    ASSERT_EQ(init(0.0), -1) << log();
    EXPECT_NE(log().find("WARNING: gfdl_init: The GFDL wind multiplier 0.80000000E+00 is not applied: the winds are "
                         "used as the files give them.\n"),
              std::string::npos)
        << log();
    EXPECT_NE(log().find("WARNING: gfdl_init: The ramp 0.50000000E+00 of the GFDL Met file " + (dir / "a.dat").string() +
                         " is not applied: the met ramp of the run applies.\n"),
              std::string::npos);
    EXPECT_EQ(log().find("The ramp 0.10000000E+01"), std::string::npos);
    EXPECT_EQ(wind::wvnx1(1), 4.0);
    EXPECT_EQ(wind::wvny2(1), -2.0);
}

// Inverse-distance-cubed weights of the six nearest points within the
// limit: a node on a point takes it outright; a node among nine points
// within the limit takes its six nearest; a node beyond the limit of every
// point has no wind and the background pressure.
TEST_F(GfdlInput, WeighsTheSixNearestPointsByTheirDistanceCubed) {
    const std::vector<Point> points = {
        {-80.00, 30.00, 5.0, -3.0, 1000.0}, {-79.80, 30.00, 8.0, 1.0, 990.0},  {-80.00, 30.30, -2.0, 4.0, 1005.0},
        {-79.50, 30.50, 1.0, 1.0, 1010.0},  {-80.20, 30.10, 3.0, 3.0, 1001.0}, {-79.90, 29.80, -4.0, 2.0, 995.0},
        {-80.10, 30.35, 6.0, -5.0, 1003.0}, {-79.70, 30.30, 2.5, 0.5, 998.0},  {-79.95, 29.70, -1.0, -1.0, 1012.0},
        {-77.00, 33.00, 30.0, 30.0, 950.0}};
    write_file(dir / "p.dat", point_file(points));
    const double limit = 100000.0;
    nodes({{-79.80, 30.00}, {-79.91, 30.07}, {-70.0, 40.0}});
    const Nodal got = load("p.dat", limit);

    // On point 2.
    EXPECT_EQ(got.u[0], 8.0);
    EXPECT_EQ(got.v[0], 1.0);
    EXPECT_DOUBLE_EQ(got.p[0], 990.0 * 100.0 / (1000.0 * global::g));

    // Among the points: the six nearest of the nine within the limit.
    const double x = px(-79.91), y = py(30.07);
    std::vector<std::pair<double, std::size_t>> by_distance;
    for (std::size_t k = 0; k < points.size(); ++k)
        by_distance.push_back({std::hypot(px(points[k].lon) - x, py(points[k].lat) - y), k});
    std::sort(by_distance.begin(), by_distance.end());
    ASSERT_LT(by_distance[8].first, limit);   // nine points lie within the limit,
    ASSERT_GT(by_distance[9].first, limit);   // the tenth beyond it
    double w = 0.0, u = 0.0, v = 0.0, p = 0.0;
    for (std::size_t k = 0; k < 6; ++k) {
        const double wk = 1.0 / std::pow(by_distance[k].first, 3);
        const Point& q = points[by_distance[k].second];
        w += wk;
        u += wk * q.u;
        v += wk * q.v;
        p += wk * q.p;
    }
    EXPECT_NEAR(got.u[1], u / w, 1e-12);
    EXPECT_NEAR(got.v[1], v / w, 1e-12);
    EXPECT_NEAR(got.p[1], p / w * 100.0 / (1000.0 * global::g), 1e-12);

    // Far from every point.
    EXPECT_EQ(got.u[2], 0.0);
    EXPECT_EQ(got.v[2], 0.0);
    EXPECT_EQ(got.p[2], background());
}

// Distance -99999 on a regular grid of 5 rows 0.25 degrees apart: the limit
// is six row spacings, so a node 5.9 spacings west of the grid has wind and
// one 6.1 spacings west has none. A file of three points gives a node all
// three of them.
TEST_F(GfdlInput, DerivesTheLimitFromTheGridAndServesSmallFiles) {
    std::vector<Point> grid;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 5; ++r) grid.push_back({-80.0 + 0.25 * c, 30.0 + 0.25 * r, 2.0 + c, 1.0 + r, 1000.0});
    write_file(dir / "grid.dat", point_file(grid));
    const double spacing = R * 0.25 * deg;  // projected row spacing
    const double west = spacing / (R * deg * std::cos(lat0 * deg));  // degrees of longitude per spacing
    nodes({{-80.0 - 5.9 * west, 30.5}, {-80.0 - 6.1 * west, 30.5}});
    const Nodal got = load("grid.dat", wind::gfdl_derived_distance);
    // The three middle points of the westernmost column lie within the
    // limit; the rest of that column and the next column beyond it.
    EXPECT_EQ(got.u[0], 2.0);
    EXPECT_NEAR(got.v[0], 3.0, 1e-12);
    EXPECT_EQ(got.u[1], 0.0);
    EXPECT_EQ(got.p[1], background());

    const std::vector<Point> three = {
        {-80.0, 30.0, 3.0, 0.0, 1000.0}, {-79.9, 30.0, 6.0, 3.0, 1010.0}, {-80.0, 30.1, 0.0, 9.0, 1020.0}};
    write_file(dir / "three.dat", point_file(three));
    nodes({{-79.97, 30.02}});
    const Nodal small = load("three.dat", 1.0e6);
    double w = 0.0, u = 0.0, v = 0.0;
    for (const Point& q : three) {
        const double wk = 1.0 / std::pow(std::hypot(px(q.lon) - px(-79.97), py(q.lat) - py(30.02)), 3);
        w += wk;
        u += wk * q.u;
        v += wk * q.v;
    }
    EXPECT_NEAR(small.u[0], u / w, 1e-12);
    EXPECT_NEAR(small.v[0], v / w, 1e-12);
}

// Files at 0, 6 and 12 hours whose winds are 1, 2 and 3 m/s: the file in
// effect is the one at or before the time, the last file at its own time
// too; outside the span of the files a blank snap with a warning.
TEST_F(GfdlInput, TheFileInEffectAtATime) {
    nodes({{-80.0, 30.0}});
    for (int k = 1; k <= 3; ++k)
        write_file(dir / ("f" + std::to_string(k) + ".dat"),
                   point_file({{-80.0, 30.0, 1.0 * k, -1.0 * k, 1000.0 + k}, {-79.0, 31.0, 0.0, 0.0, 1000.0}}));
    control({{0.0, "f1.dat"}, {6.0, "f2.dat"}, {12.0, "f3.dat"}});
    ASSERT_EQ(init(0.0), -1) << log();
    EXPECT_EQ(wind::wvnx1(1), 1.0);
    EXPECT_EQ(wind::wvnx2(1), 2.0);

    hyloma::Array1<double> u, v, p;
    hyloma::allocate(u, "test_u", 1, -1.0);
    hyloma::allocate(v, "test_v", 1, -1.0);
    hyloma::allocate(p, "test_p", 1, -1.0);
    struct Case {
        double t;
        double u;
    };
    for (const Case c : {Case{0.0, 1.0}, Case{21599.0, 1.0}, Case{21600.0, 2.0}, Case{43199.0, 2.0},
                         Case{43200.0, 3.0}, Case{43201.0, 0.0}, Case{-1.0, 0.0}}) {
        SCOPED_TRACE(c.t);
        wind::nws16get(c.t, u, v, p);
        EXPECT_EQ(u(1), c.u);
        EXPECT_EQ(v(1), -c.u);
        EXPECT_EQ(p(1), c.u == 0.0 ? background() : (1000.0 + c.u) * 100.0 / (1000.0 * global::g));
    }
    EXPECT_NE(log().find("WARNING: nws16get: The current HYLOMA time  0.50001157E+00 (days) is later than the last "
                         "GFDL Met file time:  0.50000000E+00 (days). Inserting a blank wind snap.\n"),
              std::string::npos)
        << log();
    EXPECT_NE(log().find("WARNING: nws16get: The current HYLOMA time -0.11574074E-04 (days) is earlier than the first "
                         "GFDL Met file time:  0.00000000E+00 (days). Inserting a blank wind snap.\n"),
              std::string::npos);
    EXPECT_NE(log().find("INFO: nws16get: At HYLOMA time:  0.25000000E+00 (days), ready to read next GFDL Met File "
                         "with time:  0.25000000E+00 (days).\n"),
              std::string::npos);
}

// The forcing of the time step: each new level 2 is the file valid at that
// level's own time, so the wind never lags the model by an interval; the
// interpolated wind is ramped. A run split by a hot start at step k gives
// the forcing of every later step bit for bit; with -16 the file times count
// from the hot-start time.
class GfdlForcing : public GfdlInput {
protected:
    static constexpr double dt = 1800.0;
    void inputs(int nws) {
        nodes({{-80.0, 30.0}, {-79.9, 30.1}, {-79.7, 30.2}});
        global::NWS = nws;
        global::STATIM = 0.25;
        global::NRAMP = 1;
        global::dramp = 2.0;
        global::dtdp = dt;
        // Files every 6 hours from STATIM on: wind and pressure that move.
        std::vector<std::pair<double, std::string>> list;
        for (int k = 0; k < 6; ++k) {
            const std::string name = "m" + std::to_string(k) + ".dat";
            write_file(dir / name, point_file({{-80.0, 30.0, 1.0 + k, 2.0 - k, 1000.0 - 3.0 * k},
                                               {-79.8, 30.1, 3.0 * k, -1.0 * k, 1004.0},
                                               {-79.6, 30.3, -2.0, 0.5 * k, 990.0 + k}}));
            list.push_back({6.0 + 6.0 * k, name});
        }
        control(list);
    }
    // No wave input here: the step's met forcing alone.
    static void step(int it) { testing_support::surface_forcing_step(it); }
    static std::vector<double> forcing() {
        std::vector<double> f;
        for (const auto* a : {&global::wsx2, &global::wsy2, &global::pr2, &global::wvnxout})
            for (int i = 1; i <= mesh::NP; ++i) f.push_back((*a)(i));
        return f;
    }
    static void hot_start(int iths) {
        global::IHOT = 67;
        testing_support::restart_forcing(iths, dt);
    }
};

TEST_F(GfdlForcing, LevelTwoHoldsTheFileOfItsOwnTime) {
    inputs(16);
    wind::coldStartMeteorologicalForcing(16);
    EXPECT_EQ(wind::wtime1, 21600.0);
    EXPECT_EQ(wind::wvnx1(1), 1.0);  // the file at 6 h
    EXPECT_EQ(wind::wvnx2(1), 2.0);  // the file at 12 h
    for (int it = 1; it <= 13; ++it) step(it);
    // Past 12 h: the levels hold the files at 12 and 18 hours.
    EXPECT_EQ(wind::wtime1, 43200.0);
    EXPECT_EQ(wind::wvnx1(1), 2.0);
    EXPECT_EQ(wind::wvnx2(1), 3.0);
    const double w = (global::TimeLoc - 43200.0) / 21600.0;
    EXPECT_GT(global::rampmete, 0.2);
    EXPECT_LT(global::rampmete, 0.9);
    EXPECT_DOUBLE_EQ(global::wvnxout(1), global::rampmete * (2.0 + w * (3.0 - 2.0)));
    EXPECT_DOUBLE_EQ(global::wvnyout(1), global::rampmete * (1.0 + w * (0.0 - 1.0)));
}

TEST_F(GfdlForcing, SplitRunMeetsTheStraightRunBitForBit) {
    constexpr int last = 40;
    for (const int k : {12, 17}) {  // on a file time, and between two
        SCOPED_TRACE(k);
        io::units::close(wind::metunit);
        inputs(16);
        wind::coldStartMeteorologicalForcing(16);
        std::vector<std::vector<double>> straight;
        for (int it = 1; it <= last; ++it) {
            step(it);
            straight.push_back(forcing());
        }
        inputs(16);
        hot_start(k);
        EXPECT_EQ(forcing(), straight[static_cast<std::size_t>(k - 1)]) << "hot-start step";
        for (int it = k + 1; it <= last; ++it) {
            step(it);
            ASSERT_EQ(forcing(), straight[static_cast<std::size_t>(it - 1)]) << "step " << it;
        }
        EXPECT_NE(straight[static_cast<std::size_t>(k - 1)][0], straight[last - 1][0]);
        EXPECT_NE(straight[static_cast<std::size_t>(k - 1)][2 * 3], straight[last - 1][2 * 3]);
    }
}

TEST_F(GfdlForcing, NegativeTypeCountsTheFilesFromTheHotStartTime) {
    inputs(-16);
    hot_start(20);
    const double T = hstart::TIMEHS;
    EXPECT_EQ(wind::wtime1, T);
    // The first listed file (6 h) lies 6 hours after the hot-start time:
    // the hot-start time is before every file, level 1 a blank snap.
    EXPECT_EQ(wind::wvnx1(1), 0.0);
    EXPECT_NE(log().find("is earlier than the first GFDL Met file time:  0.91666667E+00 (days)"), std::string::npos)
        << log();

    // Listed from hour 0 on: the first file is level 1 at the hot-start
    // time, the second level 2.
    std::vector<std::pair<double, std::string>> list;
    for (int k = 0; k < 3; ++k) list.push_back({6.0 * k, "m" + std::to_string(k) + ".dat"});
    inputs(-16);
    control(list);
    hot_start(20);
    EXPECT_EQ(wind::wtime1, T);
    EXPECT_EQ(wind::wvnx1(1), 1.0);
    EXPECT_EQ(wind::wvnx2(1), 2.0);
    EXPECT_EQ(global::wvnxout(1), global::rampmete * 1.0);
}

}  // namespace
