// Meteorological and ice inputs whose longitudes are written in another
// convention than the mesh's (0...360 against -180...180, either way round):
// the storm basin with its longitudes from 280 E, or the forcing with its
// longitudes from 279.5 E, gives the pressure, wind, ice and water of the
// run in one convention at every node, to rounding; so does a track whose
// hemisphere letters are in lower case. A gridded file that
// reaches no wet node is named in one warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"
#include "runs/gridded_case.hpp"
#include "runs/storm_case.hpp"
#include "support/grid_files.hpp"

namespace {

// A longitude of either convention in -180...180.
double west_negative(double lon) { return lon > 180.0 ? lon - 360.0 : lon; }

// Gridded wind and pressure 3 hours apart on a grid from 80.5 W (or 279.5
// E), 27.75 N, varying with longitude, latitude and time; ice of the same
// kind, hourly, on a half-degree grid whose east edge is the basin's.
std::vector<std::pair<std::string, std::string>> gridded(double west) {
    gridded_case::Grid g;
    g.rows = 6;
    g.columns = 12;
    g.swlat = 27.75;
    g.swlon = west;
    g.snapshots = 8;
    g.hours_apart = 3;
    const auto [pressure, wind] = gridded_case::gridded_files(
        g, [](int k, double lon, double lat) { return 1000.0 + 3.0 * (west_negative(lon) + 80.0) - 4.0 * (lat - 28.0) + k; },
        [](int, double lon, double) { return 10.0 + 2.0 * (west_negative(lon) + 80.0); },
        [](int k, double, double lat) { return -5.0 + 3.0 * (lat - 28.0) + 0.5 * k; });
    std::vector<testing_support::GridSnapshot> ice;
    for (int k = 0; k < 13; ++k) {
        std::vector<double> c;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 6; ++i) c.push_back(10.0 * i + 5.0 * j + k);
        ice.push_back({4, 6, 0.5, 0.5, 27.5, west, 2005082800 + k, 0, c});
    }
    return {{"fort.22", "1\n0\n1.0\n"},
            {"fort.221", pressure},
            {"fort.222", wind},
            {"fort.25", "1\n0\n"},
            {"fort.225", testing_support::grid_file(2005082800, 2005083100, ice)}};
}

// Twelve hours of the storm rows, the water, pressure, wind (and ice) of
// every hour written; the projection centre in the mesh's convention.
control_case::Rows rows(const std::string& nws, double mesh_west) {
    control_case::Rows r = storm_case::storm_rows(nws);
    r.rnday = "0.5";
    if (nws != "8") r.met = "10800.0 3600.0                     ! WTIMINC CICE_TIMINC\n";
    r.centre = std::to_string(mesh_west + 1.0) + " 28.45";
    const std::string off = "0 0.0 0.0 0                     ! output off\n";
    const std::string none = "0                     ! no stations\n";
    r.outputs = off + none + off + none + off + none + "1 0.0 0.5 60          ! NOUTGE\n" + off +
                "1 0.0 0.5 60          ! NOUTGW\n";
    return r;
}

struct Fields {
    int status = -1;
    std::string log, err;
    std::vector<std::vector<double>> files;  // the node values of each output file
};

Fields run(const std::string& nws, double mesh_west, const std::vector<std::pair<std::string, std::string>>& files,
           const std::vector<std::string>& outputs) {
    basin_case::Basin b = storm_case::storm_basin();
    b.x0 = mesh_west;
    testing_support::TempDir dir;
    testing_support::write_file(dir / "fort.14", basin_case::mesh_text(b));
    testing_support::write_file(dir / "fort.15", control_case::control_file(rows(nws, mesh_west)));
    for (const auto& [name, text] : files) testing_support::write_file(dir / name, text);
    const auto r = testing_support::run_program(dir.path(), {});
    Fields f;
    f.status = r.status;
    f.log = testing_support::read_file(dir / "fort.16");
    f.err = r.err;
    if (r.status == 0)
        for (const std::string& name : outputs) f.files.push_back(storm_case::node_values(testing_support::read_file(dir / name)));
    return f;
}

std::string tail(const std::string& s) { return s.substr(s.size() > 3000 ? s.size() - 3000 : 0); }

struct ConventionCase {
    const char* label;
    std::string nws;
    double mesh_west;  // the basin's west end in the mesh
    bool east_track;   // the track written in 0...360
    double grid_west;  // the gridded files' west edge
    bool lower = false;  // the track's hemisphere letters in lower case
};

TEST(MetLongitudeRun, EveryConventionGivesTheSameFieldsAtEveryNode) {
    const std::vector<ConventionCase> cases = {
        {"NWS 8, mesh 0...360, track 79 W", "8", 280.0, false, 0.0},
        {"NWS 8, mesh -180...180, track 281 E", "8", -80.0, true, 0.0},
        {"NWS 8, track 79.0 w in lower-case letters", "8", -80.0, false, 0.0, true},
        {"NWS 12 with ice, mesh 0...360, grids from 80.5 W", "12012", 280.0, false, -80.5},
        {"NWS 12 with ice, mesh -180...180, grids from 279.5 E", "12012", -80.0, false, 279.5},
    };
    for (const ConventionCase& c : cases) {
        const bool storm = c.nws == "8";
        const std::vector<std::string> outputs =
            storm ? std::vector<std::string>{"fort.63", "fort.73", "fort.74"}
                  : std::vector<std::string>{"fort.63", "fort.73", "fort.74", "fort.93"};
        const auto forcing = [&](bool east, double west, bool lower) {
            return storm ? std::vector<std::pair<std::string, std::string>>{{"fort.22", storm_case::holland_track(east, lower)}}
                         : gridded(west);
        };
        const Fields same = run(c.nws, -80.0, forcing(false, -80.5, false), outputs);
        const Fields other = run(c.nws, c.mesh_west, forcing(c.east_track, c.grid_west, c.lower), outputs);
        ASSERT_EQ(same.status, 0) << c.label << tail(same.log) << same.err;
        ASSERT_EQ(other.status, 0) << c.label << tail(other.log) << other.err;
        EXPECT_EQ(other.log.find("covers no wet node"), std::string::npos) << c.label;
        for (std::size_t f = 0; f < outputs.size(); ++f) {
            const std::vector<double>& a = same.files[f];
            const std::vector<double>& b = other.files[f];
            ASSERT_EQ(a.size(), b.size()) << c.label << " " << outputs[f];
            double largest = 0.0;
            for (double x : a) largest = std::max(largest, std::fabs(x));
            for (std::size_t k = 0; k < a.size(); ++k)
                ASSERT_NEAR(b[k], a[k], 1e-7 * largest) << c.label << " " << outputs[f] << " value " << k;
        }
        // The forcing is there: the storm's wind, the grid's falling
        // pressure, the ice.
        const std::vector<double>& wind = same.files[2];
        double strongest = 0.0;
        for (double x : wind) strongest = std::max(strongest, std::fabs(x));
        EXPECT_GT(strongest, storm ? 30.0 : 12.0) << c.label;
        if (!storm) {
            double most_ice = 0.0;
            for (double x : same.files[3]) most_ice = std::max(most_ice, x);
            EXPECT_GT(most_ice, 0.3) << c.label;
        }
    }
}

// A grid in the other hemisphere reaches no node: one warning names the
// file, the field stays calm and the run goes on.
TEST(MetLongitudeRun, AGridThatCoversNoWetNodeIsNamedOnce) {
    const Fields f = run("12012", -80.0, gridded(99.5), {"fort.74"});
    ASSERT_EQ(f.status, 0) << tail(f.log) << f.err;
    const std::string pressure = "fort.221 covers no wet node of the mesh";
    const std::string ice = "fort.225 covers no wet node of the mesh";
    EXPECT_NE(f.log.find(pressure), std::string::npos) << tail(f.log);
    EXPECT_NE(f.log.find(ice), std::string::npos) << tail(f.log);
    const auto count = [&](const std::string& part) {
        int n = 0;
        for (std::size_t at = f.log.find(part); at != std::string::npos; at = f.log.find(part, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(pressure), 1);
    EXPECT_EQ(count(ice), 1);
}

}  // namespace
