// The E-grid wind input (NWS 11): the rotated grid and the triangle and
// weights of a node, the grid-relative wind turned to east and north, the
// file and dataset counters, the framed binary records and their faults,
// the cold start, and the continuation across a hot start.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "global/global.hpp"
#include "hstart/hstart.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/eta_files.hpp"
#include "support/log_capture.hpp"
#include "support/met_step.hpp"
#include "support/run.hpp"
#include "support/stops.hpp"
#include "wind/eta_grid.hpp"
#include "wind/wind.hpp"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

constexpr double deg = 0.017453292519943295;

// The geographic position of grid point (i, j).
std::pair<double, double> grid_position(int i, int j) {
    double lon, lat;
    int k;
    wind::e29calc(i, j, lon, lat, k);
    return {lon, lat};
}

class EtaGrid : public LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        home_ = fs::current_path();
        fs::current_path(dir.path());
        global::STATIM = 0.25;
        wind::wtiminc = 10800.0;
        global::rampmete = 1.0;
    }
    void TearDown() override {
        if (wind::eta29::file) wind::eta29::file->close();
        fs::current_path(home_);
        LogCapture::TearDown();
    }

    // The mesh nodes at the given longitudes and latitudes (degrees), with
    // the met levels and forcing arrays of a run.
    static void place_nodes(const std::vector<std::pair<double, double>>& lonlat) {
        mesh::NP = sizes::MNP = static_cast<int>(lonlat.size());
        hyloma::allocate(mesh::slam, "slam", mesh::NP, 0.0);
        hyloma::allocate(mesh::sfea, "sfea", mesh::NP, 0.0);
        for (int i = 1; i <= mesh::NP; ++i) {
            mesh::slam(i) = lonlat[i - 1].first * deg;
            mesh::sfea(i) = lonlat[i - 1].second * deg;
        }
        global::alloc_main12();
        wind::initWindModule();
    }
    // One call of the reader with the given counters.
    static void get(int file, int dataset) {
        wind::nwsegwi = file;
        wind::idsetflg = dataset;
        wind::nws11get();
    }
    static double pressure_of(double p) { return p / (1000.0 * global::g * 100.0); }
    static double speed(int i) { return std::hypot(wind::wvnx2(i), wind::wvny2(i)); }

private:
    fs::path home_;
};

// A file of datasets, each uniform over the grid: wind s along the rows and
// 0 across, pressure 10100000 + 1000 s, for the dataset values s given.
std::string uniform_datasets(const std::vector<double>& values) {
    std::string text;
    for (double s : values)
        text += eta_dataset([s](int) { return s; }, [](int) { return 0.0; },
                            [s](int) { return 10100000.0 + 1000.0 * s; });
    return text;
}

// The centre of the grid lies at (97 W, 41 N); a node placed on a grid
// point, inside, at the edges of the staggered rows, or at the centre,
// takes that point alone.
TEST_F(EtaGrid, NodeOnAGridPointTakesThatPointAlone) {
    const auto [lon0, lat0] = grid_position(91, 136);
    EXPECT_NEAR(lon0, -97.0, 1e-9);
    EXPECT_NEAR(lat0, 41.0, 1e-9);
    double lon, lat;
    int k;
    wind::e29calc(91, 136, lon, lat, k);
    EXPECT_EQ(k, 135 * 181 + 91);

    const std::vector<std::pair<int, int>> points = {{91, 136}, {100, 151}, {37, 136}, {160, 40}, {1, 100},
                                                     {181, 101}, {20, 250}};
    for (const auto& [i, j] : points) {
        SCOPED_TRACE("grid point " + std::to_string(i) + ", " + std::to_string(j));
        const auto [x, y] = grid_position(i, j);
        int k1, k2, k3;
        double c1, c2, c3, beta = -7.0;
        wind::e29search(1, x, y, k1, k2, k3, c1, c2, c3, beta);
        EXPECT_EQ(k1, (j - 1) * 181 + i);
        EXPECT_NEAR(c1, 1.0, 1e-9);
        EXPECT_NEAR(c2, 0.0, 1e-9);
        EXPECT_NEAR(c3, 0.0, 1e-9);
        EXPECT_NE(beta, -7.0) << "the angle of the rows is set";
        EXPECT_LT(std::abs(beta), 1.2);
    }
}

// The weights are barycentric in the longitude-latitude plane, so a field
// linear in longitude and latitude comes back exactly at any node; a
// uniform grid-relative wind (8 m/s along the rows, 3 across) is turned by
// the angle of the rows, which on the grid's equator follows from the
// great circle through the centre: cos(beta) = cos(41) / cos(lat), rising
// to the north-east west of 97 W and to the south-east east of it. Nodes
// off the grid get no wind and the background pressure; a longitude given
// east of 180 is the same meridian west of it.
TEST_F(EtaGrid, InterpolatesAndTurnsTheWindToEastAndNorth) {
    const auto west = grid_position(39, 136);
    const auto east = grid_position(143, 136);
    place_nodes({{-100.3, 38.7}, {-85.2, 44.1}, {-121.5, 50.2}, west, east, {-110.0, 35.0}, {250.0, 35.0},
                 {10.0, 0.0}, {-97.0, -10.0}});
    get(0, 0);
    auto lon_of = [](int k) { return grid_position((k - 1) % 181 + 1, (k - 1) / 181 + 1).first; };
    auto lat_of = [](int k) { return grid_position((k - 1) % 181 + 1, (k - 1) / 181 + 1).second; };
    std::vector<double> lon(eta_points + 1), lat(eta_points + 1);
    for (int k = 1; k <= eta_points; ++k) {
        lon[k] = lon_of(k);
        lat[k] = lat_of(k);
    }
    auto linear = [](double x, double y) { return 10100000.0 + 3000.0 * x - 2000.0 * y; };
    write_file(dir / "fort.201",
               eta_dataset([](int) { return 8.0; }, [](int) { return 3.0; },
                           [&](int k) { return linear(lon[k], lat[k]); }));
    get(1, 1);

    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE("node " + std::to_string(i));
        const double x = mesh::slam(i) / deg, y = mesh::sfea(i) / deg;
        EXPECT_NEAR(wind::prn2(i), pressure_of(linear(x, y)), 1e-9 * pressure_of(linear(x, y)));
        EXPECT_NEAR(speed(i), std::sqrt(73.0), 1e-12);
    }
    for (int i : {4, 5}) {
        const double lat_node = mesh::sfea(i) / deg;
        const double beta = (i == 4 ? 1.0 : -1.0) * std::acos(std::cos(41.0 * deg) / std::cos(lat_node * deg));
        EXPECT_GT(std::abs(beta), 0.2);
        EXPECT_NEAR(wind::eta29::betau(i), beta, 1e-4) << i;
        EXPECT_NEAR(wind::wvnx2(i), 8.0 * std::cos(beta) - 3.0 * std::sin(beta), 1e-3) << i;
        EXPECT_NEAR(wind::wvny2(i), 3.0 * std::cos(beta) + 8.0 * std::sin(beta), 1e-3) << i;
    }
    // 250 degrees east is 110 west.
    EXPECT_NEAR(wind::wvnx2(7), wind::wvnx2(6), 1e-9);
    EXPECT_NEAR(wind::wvny2(7), wind::wvny2(6), 1e-9);
    EXPECT_NEAR(wind::prn2(7), wind::prn2(6), 1e-9);
    for (int i : {8, 9}) {
        EXPECT_EQ(wind::wvnx2(i), 0.0) << i;
        EXPECT_EQ(wind::wvny2(i), 0.0) << i;
        EXPECT_EQ(wind::prn2(i), wind::prbckgrnd_mh2o) << i;
    }
}

// The counters: (0, 0) the factors alone; (0, 8) the eighth dataset of
// "fort.200", read from its start, and the file closed; (1, 1) and (1, 2)
// the first two datasets of "fort.201" through the open file, whose records
// are longer than what is read of them. The file has two datasets only:
// the second is given again, with a warning, until dataset 8 closes it, and
// the next file follows.
TEST_F(EtaGrid, CountersStepThroughFilesAndDatasets) {
    place_nodes({{-100.3, 38.7}, {-85.2, 44.1}});
    write_file(dir / "fort.200", uniform_datasets({1, 2, 3, 4, 5, 6, 7, 8}));
    std::string longer;
    for (double s : {11.0, 12.0}) {
        longer += framed(int_bytes({1, 2, 3, 4, 5, 6}));
        longer += framed(eta_data([s](int) { return s; }, [](int) { return 0.0; },
                                  [s](int) { return 10100000.0 + 1000.0 * s; }, 5));
    }
    write_file(dir / "fort.201", longer);
    write_file(dir / "fort.202", uniform_datasets({21}));

    wind::wvnx2.fill(99.0);
    get(0, 0);
    EXPECT_EQ(wind::wvnx2(1), 99.0) << "factors only";
    EXPECT_EQ(wind::prn2(1), wind::prbckgrnd_mh2o);
    EXPECT_NE(log().find("INFO: nws11get: Computing ETA29 met field interp factors.\n"), std::string::npos);

    auto delivered = [&](double s) {
        for (int i = 1; i <= 2; ++i) {
            EXPECT_NEAR(speed(i), s, 1e-12) << i;
            EXPECT_NEAR(wind::prn2(i), pressure_of(10100000.0 + 1000.0 * s), 1e-12) << i;
        }
    };
    get(0, 8);
    delivered(8);
    EXPECT_FALSE(wind::eta29::file->is_open());

    get(1, 1);
    delivered(11);
    wind::next_eta_dataset();
    EXPECT_EQ(wind::idsetflg, 2);
    delivered(12);
    EXPECT_EQ(log().find("WARNING"), std::string::npos);
    for (int s = 3; s <= 8; ++s) {
        wind::next_eta_dataset();
        EXPECT_EQ(wind::nwsegwi, 1);
        EXPECT_EQ(wind::idsetflg, s);
        delivered(12);
    }
    EXPECT_NE(log().find("WARNING: nws11get: The ETA 29 km met file 'fort.201' has no dataset 3: the dataset "
                         "before is used again.\n"),
              std::string::npos);
    EXPECT_FALSE(wind::eta29::file->is_open());
    wind::next_eta_dataset();
    EXPECT_EQ(wind::nwsegwi, 2);
    EXPECT_EQ(wind::idsetflg, 1);
    delivered(21);
    const std::string text = log();
    EXPECT_EQ(text.find("Computing ETA29"), text.rfind("Computing ETA29")) << "the factors once";
}

// A record shorter than what is read from it, one framed by two different
// lengths, one cut off by the end of the file: an ERROR naming the file and
// the record, and exit status 2. A missing file ends the run too.
TEST_F(EtaGrid, DamagedRecordsEndTheRun) {
    place_nodes({{-100.3, 38.7}});
    get(0, 0);
    const std::string header = framed(int_bytes({1, 2, 3, 4}));
    const std::string data = eta_data([](int) { return 1.0; }, [](int) { return 2.0; }, [](int) { return 3.0; });
    const std::size_t n = data.size();
    struct Case {
        std::string file;
        std::string message;
    };
    const std::vector<Case> cases = {
        {header + framed(data.substr(0, 2 * n / 3)),
         "record 2 of 'fort.201' holds 784816 bytes, fewer than the 1177224 read from it"},
        {framed(int_bytes({1, 2})) + framed(data),
         "record 1 of 'fort.201' holds 8 bytes, fewer than the 16 read from it"},
        {header + framed(data, n, n + 8), "record 2 of 'fort.201' is framed by different lengths: 1177224 bytes "
                                          "before it, 1177232 after it"},
        {header + framed(data, n + 4, n + 4), "record 2 of 'fort.201' ends without the length marker that closes it"},
        {header + framed(data).substr(0, n / 2), "record 2 of 'fort.201' ends before its length of 1177224 bytes"},
        {header + std::string("\x10\x00", 2), "record 2 of 'fort.201' is cut off inside its length marker"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        if (wind::eta29::file) wind::eta29::file->close();
        write_file(dir / "fort.201", c.file);
        EXPECT_EQ(stop_status([] { get(1, 1); }), 2);
        EXPECT_TRUE(log().ends_with("ERROR: nws11get: The ETA 29 km met file cannot be read: " + c.message +
                                    ".\nERROR: windTerminate: HYLOMA terminating.\n"))
            << log();
    }
    if (wind::eta29::file) wind::eta29::file->close();
    EXPECT_EQ(stop_status([] { get(2, 1); }), 1);
    EXPECT_NE(log().find("INFO: openFileForRead: The file 'fort.202' was not found.\n"), std::string::npos);
}

// The cold start: the factors between the two reports, level 1 calm with
// the background pressure at the start time, level 2 the first dataset of
// "fort.201" one interval later. The first step past it moves that dataset,
// pressure included, into level 1 and reads the second.
TEST_F(EtaGrid, ColdStartBeginsCalmAndCountsOn) {
    place_nodes({{-100.3, 38.7}, {-85.2, 44.1}});
    write_file(dir / "fort.201", uniform_datasets({4, 6}));
    global::NWS = 11;
    wind::coldStartMeteorologicalForcing(11);
    const double t0 = 0.25 * 86400.0;
    EXPECT_EQ(wind::wtime1, t0);
    EXPECT_EQ(wind::wtime2, t0 + 10800.0);
    EXPECT_EQ(wind::nwsegwi, 1);
    EXPECT_EQ(wind::idsetflg, 1);
    EXPECT_NE(log().find("INFO: coldStartMeteorologicalForcing: The e29 met grid interpolating factors are being "
                         "computed.\nINFO: nws11get: Computing ETA29 met field interp factors.\nINFO: "
                         "coldStartMeteorologicalForcing: Finished computing e29 interpolating factors.\n"),
              std::string::npos)
        << log();
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(wind::wvnx1(i), 0.0);
        EXPECT_EQ(wind::wvny1(i), 0.0);
        EXPECT_EQ(wind::prn1(i), wind::prbckgrnd_mh2o);
        EXPECT_NEAR(speed(i), 4.0, 1e-12);
    }
    // A third of the way into the first interval: a third of the first
    // dataset's wind and pressure change.
    wind::getMeteorologicalForcing(11, global::wsx2, global::wsy2, global::pr2, global::wvnxout, global::wvnyout,
                                   t0 + 3600.0);
    const double bg = wind::prbckgrnd_mh2o;
    EXPECT_NEAR(std::hypot(global::wvnxout(1), global::wvnyout(1)), 4.0 / 3.0, 1e-12);
    EXPECT_NEAR(global::pr2(1), bg + (pressure_of(10104000.0) - bg) / 3.0, 1e-12);

    wind::getMeteorologicalForcing(11, global::wsx2, global::wsy2, global::pr2, global::wvnxout, global::wvnyout,
                                   t0 + 10800.0 + 3600.0);
    EXPECT_EQ(wind::idsetflg, 2);
    EXPECT_NEAR(wind::prn1(1), pressure_of(10104000.0), 1e-12);
    EXPECT_NEAR(std::hypot(wind::wvnx1(1), wind::wvny1(1)), 4.0, 1e-12);
    EXPECT_NEAR(speed(1), 6.0, 1e-12);
    EXPECT_NEAR(std::hypot(global::wvnxout(1), global::wvnyout(1)), 4.0 + 2.0 / 3.0, 1e-12);
}

// The run split at a step on a dataset time meets the run that went
// straight on, bit for bit, at the hot-start step and every step after:
// the continued run's "fort.200" holds the data of the hot-start time as
// its eighth dataset (wind and pressure), its "fort.201" the data after.
// Restarts at the end of the first file (dataset 8) and inside it (5).
TEST_F(EtaGrid, SplitRunMeetsTheStraightRunBitForBit) {
    constexpr double dt = 3600.0;
    constexpr int last = 40;
    global::NRAMP = 1;
    global::dramp = 3.0;
    global::drampmete = 3.0;
    global::dtdp = dt;
    place_nodes({{-100.3, 38.7}, {-85.2, 44.1}, {-110.9, 47.3}, {10.0, 0.0}});
    mark_state();
    // Dataset s: wind about 6 m/s along the rows and -3 across, pressure
    // about 1003 hPa, varying with the grid point and the dataset. The
    // values of neighbouring datasets stay within a factor two of each
    // other, so the interpolation with weight 1 gives the newer one exactly.
    auto dataset = [](int s) {
        return eta_dataset([s](int k) { return 6.0 + 0.125 * ((7 * k + 3 * s) % 5); },
                           [s](int k) { return -3.0 - 0.0625 * ((5 * k + s) % 7); },
                           [s](int k) { return 10030000.0 + 250.0 * ((3 * k + 11 * s) % 9); });
    };
    auto datasets = [&](int from, int to) {
        std::string text;
        for (int s = from; s <= to; ++s) text += dataset(s);
        return text;
    };
    const auto forcing = new_surface_forcing;
    const auto step = surface_forcing_step;

    for (const int m : {8, 5}) {
        SCOPED_TRACE("restart on dataset " + std::to_string(m));
        const int k = m * 3;  // three steps a dataset
        back_to_mark();
        global::NWS = 11;
        write_file(dir / "fort.201", datasets(1, 8));
        write_file(dir / "fort.202", datasets(9, 16));
        wind::coldStartMeteorologicalForcing(11);
        std::vector<std::vector<double>> straight;
        for (int it = 1; it <= last; ++it) {
            step(it);
            straight.push_back(forcing());
        }

        back_to_mark();
        global::NWS = 11;
        write_file(dir / "fort.200", datasets(m - 7, m));
        write_file(dir / "fort.201", datasets(m + 1, m + 8));
        write_file(dir / "fort.202", datasets(m + 9, m + 16));
        if (wind::eta29::file) wind::eta29::file->close();
        testing_support::restart_forcing(k, dt);
        EXPECT_EQ(forcing(), straight[k - 1]) << "hot-start step";
        for (int it = k + 1; it <= last; ++it) {
            step(it);
            ASSERT_EQ(forcing(), straight[it - 1]) << "step " << it;
        }
        // The forcing moved with the datasets, and the ramp was under way.
        EXPECT_NE(straight[k - 1][0], straight[last - 1][0]);
        EXPECT_NE(straight[k - 1][2 * mesh::NP], straight[last - 1][2 * mesh::NP]);
        EXPECT_EQ(straight[last - 1][2 * mesh::NP - 1], 0.0) << "the node off the grid";
        EXPECT_EQ(straight[last - 1][3 * mesh::NP - 1], wind::prbckgrnd_mh2o);
    }
}

}  // namespace
