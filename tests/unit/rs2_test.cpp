// Wave radiation stress from wave-model grids (NRS 2): the location of the
// nodes in the grid cells and the linear interpolation of a snapshot, the
// azimuth, overlapping grids, blank and skipped snapshots, the end of a
// grid's file, every fault with its text and exit status, and a run resumed
// from a hot start holding the straight run's wave force bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "hstart/hstart.hpp"
#include "runtime/stop.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "rs2/rs2.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "support/met_step.hpp"
#include "support/run.hpp"
#include "timestep/forcing.hpp"
#include "wind/radiation_stress.hpp"
#include "wind/wind.hpp"

namespace {

using testing_support::write_file;

constexpr double deg = 57.29577951308232;

// A wave grid: its file, blank count, azimuth, plane flag, size and
// spacings, and the longitude and latitude of its point (i, j).
struct Grid {
    std::string rad = "g1.rad";
    int blanks = 0;
    double azimuth = 0.0;
    int full = 1;
    int ni = 4, nj = 3;
    double dx = 1.0, dy = 1.0;
    std::function<std::pair<double, double>(int, int)> point;
};

// A sheared grid from (10, 20) degrees: the rows lean and climb.
std::pair<double, double> sheared(int i, int j) { return {10.0 + (i - 1) + 0.2 * (j - 1), 20.0 + (j - 1) + 0.1 * (i - 1)}; }

std::string number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string list_file(const std::vector<Grid>& grids, int type = 2) {
    std::string text = std::to_string(type) + "   ! type\n" + std::to_string(grids.size()) + "   ! grids\n";
    for (const Grid& g : grids) {
        text += "grid " + g.rad + "\n  sim.in\n  " + g.rad + "\n" + std::to_string(g.blanks) + "\n";
        text += "0.0 0.0 " + number(g.azimuth) + "\n" + std::to_string(g.full) + "\n";
        text += std::to_string(g.ni) + " " + std::to_string(g.nj) + " " + number(g.dx) +
                (g.full == 1 ? " " + number(g.dy) : std::string()) + "\n";
        for (int j = 1; j <= g.nj; ++j) {
            for (int i = 1; i <= g.ni; ++i) {
                const auto [x, y] = g.point(i, j);
                text += number(x) + " " + number(y) + (i < g.ni ? " " : "\n");
            }
        }
    }
    return text;
}

// The grid's file: its header, then snapshot s = 1.. given by the stress
// (u, v) at a point of the grid, top row first, each value pair on a line.
using Field = std::function<std::pair<double, double>(int s, double x, double y)>;
std::string rad_file(const Grid& g, int snapshots, const Field& f) {
    std::string text = std::to_string(g.ni) + " " + std::to_string(g.nj) + " " + number(g.dx) +
                       (g.full == 1 ? " " + number(g.dy) : std::string()) + "\n";
    for (int s = 1; s <= snapshots; ++s) {
        text += "snapshot " + std::to_string(s) + "\n";
        for (int j = g.nj; j >= 1; --j)
            for (int i = 1; i <= g.ni; ++i) {
                const auto [x, y] = g.point(i, j);
                const auto [u, v] = f(s, x, y);
                text += number(u) + " " + number(v) + "\n";
            }
    }
    return text;
}

class WaveGrids : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        sizes::GBLINPUTDIR = dir.path().string();
        global::NRS = 2;
        mark_state();
    }
    void TearDown() override {
        close_units();
        LogCapture::TearDown();
    }
    static void close_units() {
        io::units::close(rs2::listunit);
        for (int i = 1; i <= 3; ++i) io::units::close(rs2::firstgridunit + i);
    }
    // The mesh nodes at the given longitudes and latitudes (degrees), and the
    // wave levels.
    void nodes(const std::vector<std::pair<double, double>>& at) {
        mesh::NP = sizes::MNP = static_cast<int>(at.size());
        hyloma::allocate(mesh::slam, "slam", mesh::NP, 0.0);
        hyloma::allocate(mesh::sfea, "sfea", mesh::NP, 0.0);
        for (int n = 1; n <= mesh::NP; ++n) {
            mesh::slam(n) = at[n - 1].first / deg;
            mesh::sfea(n) = at[n - 1].second / deg;
        }
        global::alloc_main12();
    }
    // The grids and their files in place, then the set-up; the exit status
    // of a stop, or -1.
    int init(const std::vector<Grid>& grids, const std::vector<std::string>& rads, int type = 2) {
        close_units();
        write_file(dir / "fort.23", list_file(grids, type));
        for (std::size_t i = 0; i < grids.size() && i < rads.size(); ++i) write_file(dir / grids[i].rad, rads[i]);
        return guarded([] { rs2::rs2init(global::rsnx1, global::rsny1, mesh::NP); });
    }
    static int guarded(const std::function<void()>& f) {
        try {
            f();
        } catch (const hyloma::ProgramStop& stop) {
            return stop.status;
        }
        return -1;
    }
    // The next record, node by node.
    static std::vector<std::pair<double, double>> record() {
        rs2::rs2get(global::rsnx2, global::rsny2, mesh::NP);
        std::vector<std::pair<double, double>> r;
        for (int n = 1; n <= mesh::NP; ++n) r.emplace_back(global::rsnx2(n), global::rsny2(n));
        return r;
    }
    // Kind, cell and weights of node n in grid i.
    static std::vector<double> location(int n, int i) {
        const std::size_t s = 3 * (static_cast<std::size_t>(n - 1) + static_cast<std::size_t>(mesh::NP) * (i - 1));
        return {double(rs2::rsij[s]), double(rs2::rsij[s + 1]), double(rs2::rsij[s + 2]), rs2::rscnf[s],
                rs2::rscnf[s + 1], rs2::rscnf[s + 2]};
    }
};

// A node on a cell's diagonal takes triangle 1; a node inside triangle 2 its
// three weights; one outside a cell by less than the area tolerance is
// still inside (weights summing above 1), one a little further out and one
// far away are nowhere. A field linear in the grid coordinates, turned by
// an azimuth of 30 degrees, comes out at every located node as that field.
TEST_F(WaveGrids, NodesLocatedAndLinearFieldReproduced) {
    const auto p = [](int i, int j) { return sheared(i, j); };
    const auto mid = [&](std::pair<double, double> a, std::pair<double, double> b) {
        return std::pair{0.5 * (a.first + b.first), 0.5 * (a.second + b.second)};
    };
    const auto third = [&](int m, int k) {
        const auto a = p(m, k), c = p(m + 1, k + 1), d = p(m, k + 1);
        return std::pair{(a.first + c.first + d.first) / 3.0, (a.second + c.second + d.second) / 3.0};
    };
    // Below the bottom edge of cell (2, 1), whose triangle 1 has twice the
    // area 1 - 0.1 * 0.2 = 0.98: a step d below the edge adds 2 d to the sum.
    const auto below = [&](double d) {
        const auto e = mid(p(2, 1), p(3, 1));
        return std::pair{e.first, e.second - d};
    };
    nodes({mid(p(2, 1), p(3, 2)), third(1, 2), below(2.0e-6), below(2.0e-5), {40.0, 5.0}});
    Grid g;
    g.azimuth = 30.0;
    g.point = p;
    const Field linear = [](int, double x, double y) {
        return std::pair{1e-4 * (1.0 + 0.5 * x - 0.25 * y), 1e-4 * (-2.0 + 0.1 * x + 0.3 * y)};
    };
    ASSERT_EQ(init({g}, {rad_file(g, 1, linear)}), -1) << log();

    const std::vector<double> diagonal = location(1, 1);
    EXPECT_EQ(diagonal[0], 1.0);
    EXPECT_EQ(diagonal[1], 2.0);
    EXPECT_EQ(diagonal[2], 1.0);
    EXPECT_NEAR(diagonal[3], 0.5, 1e-12);
    EXPECT_NEAR(diagonal[4], 0.0, 1e-12);
    EXPECT_NEAR(diagonal[5], 0.5, 1e-12);
    const std::vector<double> upper = location(2, 1);
    EXPECT_EQ(std::vector<double>(upper.begin(), upper.begin() + 3), (std::vector<double>{2.0, 1.0, 2.0}));
    for (int w = 3; w < 6; ++w) EXPECT_NEAR(upper[w], 1.0 / 3.0, 1e-12);
    const std::vector<double> near = location(3, 1);
    EXPECT_EQ(near[0], 1.0);
    EXPECT_GT(near[3] + near[4] + near[5], 1.0);
    EXPECT_EQ(location(4, 1)[0], 0.0);
    EXPECT_EQ(location(5, 1)[0], 0.0);

    const auto r = record();
    const double a = 30.0 * 3.141592653589793 / 180.0;
    for (int n = 1; n <= 2; ++n) {
        const auto [u, v] = linear(1, mesh::slam(n) * deg, mesh::sfea(n) * deg);
        EXPECT_NEAR(r[n - 1].first, u * std::cos(a) - v * std::sin(a), 1e-15) << "node " << n;
        EXPECT_NEAR(r[n - 1].second, u * std::sin(a) + v * std::cos(a), 1e-15) << "node " << n;
    }
    EXPECT_EQ(r[3], std::pair(0.0, 0.0));
    EXPECT_EQ(r[4], std::pair(0.0, 0.0));
    EXPECT_NE(screen().find("\n INIT RADIATION STRESS ARRAYS (NRS=2)...\n"), std::string::npos) << screen();
    EXPECT_NE(screen().find(" spectrum_id = snapshot 1\n"), std::string::npos) << screen();
    EXPECT_NE(log().find(" INIT OF RADIATION STRESS ARRAYS IS DONE.\n"), std::string::npos) << log();
}

// Two grids over node 1 (grid 2 alone over node 2, none over node 3): each
// record keeps the stronger of the two at node 1, grid 1 on a tie; the
// azimuth of 90 degrees of grid 1 turns its (u, 0) into (0, u).
TEST_F(WaveGrids, OverlappingGridsKeepTheStrongerOne) {
    nodes({{11.5, 20.5}, {14.5, 20.5}, {30.0, 30.0}});
    Grid g1, g2;
    g1.azimuth = 90.0;
    g1.point = [](int i, int j) { return std::pair{10.0 + (i - 1), 20.0 + (j - 1)}; };
    g2.rad = "g2.rad";
    g2.ni = 6;
    g2.full = 0;
    g2.point = g1.point;
    // Record s: (u1(s), 0) from grid 1 and (u2(s), 0) from grid 2, each in
    // its grid's axes.
    const double u1[] = {0.0, 1e-4, 3e-4, 2e-4};
    const double u2[] = {0.0, 2e-4, 2e-4, 2e-4};
    const auto f1 = [&](int s, double, double) { return std::pair{u1[s], 0.0}; };
    const auto f2 = [&](int s, double, double) { return std::pair{u2[s], 0.0}; };
    ASSERT_EQ(init({g1, g2}, {rad_file(g1, 3, f1), rad_file(g2, 3, f2)}), -1) << log();
    for (int s = 1; s <= 3; ++s) {
        SCOPED_TRACE("record " + std::to_string(s));
        const auto r = record();
        if (u1[s] >= u2[s]) {
            EXPECT_LT(std::fabs(r[0].first), 1e-19);
            EXPECT_EQ(r[0].second, u1[s]);
        } else {
            EXPECT_EQ(r[0], std::pair(u2[s], 0.0));
        }
        EXPECT_EQ(r[1], std::pair(u2[s], 0.0));
        EXPECT_EQ(r[2], std::pair(0.0, 0.0));
    }
}

// Blank count 3 for grid 1: records 1 to 3 have nothing from it (a line
// each), record 4 its first snapshot. Grid 2 holds two snapshots: record 3
// meets the end of its file, record 4 finds it ended. Counts -2 and 0: two
// records passed over in both files at the set-up, the first record reads
// the third snapshot of both.
TEST_F(WaveGrids, BlankSkippedAndEndedSnapshots) {
    nodes({{11.5, 20.5}, {21.5, 20.5}});
    Grid g1, g2;
    g1.point = [](int i, int j) { return std::pair{10.0 + (i - 1), 20.0 + (j - 1)}; };
    g2.rad = "g2.rad";
    g2.point = [](int i, int j) { return std::pair{20.0 + (i - 1), 20.0 + (j - 1)}; };
    const auto f = [](int s, double, double) { return std::pair{1e-5 * s, -2e-5 * s}; };

    g1.blanks = 3;
    ASSERT_EQ(init({g1, g2}, {rad_file(g1, 2, f), rad_file(g2, 2, f)}), -1) << log();
    const std::pair<double, double> none{0.0, 0.0};
    const std::vector<std::vector<std::pair<double, double>>> expected = {
        {none, {1e-5, -2e-5}}, {none, {2e-5, -4e-5}}, {none, none}, {{1e-5, -2e-5}, none}};
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(record(), expected[k]) << "record " << k + 1;
    const std::string s = screen();
    // Free-form lines: a blank before each item but a text after a text,
    // integers in 11 columns.
    const std::string gap(12, ' ');
    for (int c = 1; c <= 3; ++c)
        EXPECT_NE(s.find("\n INSERTING A BLANK RS SNAP, REGION =" + gap + "1 , COUNT =" + gap + std::to_string(c) + "\n"),
                  std::string::npos)
            << s;
    EXPECT_EQ(s.find(", COUNT =" + gap + "4\n"), std::string::npos);
    EXPECT_NE(s.find(" g2.rad REACHED EOF.\n BLANK RS SNAP, REGION =      2 COUNT =      3\n"), std::string::npos) << s;
    EXPECT_NE(s.find(" g2.rad PREVIOUSLY REACHED EOF.\n BLANK RS SNAP, REGION =      2 COUNT =      4\n"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("\n  NUMBER BLANK RS SNAPS FOR REGION" + gap + "1  =" + gap + "3\n"), std::string::npos) << s;

    back_to_mark();
    nodes({{11.5, 20.5}, {21.5, 20.5}});
    g1.blanks = -2;
    ASSERT_EQ(init({g1, g2}, {rad_file(g1, 4, f), rad_file(g2, 4, f)}), -1) << log();
    EXPECT_EQ(rs2::cntsnaps, 0);
    EXPECT_EQ(rs2::nbs, (std::vector<int>{0, 0}));
    EXPECT_EQ(record(), (std::vector<std::pair<double, double>>{f(3, 0.0, 0.0), f(3, 0.0, 0.0)}));
}

// Every fault: its text on the error stream (or its lines in the log) and
// the exit status.
TEST_F(WaveGrids, FaultsStopWithTheirTexts) {
    Grid g;
    g.point = [](int i, int j) { return std::pair{10.0 + (i - 1), 20.0 + (j - 1)}; };
    const auto f = [](int s, double, double) { return std::pair{1e-5 * s, 0.0}; };
    const std::string good = rad_file(g, 1, f);
    Grid other_dx = g;
    other_dx.dx = 1.0 + 1e-12;
    const std::string cut = good.substr(0, good.size() - 12);
    struct Case {
        const char* what;
        std::string list;   // "fort.23"; empty: the grid g
        std::string rad;    // the grid's file
        bool at_record;     // the fault shows at the first record
        std::string error;  // on the error stream
        std::string logged; // in the log
        int status;
    };
    const Case cases[] = {
        {"header differs from fort.23", "", rad_file(other_dx, 1, f), false, "RS2INIT-1\n",
         "\n FORT.23 SEEMS INCONSISTENT WITH .RAD FILES\n PROGRAM WILL BE TERMINATED\n\n", hyloma::exit_fatal},
        {"type 1", "1\n1\n", good, false, "RS2INIT: SORRY! TYPE-1 RS FILE NOT YET SUPPORTED.\n", "",
         hyloma::exit_fatal},
        {"type 3", "3\n1\n", good, false, "RS2 TYPE IS NEITHER 1 NOR 2.  TERMINATED.\n", "", hyloma::exit_fatal},
        {"type unreadable", "two\n1\n", good, false, "RADIATION STRESS READ ERROR (RS2-0)\n", "", hyloma::exit_io},
        {"no grids", "2\n0\n", good, false, "", " NUMBER OF SETS WAS SPECIFIED\n\nINCORRECTLY IN UNIT23.\n",
         hyloma::exit_fatal},
        {"blank count unreadable", "2\n1\nc\n sim\n g1.rad\nthree\n", good, false,
         "RADIATION STRESS READ ERROR (RS2-1)\n", "", hyloma::exit_io},
        {"negative grid size", "2\n1\nc\n sim\n g1.rad\n0\n0 0 0\n1\n-3 3 1.0 1.0\n", good, false, "",
         "/fort.23: the number of points along x of wave grid 1 -3 cannot be used.\n", hyloma::exit_fatal},
        {"grid of more than 2^31 values", "2\n1\nc\n sim\n g1.rad\n0\n0 0 0\n1\n50000 50000 1.0 1.0\n", good, false,
         "", "the number of values of a snapshot of wave grid 1 5000000000 cannot be used.\n", hyloma::exit_fatal},
        {"snapshot cut short", "", cut, true, "", " g1.rad IS NOT COMPLETE.\n PROGRAM WILL BE TERMINATED.\n",
         hyloma::exit_io},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        back_to_mark();
        nodes({{11.5, 20.5}});
        close_units();
        write_file(dir / "fort.23", c.list.empty() ? list_file({g}) : c.list);
        write_file(dir / "g1.rad", c.rad);
        const std::size_t before = log().size();
        testing::internal::CaptureStderr();
        int status = guarded([] { rs2::rs2init(global::rsnx1, global::rsny1, mesh::NP); });
        if (c.at_record && status == -1) status = guarded([] { record(); });
        const std::string error = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status);
        if (!c.error.empty()) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
        if (!c.logged.empty()) {
            EXPECT_NE(log().substr(before).find(c.logged), std::string::npos) << log();
        }
    }
}

// A radiation stress file name longer than its 100 columns is cut to them,
// with a warning; the grid then reads the file the cut name names.
TEST_F(WaveGrids, LongFileNameIsCutWithAWarning) {
    nodes({{11.5, 20.5}});
    Grid g;
    g.rad = std::string(94, 'w') + ".rad";  // 98 characters after the two leading blanks
    g.point = [](int i, int j) { return std::pair{10.0 + (i - 1), 20.0 + (j - 1)}; };
    const auto f = [](int, double, double) { return std::pair{4e-5, 0.0}; };
    close_units();
    std::string list = list_file({g});
    const std::size_t at = list.find("  " + g.rad + "\n");
    list.insert(at + 2 + g.rad.size(), "_and_more");
    write_file(dir / "fort.23", list);
    write_file(dir / g.rad.substr(0, 98), rad_file(g, 1, f));
    ASSERT_EQ(guarded([] { rs2::rs2init(global::rsnx1, global::rsny1, mesh::NP); }), -1) << log();
    EXPECT_NE(log().find("WARNING: caller: The file name on line 5 of " + dir.path().string() +
                         "/fort.23 is longer than 100 characters; it was cut to '  " + g.rad.substr(0, 98) + "'.\n"),
              std::string::npos)
        << log();
    EXPECT_EQ(record()[0], std::pair(4e-5, 0.0));
}

// A run resumed from the hot start file of step k with two grids (one
// passing over a snapshot at the set-up, one whose file ends during the
// run): the wave force of the hot-start step and of every later step is
// the straight run's, bit for bit, restarted between records and on one.
TEST_F(WaveGrids, HotStartContinuesTheStraightRunBitForBit) {
    constexpr double dt = 900.0;
    constexpr int last = 18;
    nodes({{11.5, 20.5}, {12.25, 21.5}, {21.5, 20.5}, {12.9, 20.1}});
    global::g = 9.81;
    global::STATIM = 0.5;
    global::NRAMP = 1;
    global::dramp = 3.0;
    global::dtdp = dt;
    global::rstiminc = 1800.0;
    wind::initWindModule();
    Grid g1, g2;
    g1.blanks = -1;
    g1.azimuth = 20.0;
    g1.point = [](int i, int j) { return std::pair{10.0 + (i - 1), 20.0 + (j - 1)}; };
    g2.rad = "g2.rad";
    g2.blanks = 1;
    g2.point = [](int i, int j) { return std::pair{11.0 + 1.5 * (i - 1), 20.0 + (j - 1)}; };
    const auto f1 = [](int s, double x, double y) { return std::pair{1e-5 * (s + x - y), 2e-6 * s * y}; };
    const auto f2 = [](int s, double x, double) { return std::pair{-3e-5 * (s % 3) * x, 1e-5}; };
    write_file(dir / "fort.23", list_file({g1, g2}));
    write_file(dir / "g1.rad", rad_file(g1, 14, f1));
    write_file(dir / "g2.rad", rad_file(g2, 5, f2));
    mark_state();

    const auto step = [](int it) {
        using namespace global;
        TimeLoc = STATIM * 86400.0 + it * dtdp;
        wsx2.fill(0.0);
        wsy2.fill(0.0);
        hyloma::update_ramp_factors(it);
        wind::addWaveRadiationStress(TimeLoc, rampwrad, wsx2, wsy2);
    };
    const auto force = [] {
        std::vector<double> v(global::wsx2.begin(), global::wsx2.end());
        v.insert(v.end(), global::wsy2.begin(), global::wsy2.end());
        return v;
    };
    for (const int k : {7, 8}) {
        SCOPED_TRACE("restart at step " + std::to_string(k));
        back_to_mark();
        close_units();
        wind::coldStartWaveRadiationStress();
        std::vector<std::vector<double>> straight;
        for (int it = 1; it <= last; ++it) {
            step(it);
            straight.push_back(force());
        }

        back_to_mark();
        close_units();
        global::wsx2.fill(0.0);
        global::wsy2.fill(0.0);
        testing_support::restart_forcing(k, dt);
        EXPECT_EQ(force(), straight[k - 1]) << "hot-start step";
        for (int it = k + 1; it <= last; ++it) {
            step(it);
            ASSERT_EQ(force(), straight[it - 1]) << "step " << it;
        }
        EXPECT_NE(straight[k - 1], straight[last - 1]);
        EXPECT_NE(straight[last - 1][1], 0.0);
    }
}

}  // namespace
