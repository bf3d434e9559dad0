// A hurricane from a best-track file (NWS 8) crossing a closed basin 200 km
// by 100 km and 20 m deep, northward over its middle: the wind ahead of and
// to the right of the storm piles the water against the north coast east
// of the track and draws it away west of it; the highest water is finite
// and of a storm surge's size. NWS -8 runs the same from a cold start.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"
#include "support/storm_track.hpp"

namespace {

using basin_case::Basin;
using testing_support::TrackLine;

// The basin in degrees: 80 W to 78 W, 28.0 N to 28.9 N, nodes 0.05 degrees
// apart.
Basin storm_basin() {
    Basin b;
    b.nx = 41;
    b.ny = 19;
    b.x0 = -80.0;
    b.y0 = 28.0;
    b.length = 2.0;
    b.width = 0.9;
    b.depth = [](double, double) { return 20.0; };
    b.open = false;
    return b;
}

// A 100 kt, 950 mb storm moving north along 79 W at one degree in 6 hours,
// its centre in the basin from about 9 to 14 hours.
std::string track() {
    std::string t;
    const char* dates[] = {"2005082800", "2005082806", "2005082812", "2005082818", "2005082900"};
    for (int k = 0; k < 5; ++k)
        t += testing_support::track_line(TrackLine{"BEST", dates[k], 0, 265 + 10 * k, 'N', 790, 'W', 100, 950, 150, 20});
    return t;
}

// 18 hours in one-minute steps from the reference date, the maximum
// elevation written at the end.
control_case::Rows storm_rows(const std::string& nws) {
    control_case::Rows r = basin_case::quiet_rows();
    r.ics = "2";
    r.nws = nws;
    r.met = "2005 8 28 0 1 0.9                     ! YYYY MM DD HH StormNumber BLAdj\n";
    r.nolifa = "1";
    r.nolica = "0";
    r.nolicat = "0";
    r.nolibf = "1";
    r.friction = "0.0025";
    r.tau0 = "0.005";
    r.dtdp = "60.0";
    r.rnday = "0.75";
    r.dramp = "0.1";
    r.centre = "-79.0 28.45";
    r.cori = "0.0000694";
    const std::string off = "0 0.0 0.0 0                     ! output off\n";
    const std::string none = "0                     ! no stations\n";
    r.outputs = off + none + off + none + off + none + "1 0.0 0.75 1080          ! NOUTGE TOUTSGE TOUTFGE NSPOOLGE\n" +
                off + off;
    return r;
}

std::string control(const std::string& nws) { return control_case::control_file(storm_rows(nws)); }

// The values of maxele.63: the node lines after the data-set line.
std::vector<double> maxima(const std::string& text, int np) {
    std::istringstream in(text);
    std::string line;
    for (int k = 0; k < 3; ++k) std::getline(in, line);
    std::vector<double> v(static_cast<std::size_t>(np) + 1, 0.0);
    for (int n = 1; n <= np; ++n) {
        int label = 0;
        double value = 0.0;
        in >> label >> value;
        if (label >= 1 && label <= np) v[static_cast<std::size_t>(label)] = value;
    }
    return v;
}

TEST(HollandStormRun, SurgeOnTheCoastRightOfTheTrack) {
    const Basin b = storm_basin();
    const int np = b.nx * b.ny;
    std::vector<std::string> files;
    for (const std::string nws : {"8", "-8"}) {
        testing_support::TempDir dir;
        testing_support::write_file(dir / "fort.14", basin_case::mesh_text(b));
        testing_support::write_file(dir / "fort.15", control(nws));
        testing_support::write_file(dir / "fort.22", track());
        const auto run = testing_support::run_program(dir.path(), {});
        const std::string log = testing_support::read_file(dir / "fort.16");
        ASSERT_EQ(run.status, 0) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0) << run.err;
        files.push_back(testing_support::read_file(dir / "maxele.63"));
    }
    EXPECT_EQ(files[0], files[1]);

    // Along the north coast: east of the track (78.9 W to 78.0 W) the
    // surge, west of it (80.0 W to 79.1 W) far less.
    const std::vector<double> top = maxima(files[0], np);
    double east = -1.0e9, west = -1.0e9, highest = -1.0e9;
    for (int i = 0; i < b.nx; ++i) {
        const double h = top[static_cast<std::size_t>(b.node(i, b.ny - 1))];
        if (b.x(i) > -78.95) east = std::max(east, h);
        if (b.x(i) < -79.05) west = std::max(west, h);
    }
    for (int n = 1; n <= np; ++n) highest = std::max(highest, top[static_cast<std::size_t>(n)]);
    EXPECT_GT(east, 0.5) << "east " << east << " west " << west;
    EXPECT_LT(east, 5.0);
    EXPECT_GT(east, 2.0 * west) << "east " << east << " west " << west;
    EXPECT_TRUE(std::isfinite(highest));
    EXPECT_LT(highest, 5.0);
    // The highest water of the basin stands on that coast.
    EXPECT_EQ(highest, east);
}

// Stopped by its hot start file at 10 hours, the storm centre in the basin,
// and continued: the storm of every later step is the one of the run in
// one go, and the water follows it to rounding (the restart rebuilds the
// last surface change from the two surfaces it holds).
TEST(HollandStormRun, ContinuedAtMidTrackAsTheRunInOneGo) {
    const Basin b = storm_basin();
    control_case::Rows rows = storm_rows("8");
    rows.rnday = "0.5";
    const int P = b.node(24, b.ny - 1);  // on the north coast east of the track
    const auto runs = basin_case::run_split(b, rows, 600, P, {{"fort.22", track()}});
    ASSERT_EQ(runs.straight.status, 0) << runs.straight.log;
    ASSERT_EQ(runs.continued.status, 0) << runs.continued.log;
    ASSERT_EQ(runs.straight.steps.size(), 721u);
    ASSERT_EQ(runs.continued.steps.size(), 121u);
    for (std::size_t j = 0; j < runs.continued.steps.size(); ++j) {
        const auto& s = runs.straight.steps[600 + j];
        const auto& c = runs.continued.steps[j];
        ASSERT_EQ(c.it, s.it);
        // The restart's own line comes before any step has set the clock.
        if (j > 0) ASSERT_EQ(c.time, s.time);
        for (const auto [x, y] : {std::pair{c.eta, s.eta}, std::pair{c.u, s.u}, std::pair{c.v, s.v}})
            ASSERT_NEAR(x, y, 1e-9 * std::max(1e-6, std::fabs(y))) << "step " << s.it;
    }
    // The storm raised the water there while the continued run ran.
    EXPECT_GT(runs.straight.steps.back().eta - runs.straight.steps[600].eta, 0.05);
}

}  // namespace
