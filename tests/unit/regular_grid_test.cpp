// The regular longitude-latitude grid readers: a field linear in longitude
// and latitude is reproduced at interior nodes (NWS 3 from speed and
// direction, NWS 6 from components and pressure); the NWS 3 date stamps and
// wind directions; the cold-start search for the reference time and its
// messages; the column pair across the date line of a global NWS 6 grid;
// a node off the grid refused with its position.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "runtime/arrays.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "support/stops.hpp"
#include "wind/regular_grid.hpp"
#include "wind/wind.hpp"

namespace {

using testing_support::stop_status;
using testing_support::write_file;

constexpr double rad2deg = 57.29577951308232;
constexpr double pi = 3.14159265358979323846;

struct Grid {
    int rows, columns;
    double north, west, dlat, dlon;
};

// Grid point (row r from the north, column c from the west) in degrees.
double grid_lon(const Grid& g, int c) { return g.west + (c - 1) * g.dlon; }
double grid_lat(const Grid& g, int r) { return g.north - (r - 1) * g.dlat; }

// An NWS 6 snapshot: one line of u, v and pressure per grid point.
template <class F>
std::string nws6_snapshot(const Grid& g, F field) {
    std::string text;
    char line[128];
    for (int r = 1; r <= g.rows; ++r)
        for (int c = 1; c <= g.columns; ++c) {
            const auto [u, v, p] = field(grid_lon(g, c), grid_lat(g, r));
            std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", u, v, p);
            text += line;
        }
    return text;
}

// An NWS 3 snapshot: the stamp, the speed rows, the direction rows (the
// direction the wind comes from, clockwise from north), one row per line.
template <class F>
std::string nws3_snapshot(const Grid& g, long long stamp, F wind) {
    std::string text = std::to_string(stamp) + "\n";
    char value[40];
    for (int part = 0; part < 2; ++part)
        for (int r = 1; r <= g.rows; ++r) {
            for (int c = 1; c <= g.columns; ++c) {
                const auto [u, v] = wind(grid_lon(g, c), grid_lat(g, r));
                const double speed = std::hypot(u, v);
                const double from = std::atan2(-u, -v) * 180.0 / pi;
                std::snprintf(value, sizeof value, " %.17g", part == 0 ? speed : from);
                text += value;
            }
            text += "\n";
        }
    return text;
}

class RegularGrid : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        global::g = 9.81;
        sizes::GBLINPUTDIR = dir.path().string();
        mesh::ICS = 2;
        wind::wtiminc = 3600.0;
        mark_state();
    }
    void TearDown() override {
        if (io::units::is_open(wind::metunit)) io::units::close(wind::metunit);
        LogCapture::TearDown();
    }
    // The grid of the met line, nodes at these longitudes and latitudes,
    // the met levels.
    void set_up(const Grid& g, const std::vector<std::pair<double, double>>& at) {
        if (io::units::is_open(wind::metunit)) io::units::close(wind::metunit);
        back_to_mark();
        wind::nwlat = g.rows;
        wind::nwlon = g.columns;
        wind::wlatmax = g.north;
        wind::wlonmin = g.west;
        wind::wlatinc = g.dlat;
        wind::wloninc = g.dlon;
        const int n = static_cast<int>(at.size());
        mesh::NP = sizes::MNP = n;
        hyloma::allocate(mesh::slam, "slam", n, 0.0);
        hyloma::allocate(mesh::sfea, "sfea", n, 0.0);
        for (int j = 1; j <= n; ++j) {
            mesh::slam(j) = at[static_cast<std::size_t>(j - 1)].first / rad2deg;
            mesh::sfea(j) = at[static_cast<std::size_t>(j - 1)].second / rad2deg;
        }
        global::alloc_main12();
        wind::initWindModule();
    }
    std::string new_log() {
        const std::string all = log();
        const std::string fresh = all.substr(seen_);
        seen_ = all.size();
        return fresh;
    }
    std::size_t seen_ = 0;
};

const Grid regional{4, 5, 30.0, -80.0, 0.5, 0.5};

// Interior nodes, a node on the last column and one on the southernmost
// row.
const std::vector<std::pair<double, double>> inside = {
    {-79.83, 29.71}, {-78.37, 28.62}, {-79.1, 28.9}, {-78.0, 29.2}, {-79.4, 28.5}};

double lin_u(double lon, double lat) { return 1.5 + 0.25 * (lon + 80.0) - 0.4 * (lat - 28.0); }
double lin_v(double lon, double lat) { return -2.0 + 0.1 * (lon + 80.0) + 0.6 * (lat - 28.0); }
double lin_p(double lon, double lat) { return 100600.0 + 150.0 * (lon + 80.0) - 80.0 * (lat - 28.0); }

// Both readers give the linear field at every node, pressure as metres of
// water; at the cold start of NWS 6 level 1 keeps the background pressure.
TEST_F(RegularGrid, LinearFieldIsReproducedAtInteriorNodes) {
    for (const int nws : {3, 6}) {
        SCOPED_TRACE(nws);
        set_up(regional, inside);
        if (nws == 6) {
            auto field = [](double lon, double lat) { return std::tuple{lin_u(lon, lat), lin_v(lon, lat), lin_p(lon, lat)}; };
            write_file(dir / "fort.22", nws6_snapshot(regional, field) + nws6_snapshot(regional, field));
        } else {
            auto wind = [](double lon, double lat) { return std::pair{lin_u(lon, lat), lin_v(lon, lat)}; };
            wind::irefyr = 2005;
            wind::wreftim = 0.0;
            write_file(dir / "fort.22", nws3_snapshot(regional, 2005010101, wind));
        }
        wind::regularGridColdStart(nws);
        for (int n = 1; n <= mesh::NP; ++n) {
            const double lon = inside[static_cast<std::size_t>(n - 1)].first;
            const double lat = inside[static_cast<std::size_t>(n - 1)].second;
            EXPECT_NEAR(wind::wvnx2(n), lin_u(lon, lat), 1e-12) << n;
            EXPECT_NEAR(wind::wvny2(n), lin_v(lon, lat), 1e-12) << n;
            const double p = nws == 6 ? lin_p(lon, lat) / (1000.0 * 9.81) : wind::prbckgrnd_mh2o;
            EXPECT_NEAR(wind::prn2(n), p, 1e-12) << n;
            EXPECT_EQ(wind::prn1(n), wind::prbckgrnd_mh2o) << n;
            if (nws == 6) { EXPECT_EQ(wind::wvnx1(n), wind::wvnx2(n)) << n; }
        }
    }
}

// The stamp's last six digits are month, day and hour, the rest the year,
// two digits or four; 10 m/s from the east (90) blow toward the west.
TEST_F(RegularGrid, Nws3StampsAndDirections) {
    const Grid g{2, 2, 30.0, -80.0, 1.0, 1.0};
    double seconds = 0.0;
    wind::timeConv(2005, 8, 28, 12, 0, 0.0, seconds);
    for (const long long stamp : {5082812LL, 2005082812LL}) {
        SCOPED_TRACE(stamp);
        set_up(g, {{-80.0, 30.0}, {-79.25, 29.5}});
        write_file(dir / "fort.22", std::to_string(stamp) + "\n10 10\n10 10\n90 90\n90 90\n");
        wind::open_met_input(sizes::GBLINPUTDIR);
        wind::nws3get();
        EXPECT_EQ(wind::iwtime, stamp);
        EXPECT_EQ(wind::iwyr, stamp == 5082812LL ? 5 : 2005);
        EXPECT_EQ(wind::wtimed, seconds);
        for (int n = 1; n <= 2; ++n) {
            EXPECT_DOUBLE_EQ(wind::wvnx2(n), -10.0);
            EXPECT_NEAR(wind::wvny2(n), 0.0, 1e-14);
        }
    }
}

// The cold start passes over snapshots of another year and those not past
// the reference time; level 1 keeps the last one passed, and the two
// messages name it and the one found. A file whose first snapshot is
// already past shows 0 and leaves level 1 without wind. The times count from
// the reference time.
TEST_F(RegularGrid, Nws3ColdStartSearchesForTheReferenceTime) {
    const Grid g{2, 2, 30.0, -80.0, 1.0, 1.0};
    auto uniform = [](double speed) {
        return [speed](double, double) { return std::pair{speed, 0.0}; };
    };
    struct Case {
        std::vector<std::pair<long long, double>> snaps;  // stamp, speed
        std::string passed, found;
        double level1;
    };
    const std::vector<Case> cases = {
        {{{2004123118, 3.0}, {2005010100, 4.0}, {2005010106, 5.0}}, "2005010100", "2005010106", 4.0},
        {{{2005010106, 5.0}}, "0", "2005010106", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.found + " after " + c.passed);
        set_up(g, {{-79.5, 29.5}});
        std::string file;
        for (const auto& [stamp, speed] : c.snaps) file += nws3_snapshot(g, stamp, uniform(speed));
        write_file(dir / "fort.22", file);
        wind::irefyr = 2005;
        wind::timeConv(2005, 1, 1, 3, 0, 0.0, wind::wreftim);
        new_log();
        wind::coldStartMeteorologicalForcing(3);
        auto line = [](const std::string& stamp) {
            return "INFO: coldStartMeteorologicalForcing: FOUND WIND DATA AT TIME= " +
                   std::string(15 - stamp.size(), ' ') + stamp + "\n";
        };
        EXPECT_TRUE(new_log().ends_with("opened successfully.\n" + line(c.passed) + line(c.found))) << log();
        EXPECT_EQ(wind::wtime2, 3.0 * 3600.0);
        EXPECT_EQ(wind::wtime1, 3.0 * 3600.0 - 3600.0);
        EXPECT_DOUBLE_EQ(wind::wvnx1(1), c.level1);
        EXPECT_DOUBLE_EQ(wind::wvnx2(1), 5.0);
    }
}

// A grid round the globe: beyond the last column (90 E) and west of the
// first (180 W) a node lies between the last column and the first. The
// background pressure at every grid point gives the background at every
// node.
TEST_F(RegularGrid, Nws6GlobalGridWrapsAtTheDateLine) {
    const Grid g{3, 4, 60.0, -180.0, 30.0, 90.0};
    set_up(g, {{150.0, 45.0}, {-200.0, 30.0}, {-135.0, 30.0}});
    auto field = [](double lon, double) {
        const double u = lon == -180.0 ? 10.0 : lon == -90.0 ? 20.0 : lon == 0.0 ? 30.0 : 40.0;
        return std::tuple{u, -u, 101300.0};
    };
    write_file(dir / "fort.22", nws6_snapshot(g, field));
    wind::open_met_input(sizes::GBLINPUTDIR);
    wind::nws6get();
    EXPECT_DOUBLE_EQ(wind::wvnx2(1), 40.0 / 3.0 + 2.0 / 3.0 * 10.0);
    EXPECT_DOUBLE_EQ(wind::wvnx2(2), 2.0 / 9.0 * 40.0 + 7.0 / 9.0 * 10.0);
    EXPECT_DOUBLE_EQ(wind::wvny2(3), -15.0);
    for (int n = 1; n <= 3; ++n) EXPECT_DOUBLE_EQ(wind::prn2(n), wind::prbckgrnd_mh2o) << n;
}

// A node off the grid is refused once, at the first snapshot, with its
// position: south of the last row, east of the last column of a grid that
// does not close round the globe, or west of the first.
TEST_F(RegularGrid, NodeOffTheGridIsRefused) {
    struct Case {
        int nws;
        std::pair<double, double> at;
        std::string where;
    };
    const std::vector<Case> cases = {
        {6, {-79.0, 28.25}, "longitude -79.000000, latitude 28.250000"},
        {6, {-77.75, 29.0}, "longitude -77.750000, latitude 29.000000"},
        {3, {-77.75, 29.0}, "longitude -77.750000, latitude 29.000000"},
        {3, {-80.25, 29.0}, "longitude -80.250000, latitude 29.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        set_up(regional, {{-79.0, 29.0}, {-78.5, 29.5}, c.at});
        auto calm = [](double, double) { return std::tuple{1.0, 1.0, 101300.0}; };
        write_file(dir / "fort.22", c.nws == 6 ? nws6_snapshot(regional, calm) : "2005010100\n");
        wind::open_met_input(sizes::GBLINPUTDIR);
        new_log();
        EXPECT_EQ(stop_status([&] { c.nws == 6 ? wind::nws6get() : wind::nws3get(); }), 1);
        EXPECT_EQ(new_log(), "ERROR: nws" + std::to_string(c.nws) + "get: Node 3 at " + c.where +
                                 " lies outside the NWS = " + std::to_string(c.nws) +
                                 " grid of fort.22, which covers -80.000000 to -78.000000 and 28.500000 to "
                                 "30.000000; 1 node lies outside it.\n"
                                 "ERROR: windTerminate: HYLOMA terminating.\n");
    }
}

}  // namespace
