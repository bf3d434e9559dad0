// Gaussian grid winds (NWS 10): the Gaussian latitudes against the nodes
// of Gauss-Legendre quadrature found here by Newton iteration; where nodes
// fall in the grid (negative longitudes, the seam at 360 degrees, beyond
// the end rows, off the globe); a snapshot interpolated to the nodes; the
// file numbers of the snapshots after a cold and a hot start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "support/run.hpp"
#include "support/stops.hpp"
#include "wind/gaussian.hpp"
#include "wind/wind.hpp"

namespace {

using testing_support::stop_status;

constexpr double pi = 3.141592653589793;
constexpr double deg = 0.017453292519943295;
constexpr int columns = 3072, rows = 1536;
constexpr double dlon = 2.0 * pi / columns;

// The colatitudes of the 1536 Gauss-Legendre nodes, from the North Pole:
// the roots of P_1536(cos theta) by Newton iteration from the classical
// first guesses.
const std::vector<double>& gauss_legendre_colatitudes() {
    static const std::vector<double> colat = [] {
        std::vector<double> c(rows);
        for (int k = 1; k <= rows; ++k) {
            double x = std::cos(pi * (k - 0.25) / (rows + 0.5));
            for (int iteration = 0; iteration < 100; ++iteration) {
                double p0 = 1.0, p1 = x;
                for (int m = 2; m <= rows; ++m) {
                    const double p2 = ((2.0 * m - 1.0) * x * p1 - (m - 1.0) * p0) / m;
                    p0 = p1;
                    p1 = p2;
                }
                const double dp = rows * (x * p1 - p0) / (x * x - 1.0);
                const double dx = p1 / dp;
                x -= dx;
                if (std::fabs(dx) < 1e-16) break;
            }
            c[static_cast<std::size_t>(k - 1)] = std::acos(x);
        }
        return c;
    }();
    return colat;
}

// The lines of a snapshot file: a uniform 101300 Pa, an east wind that
// grows with the longitude of the column (1 m/s per 1000 columns) and a
// north wind of 1000 times the colatitude of the row (rad).
void write_snapshot(const std::filesystem::path& file) {
    const std::vector<double>& colat = gauss_legendre_colatitudes();
    std::vector<std::string> column_text(columns);
    char field[32];
    for (int c = 1; c <= columns; ++c) {
        std::snprintf(field, sizeof field, " %.3f ", 0.001 * (c - 1));
        column_text[static_cast<std::size_t>(c - 1)] = field;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(columns) * rows * 24);
    for (int r = 1; r <= rows; ++r) {
        std::snprintf(field, sizeof field, "%.4f\n", 1000.0 * colat[static_cast<std::size_t>(r - 1)]);
        for (int c = 1; c <= columns; ++c) {
            text += "101300";
            text += column_text[static_cast<std::size_t>(c - 1)];
            text += field;
        }
    }
    testing_support::write_file(file, text);
}

class GaussianInput : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        global::g = 9.81;
        global::NWS = 10;
        wind::wtiminc = 21600.0;
        sizes::GBLINPUTDIR = dir.path().string();
        mark_state();
    }
    // Nodes at longitudes and latitudes (degrees), with the met levels.
    void nodes(const std::vector<std::pair<double, double>>& at) {
        back_to_mark();
        const int n = static_cast<int>(at.size());
        mesh::NP = sizes::MNP = n;
        hyloma::allocate(mesh::slam, "slam", n, 0.0);
        hyloma::allocate(mesh::sfea, "sfea", n, 0.0);
        for (int i = 1; i <= n; ++i) {
            mesh::slam(i) = at[static_cast<std::size_t>(i - 1)].first * deg;
            mesh::sfea(i) = at[static_cast<std::size_t>(i - 1)].second * deg;
        }
        global::alloc_main12();
        wind::initWindModule();
    }
    static int column_of(int index) { return (index - 1) % columns + 1; }
    static int row_of(int index) { return (index - 1) / columns + 1; }
};

// The rows lie on the Gauss-Legendre nodes to 1e-6 rad, increasing from
// the pole, the southern half the mirror of the northern one.
TEST_F(GaussianInput, LatitudesAreTheGaussLegendreNodes) {
    nodes({{0.0, 0.0}});
    wind::nws10init();
    const std::vector<double>& colat = gauss_legendre_colatitudes();
    double worst = 0.0;
    for (int k = 1; k <= rows; ++k) worst = std::max(worst, std::fabs(wind::gclat(k) - colat[static_cast<std::size_t>(k - 1)]));
    EXPECT_LT(worst, 1e-6);
    for (int k = 1; k <= rows / 2; ++k) {
        EXPECT_NEAR(wind::gclat(k) + wind::gclat(rows + 1 - k), pi, 1e-15) << k;
        ASSERT_LT(wind::gclat(k), wind::gclat(k + 1)) << k;
    }
    EXPECT_EQ(wind::gclon(1), 0.0);
    EXPECT_NEAR(wind::gclon(columns), 2.0 * pi - dlon, 1e-15);
    EXPECT_EQ(wind::nws10datasetcounter, 1);  // a cold start reads the first interval's file first
}

// Where nodes fall: 10 W is 350 E; 359.95 E lies between the last column
// and the first; north of the first row and south of the last the end row
// alone counts; a node between two rows sits between their colatitudes.
TEST_F(GaussianInput, PlacesNodesInTheGrid) {
    nodes({{-10.0, 45.3}, {350.0, 45.3}, {359.95, -20.0}, {12.34, 89.99}, {-170.0, -89.99}, {77.7, 33.3}});
    wind::nws10init();
    const std::vector<double>& colat = gauss_legendre_colatitudes();

    EXPECT_EQ(wind::n00(1), wind::n00(2));
    EXPECT_EQ(wind::n11(1), wind::n11(2));
    EXPECT_NEAR(wind::d00(1), wind::d00(2), 1e-9);
    EXPECT_NEAR(wind::d11(1), wind::d11(2), 1e-9);
    EXPECT_EQ(column_of(wind::n00(1)), static_cast<int>(350.0 / 0.1171875) + 1);

    EXPECT_EQ(column_of(wind::n00(3)), columns);
    EXPECT_EQ(column_of(wind::n10(3)), 1);
    EXPECT_EQ(row_of(wind::n10(3)), row_of(wind::n00(3)));
    EXPECT_NEAR(wind::d10(3) + wind::d11(3), (359.95 - 359.8828125) / 0.1171875, 1e-9);

    EXPECT_EQ(row_of(wind::n00(4)), 1);
    EXPECT_EQ(wind::d01(4), 0.0);
    EXPECT_EQ(wind::d11(4), 0.0);
    EXPECT_EQ(row_of(wind::n01(5)), rows);
    EXPECT_EQ(wind::d00(5), 0.0);
    EXPECT_EQ(wind::d10(5), 0.0);

    const double theta = pi / 2.0 - 33.3 * deg;
    const int r = row_of(wind::n00(6));
    EXPECT_LE(colat[static_cast<std::size_t>(r - 1)], theta);
    EXPECT_GE(colat[static_cast<std::size_t>(r)], theta);
    EXPECT_EQ(row_of(wind::n01(6)), r + 1);
    for (int i = 1; i <= 6; ++i)
        EXPECT_NEAR(wind::d00(i) + wind::d10(i) + wind::d11(i) + wind::d01(i), 1.0, 1e-15) << i;
}

TEST_F(GaussianInput, RefusesANodeOffTheGrid) {
    struct Case {
        std::pair<double, double> at;
        std::string second_line;
    };
    const std::vector<Case> cases = {
        {{20.0, 95.0}, "Node 2 at latitude 1.6580627893946132 rad gives row -41 (first-guess row spacing "
                       "0.0020466401652050768 rad)."},
        {{360.5, 10.0}, "Node 2 at longitude 6.2919119534395582 rad gives column 3077 (grid spacing "
                        "0.0020453077171808547 rad)."},
    };
    for (const Case& c : cases) {
        nodes({{0.0, 0.0}, c.at});
        const std::size_t before = log().size();
        EXPECT_EQ(stop_status([] { wind::nws10init(); }), 1);
        EXPECT_EQ(log().substr(before), "ERROR: g2rini: Mesh node outside gaussian grid.\nERROR: g2rini: " +
                                            c.second_line + "\nERROR: windTerminate: HYLOMA terminating.\n");
    }
}

// A cold start with snapshots every 6 hours: level 1 no wind and the
// background pressure, level 2 "fort.206" at the nodes: the uniform
// pressure the background at every node, the winds interpolated in
// longitude and colatitude. The next snapshot is "fort.212". A hot start
// begins again with "fort.200", then "fort.206".
TEST_F(GaussianInput, ReadsTheSnapshotsInTurn) {
    write_snapshot(dir / "fort.206");
    const std::vector<std::pair<double, double>> at = {{-60.0, 12.5}, {359.95, -41.0}, {100.0, 89.99}, {3.3, -3.3}};
    nodes(at);
    global::STATIM = 1.0;
    wind::coldStartMeteorologicalForcing(10);
    EXPECT_NE(log().find("The file '" + (dir / "fort.206").string() + "' was opened successfully."),
              std::string::npos);
    EXPECT_EQ(wind::wtime1, 86400.0);
    EXPECT_EQ(wind::wtime2, 86400.0 + 21600.0);
    const double bg = 101300.0 / (1000.0 * global::g);
    const std::vector<double>& colat = gauss_legendre_colatitudes();
    for (int i = 1; i <= static_cast<int>(at.size()); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(wind::wvnx1(i), 0.0);
        EXPECT_EQ(wind::prn1(i), bg);
        EXPECT_NEAR(wind::prn2(i), bg, 1e-13);
        double lambda = at[static_cast<std::size_t>(i - 1)].first * deg;
        if (lambda < 0.0) lambda += 2.0 * pi;
        const double theta = std::max(pi / 2.0 - at[static_cast<std::size_t>(i - 1)].second * deg, colat[0]);
        EXPECT_NEAR(wind::wvny2(i), 1000.0 * theta, 1e-3);
        if (i != 2) { EXPECT_NEAR(wind::wvnx2(i), 0.001 * lambda / dlon, 1e-6); }
    }
    // Across the seam: between 3.071 m/s of the last column and 0 of the
    // first.
    const double s = (359.95 * deg - (columns - 1) * dlon) / dlon;
    EXPECT_NEAR(wind::wvnx2(2), (1.0 - s) * 0.001 * (columns - 1), 1e-6);

    // The next step past the first interval wants the next file.
    global::rampmete = 1.0;
    EXPECT_EQ(stop_status([] {
                  wind::getMeteorologicalForcing(10, global::wsx2, global::wsy2, global::pr2, global::wvnxout,
                                                 global::wvnyout, 86400.0 + 21600.0 + 60.0);
              }),
              2);
    EXPECT_NE(log().find("ERROR: nws10get: The Gaussian grid file " + (dir / "fort.212").string() +
                         " of snapshot 2 cannot be opened."),
              std::string::npos)
        << log().substr(log().size() - 600);

    // After a hot start the sequence begins at the hot-start time.
    std::filesystem::rename(dir / "fort.206", dir / "fort.200");
    nodes(at);
    global::IHOT = 67;
    EXPECT_EQ(stop_status([] {
                  wind::hotStartMeteorologicalForcing(10, global::wsx2, global::wsy2, global::pr2, global::wvnxout,
                                                      global::wvnyout, 5.0 * 86400.0, 0.5);
              }),
              2);
    const std::string log_text = log();
    const std::size_t opened = log_text.rfind("The file '" + (dir / "fort.200").string() + "' was opened successfully.");
    const std::size_t missing = log_text.rfind("The Gaussian grid file " + (dir / "fort.206").string() +
                                               " of snapshot 1 cannot be opened.");
    EXPECT_NE(opened, std::string::npos);
    EXPECT_NE(missing, std::string::npos);
    EXPECT_LT(opened, missing);
}

// The met interval must be whole hours (its integer part counts); file
// numbers above 999 do not fit the name's three digits.
TEST_F(GaussianInput, FileNumbersCountWholeHours) {
    struct Case {
        double wtiminc;
        std::string end;
        int status;
    };
    const std::string terminating = "ERROR: windTerminate: HYLOMA terminating.\n";
    const std::vector<Case> cases = {
        {5400.0, "ERROR: nws10get: For NWS=10, WTIMINC must be evenly divisible by 3600.\n" + terminating, 1},
        {3600.25, "ERROR: nws10get: The Gaussian grid file " + (dir / "fort.201").string() +
                      " of snapshot 1 cannot be opened.\n" + terminating, 2},
        {3600.0 * 800.0, "ERROR: nws10get: The Gaussian grid file " + (dir / "fort.***").string() +
                             " of snapshot 1 cannot be opened.\n" + terminating, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wtiminc);
        nodes({{10.0, 10.0}});
        wind::wtiminc = c.wtiminc;
        const std::size_t before = log().size();
        EXPECT_EQ(stop_status([] { wind::coldStartMeteorologicalForcing(10); }), c.status);
        EXPECT_TRUE(log().substr(before).ends_with(c.end)) << log().substr(before);
    }
}

}  // namespace
