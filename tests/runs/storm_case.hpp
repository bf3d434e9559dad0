// The storm runs' directory: a closed basin 200 km by 100 km and 20 m deep
// in degrees (80 W to 78 W, 28.0 N to 28.9 N), 18 hours of one-minute steps
// from the reference date with the maximum elevation written at the end, and
// the values of that file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"
#include "runs/gridded_case.hpp"
#include "support/storm_track.hpp"

namespace storm_case {

using basin_case::Basin;

// The basin in degrees: 80 W to 78 W, 28.0 N to 28.9 N, nodes 0.05 degrees
// apart.
inline Basin storm_basin() {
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

// 18 hours in one-minute steps from the reference date, the maximum
// elevation written at the end.
inline control_case::Rows storm_rows(const std::string& nws) {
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

inline std::string control(const std::string& nws) { return control_case::control_file(storm_rows(nws)); }

// The values of maxele.63: the node lines after the data-set line.
inline std::vector<double> maxima(const std::string& text, int np) {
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

// A storm run in a fresh directory: the basin, the control file of the
// given NWS and the track file "fort.22"; its status, the end of its log,
// its error stream and "maxele.63".
struct StormRun {
    int status = -1;
    std::string log, err, maxele;
};
inline StormRun run_storm(const std::string& nws, const std::string& track) {
    testing_support::TempDir dir;
    testing_support::write_file(dir / "fort.14", basin_case::mesh_text(storm_basin()));
    testing_support::write_file(dir / "fort.15", control(nws));
    testing_support::write_file(dir / "fort.22", track);
    const auto run = testing_support::run_program(dir.path(), {});
    StormRun r;
    r.status = run.status;
    r.log = testing_support::read_file(dir / "fort.16");
    r.err = run.err;
    if (run.status == 0) r.maxele = testing_support::read_file(dir / "maxele.63");
    return r;
}

// The highest water along the north coast east of the track along 79 W
// (78.9 W to 78.0 W) and west of it (80.0 W to 79.1 W), and in the whole
// basin.
struct CoastSurge {
    double east = -1.0e9, west = -1.0e9, highest = -1.0e9;
};
inline CoastSurge north_coast_surge(const Basin& b, const std::vector<double>& top) {
    CoastSurge s;
    for (int i = 0; i < b.nx; ++i) {
        const double h = top[static_cast<std::size_t>(b.node(i, b.ny - 1))];
        if (b.x(i) > -78.95) s.east = std::max(s.east, h);
        if (b.x(i) < -79.05) s.west = std::max(s.west, h);
    }
    for (std::size_t n = 1; n < top.size(); ++n) s.highest = std::max(s.highest, top[n]);
    return s;
}

// A storm surge's size on the coast right of the track: more than 0.5 m
// and less than 5 m, and more than twice the highest water left of it.
inline void expect_surge_right_of_track(const CoastSurge& s, const std::string& label = "") {
    EXPECT_GT(s.east, 0.5) << label << " east " << s.east << " west " << s.west;
    EXPECT_LT(s.east, 5.0) << label;
    EXPECT_GT(s.east, 2.0 * s.west) << label << " east " << s.east << " west " << s.west;
}

// The NWS 8 storm: 100 kt and 950 mb, moving north along 79 W (written
// as 79.0 W, or as 281.0 E) at one degree in 6 hours, its centre in the
// basin from about 9 to 14 hours; the hemisphere letters in upper or lower
// case.
inline std::string holland_track(bool east = false, bool lower = false) {
    std::string t;
    const char* dates[] = {"2005082800", "2005082806", "2005082812", "2005082818", "2005082900"};
    for (int k = 0; k < 5; ++k)
        t += testing_support::track_line(testing_support::TrackLine{
            "BEST", dates[k], 0, 265 + 10 * k, lower ? 'n' : 'N', east ? 2810 : 790,
            east ? (lower ? 'e' : 'E') : (lower ? 'w' : 'W'), 100, 950, 150, 20});
    return t;
}

// The gridded background of the blends (NWS 29, 30): snapshots 3 hours
// apart on a grid from 80.5 W, 27.75 N, a quarter degree apart, over the
// basin; a light wind turning with time and a pressure falling to the east;
// with its control file "fort.22".
inline std::vector<std::pair<std::string, std::string>> blend_background() {
    gridded_case::Grid g;
    g.rows = 6;
    g.columns = 12;
    g.swlat = 27.75;
    g.swlon = -80.5;
    g.snapshots = 8;
    g.hours_apart = 3;
    const auto [pressure, wind] = gridded_case::gridded_files(
        g, [](int, double lon, double) { return 1012.0 - 0.5 * (lon + 80.0); },
        [](int k, double, double) { return -3.0 + 0.6 * k; }, [](int k, double, double) { return 1.0 + 0.3 * k; });
    return {{"fort.22", "1\n0\n1.0\n"}, {"fort.221", pressure}, {"fort.222", wind}};
}

// An intense hurricane, 130 kt and 920 mb in 1012 mb, with the radius of
// maximum winds 25 nm in every quadrant, moving north along 79 W at 10 kt
// (one degree in 6 hours), in the track layout of the asymmetric vortex
// (generalized = false) or of the generalized one, cycles 6 hours apart
// from first_hour on. The generalized layout carries what the asymmetric
// model derives: the boundary-layer maximum wind (the track's less the
// translation term, over the wind reduction 0.9) and Holland's B of it.
inline std::string equal_radii_track(bool generalized, int first_hour = 0) {
    const double vmax = 130.0, pc = 920.0, pn = 1012.0, speed = 10.0;
    const double vbl = (vmax - 1.5 * std::pow(speed, 0.63)) / 0.9;
    const double B = std::pow(vbl * 0.5144444444444445, 2) * 1.15 * std::exp(1.0) / ((pn - pc) * 100.0);
    std::string t;
    for (int k = 0; k < 5; ++k) {
        testing_support::CycleLine c;
        c.cycle = k + 1;
        c.hour = first_hour + 6 * k;
        c.lat = 265 + 10 * k;
        c.lon = 790;
        c.vmax = static_cast<int>(vmax);
        c.pc = static_cast<int>(pc);
        c.pn = static_cast<int>(pn);
        c.dir = 0;
        c.speed = static_cast<int>(speed);
        c.rmax = {25, 25, 25, 25};
        c.ir = {120, 120, 120, 120};
        c.gahm = {B, B, B, B, vbl, vbl, vbl, vbl};
        t += testing_support::cycle_line(c, generalized);
    }
    return t;
}

// Output rows of the storm rows with the full-domain meteorological output
// (pressure "fort.73", wind "fort.74") every hour besides the maximum
// elevation (a run with meteorological output alone would not solve for the
// water).
inline std::string hourly_met_outputs() {
    const std::string off = "0 0.0 0.0 0                     ! output off\n";
    const std::string none = "0                     ! no stations\n";
    return off + none + off + none + off + none + "1 0.0 0.75 1080          ! NOUTGE TOUTSGE TOUTFGE NSPOOLGE\n" +
           off + "1 0.0 0.75 60          ! NOUTGW\n";
}

// The node values of a full-domain text output file, record after record:
// the heading lines (the file's two, and each record's time and step) and
// the node numbers left out.
inline std::vector<double> node_values(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    for (int k = 0; k < 2 && std::getline(in, line); ++k) {}
    std::vector<double> v;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first.find_first_of(".E") != std::string::npos) continue;  // a record's time and step
        for (double x = 0.0; fields >> x;) v.push_back(x);
    }
    return v;
}

// The records of a full-domain output file by their heading line (the
// time, a real, and the step), after the file's two heading lines.
inline std::map<std::string, std::string> output_records(const std::string& text) {
    std::map<std::string, std::string> r;
    std::istringstream in(text);
    std::string line, heading;
    for (int k = 0; k < 2 && std::getline(in, line); ++k) {}
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first.find('E') != std::string::npos) {
            heading = line;
            r[heading];
        } else {
            r[heading] += line + "\n";
        }
    }
    return r;
}

// A storm run stopped by its hot start file at step k and continued, against
// the run in one go: the continued run's steps, their times exact (the
// restart's own line comes before any step has set the clock) and the water
// to rounding (the restart rebuilds the last surface change from the two
// surfaces it holds).
inline void expect_water_continued_as_in_one_go(const basin_case::SplitRuns& runs, int k,
                                                const std::string& label = "") {
    ASSERT_EQ(runs.straight.status, 0) << label << runs.straight.log;
    ASSERT_EQ(runs.continued.status, 0) << label << runs.continued.log;
    ASSERT_EQ(runs.continued.steps.size(), runs.straight.steps.size() - static_cast<std::size_t>(k)) << label;
    for (std::size_t j = 0; j < runs.continued.steps.size(); ++j) {
        const auto& s = runs.straight.steps[static_cast<std::size_t>(k) + j];
        const auto& c = runs.continued.steps[j];
        ASSERT_EQ(c.it, s.it) << label;
        if (j > 0) {
            ASSERT_EQ(c.time, s.time) << label;
        }
        for (const auto& [x, y] : {std::pair{c.eta, s.eta}, std::pair{c.u, s.u}, std::pair{c.v, s.v}})
            ASSERT_NEAR(x, y, 1e-9 * std::max(1e-6, std::fabs(y))) << label << " step " << s.it;
    }
}

// As above, and every hourly record of the continued run's meteorological
// output (pressure, wind) is the run in one go's to the last bit.
inline void expect_continued_as_in_one_go(const basin_case::SplitRuns& runs, int k, const std::string& label) {
    expect_water_continued_as_in_one_go(runs, k, label);
    if (::testing::Test::HasFatalFailure()) return;
    for (const char* name : {"fort.73", "fort.74"}) {
        ASSERT_TRUE(runs.straight.met.contains(name) && runs.continued.met.contains(name)) << label << name;
        const auto straight = output_records(runs.straight.met.at(name));
        const auto continued = output_records(runs.continued.met.at(name));
        ASSERT_GE(continued.size(), 2u) << label << name;
        for (const auto& [heading, body] : continued) {
            ASSERT_TRUE(straight.contains(heading)) << label << name << " " << heading;
            EXPECT_EQ(body, straight.at(heading)) << label << name << " " << heading;
        }
    }
}

}  // namespace storm_case
