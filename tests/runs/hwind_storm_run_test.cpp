// A hurricane given as HWind analyses every three hours (NWS 15) crossing a
// closed basin 200 km by 100 km and 20 m deep, northward over its middle:
// the wind east of the centre blows onto the north coast and piles the
// water there, west of it the wind blows off that coast; the highest water
// is finite and of a storm surge's size. NWS -15 runs the same from a cold
// start, and a run stopped by its hot start file and continued follows the
// run in one go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "runs/basin_case.hpp"
#include "runs/storm_case.hpp"

namespace {

using basin_case::Basin;
using storm_case::storm_basin;

// One analysis: a vortex of 45 m/s at 30 km turning counter-clockwise on a
// grid of 81 x 81 points 5 km apart, its centre at lat on 79 W (written as
// lon degrees east).
std::string analysis(double lat, double lon) {
    char line[160];
    std::string t = "HWind analysis of a test storm\n";
    t += "DX=DY=  5.00000 KILOMETERS.\n";
    std::snprintf(line, sizeof line, "%-23s%9.4f%-18s%9.4f\n", "STORM CENTER LOCALE IS", lon, " DEGREES EAST AND", lat);
    t += line;
    const int n = 81, h = 40;
    for (const char* title : {"X COORDINATES", "Y COORDINATES", "LONGITUDES", "LATITUDES"}) {
        t += std::string(title) + " (KM OR DEGREES)\n" + std::to_string(n) + "\n";
        for (int k = 0; k < n; ++k) {
            std::snprintf(line, sizeof line, "%13.4f", (k - h) * 5.0);
            t += line;
            if (k % 6 == 5 || k == n - 1) t += "\n";
        }
    }
    t += "SURFACE WIND (U,V) COMPONENTS IN METERS PER SECOND\nDIMENSIONS 81 X 81\n";
    for (int j = -h; j <= h; ++j)
        for (int i = -h; i <= h; i += 2) {
            for (int p = i; p <= std::min(i + 1, h); ++p) {
                const double r = 5.0 * std::hypot(p, j);
                const double speed = r <= 30.0 ? 45.0 * r / 30.0 : 45.0 * std::pow(30.0 / r, 0.6);
                const double u = r == 0.0 ? 0.0 : -speed * 5.0 * j / r;
                const double v = r == 0.0 ? 0.0 : speed * 5.0 * p / r;
                std::snprintf(line, sizeof line, "(%13.5f,%13.5f)", u, v);
                t += line;
            }
            t += "\n";
        }
    return t;
}

// Seven analyses, 0 to 18 hours, the centre moving north one degree in six
// hours from 26.5 N: in the basin from about 9 to 14 hours. The centre's
// longitude is written as -79 or as 281 degrees east.
std::vector<std::pair<std::string, std::string>> storm_files(double lon = -79.0) {
    std::vector<std::pair<std::string, std::string>> files;
    std::string control = "HWind analyses of a test storm\n1.0\ndvorak\n";
    for (int k = 0; k <= 6; ++k) {
        const std::string name = "hwind_" + std::to_string(3 * k) + ".dat";
        files.push_back({name, analysis(26.5 + 0.5 * k, lon)});
        control += std::to_string(3 * k) + ".0 1000.0 1.0 " + name + "\n";
    }
    files.push_back({"fort.22", control});
    return files;
}

// The storm runs' rows with the analyses' time increment on the
// meteorological line.
control_case::Rows storm_rows(const std::string& nws) {
    control_case::Rows r = storm_case::storm_rows(nws);
    r.met = "3600.0                     ! WTIMINC\n";
    return r;
}

TEST(HWindStormRun, SurgeOnTheCoastRightOfTheTrack) {
    const Basin b = storm_basin();
    std::vector<std::string> files;
    // NWS -15 runs the same; so does NWS 15 with the centre written as 281
    // degrees east ("15e") on the mesh of -180 to 180, to rounding.
    for (const std::string nws : {"15", "-15", "15e"}) {
        testing_support::TempDir dir;
        testing_support::write_file(dir / "fort.14", basin_case::mesh_text(b));
        testing_support::write_file(dir / "fort.15",
                                    control_case::control_file(storm_rows(nws == "15e" ? "15" : nws)));
        for (const auto& [name, text] : storm_files(nws == "15e" ? 281.0 : -79.0))
            testing_support::write_file(dir / name, text);
        const auto run = testing_support::run_program(dir.path(), {});
        const std::string log = testing_support::read_file(dir / "fort.16");
        ASSERT_EQ(run.status, 0) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0) << run.err;
        EXPECT_NE(log.find("INFO: nws15init: HYLOMA will use the dvorak pressure-wind relationship."),
                  std::string::npos);
        EXPECT_NE(log.find("INFO: loadHWindFile: Finished loading the HWind file 'hwind_18.dat'."), std::string::npos);
        files.push_back(testing_support::read_file(dir / "maxele.63"));
    }
    EXPECT_EQ(files[0], files[1]);
    const std::vector<double> straight = storm_case::maxima(files[0], b.nx * b.ny);
    const std::vector<double> east = storm_case::maxima(files[2], b.nx * b.ny);
    for (std::size_t n = 1; n < straight.size(); ++n) ASSERT_NEAR(east[n], straight[n], 1e-6) << "node " << n;

    // Along the north coast: east of the track (78.9 W to 78.0 W) the
    // surge, west of it (80.0 W to 79.1 W) far less.
    const storm_case::CoastSurge s = storm_case::north_coast_surge(b, storm_case::maxima(files[0], b.nx * b.ny));
    storm_case::expect_surge_right_of_track(s);
    EXPECT_TRUE(std::isfinite(s.highest));
    EXPECT_EQ(s.highest, s.east);
}

// An analysis taken up during the run whose first wind is not a number, and
// a central pressure of the list that is not one: each stops the run where
// it is read, naming the file, the line and the value; no output holds it.
TEST(HWindStormRun, ValuesThatAreNotNumbersStopTheRunWhereRead) {
    const Basin b = storm_basin();
    struct Case {
        const char* file;
        std::string from, to;  // the first text from replaced by to
        std::string message;
    };
    const std::vector<Case> cases = {
        {"hwind_9.dat", "\n(", "\n(          nan",
         "ERROR: loadHWindFile: At line 70 of the HWind file hwind_9.dat: the wind nan of row 1 is not a finite "
         "number.\n"},
        {"fort.22", "6.0 1000.0", "6.0 NaN",
         "ERROR: nws15init: At line 6 of file ./fort.22: the central pressure of HWind file 3 nan is not a finite "
         "number.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testing_support::TempDir dir;
        testing_support::write_file(dir / "fort.14", basin_case::mesh_text(b));
        testing_support::write_file(dir / "fort.15", control_case::control_file(storm_rows("15")));
        for (auto [name, text] : storm_files()) {
            if (name == c.file) {
                const std::size_t at = text.find(c.from);
                text.replace(at, c.from.size() + (c.to.size() > c.from.size() + 3 ? 13 : 0), c.to);
            }
            testing_support::write_file(dir / name, text);
        }
        const auto run = testing_support::run_program(dir.path(), {});
        const std::string log = testing_support::read_file(dir / "fort.16");
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(log.find(c.message), std::string::npos) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
        testing_support::expect_finite_output(dir.path());
    }
}

// Stopped by its hot start file at 10 hours, between two analyses, with
// the storm centre in the basin, and continued: the water follows the run
// in one go to rounding (the restart rebuilds the last surface change from
// the two surfaces it holds).
TEST(HWindStormRun, ContinuedBetweenAnalysesAsTheRunInOneGo) {
    const Basin b = storm_basin();
    control_case::Rows rows = storm_rows("15");
    rows.rnday = "0.5";
    const int P = b.node(24, b.ny - 1);  // on the north coast east of the track
    const auto runs = basin_case::run_split(b, rows, 600, P, storm_files());
    ASSERT_EQ(runs.straight.steps.size(), 721u);
    storm_case::expect_water_continued_as_in_one_go(runs, 600);
    if (HasFatalFailure()) return;
    EXPECT_GT(runs.straight.steps.back().eta - runs.straight.steps[600].eta, 0.05);
}

}  // namespace
