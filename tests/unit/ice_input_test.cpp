// The ice concentration reader: the bilinear value of a node with a missing
// corner filled by the mean of the others, the region grid taking
// precedence inside it while the basin's dates lie in the region file's
// range, the stop on snapshots of different times, the end of the basin
// file, the blank and skipped snapshots, and the refusal of bad control and
// grid files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "global/global.hpp"
#include "runtime/arrays.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "owi_ice/owi_ice.hpp"
#include "sizes/sizes.hpp"
#include "support/grid_files.hpp"
#include "support/log_capture.hpp"
#include "support/stops.hpp"

namespace {

using testing_support::grid_file;
using testing_support::GridSnapshot;
using testing_support::stop_and_stderr;
using testing_support::stop_status;
using testing_support::write_file;

constexpr double rad2deg = 57.29577951308232;

// The basin grid: columns at 80, 79 and 78 W, rows at 25 and 26 N. The cell
// of the first column has the corners 40 (south-west), 60 (south-east), -1
// (north-east, missing) and 50 (north-west).
GridSnapshot basin(long long date, std::vector<double> values = {40, 60, 10, 50, -1, 20}) {
    return {2, 3, 1.0, 1.0, 25.0, -80.0, date, 0, std::move(values)};
}

// The region grid: 79.9 W to 79.1 W, 25.1 N to 25.9 N, 90 per cent.
GridSnapshot region(long long date, int minute = 0) {
    return {2, 2, 0.8, 0.8, 25.1, -79.9, date, minute, {90, 90, 90, 90}};
}

class IceInput : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        sizes::GBLINPUTDIR = dir.path().string();
        mark_state();
    }
    void TearDown() override {
        for (int unit : {25, 225, 227})
            if (io::units::is_open(unit)) io::units::close(unit);
        LogCapture::TearDown();
    }
    // Nodes at these longitudes and latitudes (degrees, which the mapping
    // gets back exactly), and the ice level.
    void nodes(const std::vector<std::pair<double, double>>& at) {
        const int n = static_cast<int>(at.size());
        mesh::NP = n;
        hyloma::allocate(mesh::slam, "slam", n, 0.0);
        hyloma::allocate(mesh::sfea, "sfea", n, 0.0);
        hyloma::allocate(ice, "ice", n, -7.0);
        for (int j = 1; j <= n; ++j) {
            mesh::slam(j) = at[static_cast<std::size_t>(j - 1)].first / rad2deg;
            mesh::sfea(j) = at[static_cast<std::size_t>(j - 1)].second / rad2deg;
            ASSERT_EQ(mesh::slam(j) * rad2deg, at[static_cast<std::size_t>(j - 1)].first);
            ASSERT_EQ(mesh::sfea(j) * rad2deg, at[static_cast<std::size_t>(j - 1)].second);
        }
    }
    std::vector<double> next() {
        owi_ice::ncice1_get(ice, mesh::NP);
        return std::vector<double>(ice.begin(), ice.end());
    }
    hyloma::Array1<double> ice;
};

// The node a quarter of the way into the first cell weighs its corners
// 0.375, 0.125, 0.125 (north-east) and 0.375: the missing corner counts as
// 50, the mean of 40, 60 and 50. In the second cell the missing corner is
// the mean of 60, 10 and 20. A cell whose four corners are all missing gives
// 0; a node off the grid gets 0. A node on the eastern or northern edge lies
// on the grid: on the east edge of the second cell it is the mean of 10 and
// 20, on the north edge of the first cell the mean of 50 and the filled 50.
TEST_F(IceInput, MissingCornersTakeTheMeanOfThePresentOnes) {
    nodes({{-79.75, 25.5}, {-78.5, 25.5}, {-78.0, 25.5}, {-79.5, 26.0}, {-81.0, 25.5}});
    write_file(dir / "fort.25", "1\n0\n");
    write_file(dir / "fort.225",
               grid_file(2020010100, 2020010200, {basin(2020010100), basin(2020010106, {-1, -1, 5, -2, -3, 5})}));
    owi_ice::ncice1_init(ice, mesh::NP);
    const std::vector<double> first = next();
    EXPECT_DOUBLE_EQ(first[0], 0.375 * 40 + 0.125 * 60 + 0.125 * 50 + 0.375 * 50);
    EXPECT_DOUBLE_EQ(first[1], 0.25 * 60 + 0.25 * 10 + 0.25 * 20 + 0.25 * 30);
    EXPECT_DOUBLE_EQ(first[2], 0.5 * 10 + 0.5 * 20);
    EXPECT_DOUBLE_EQ(first[3], 0.5 * 50 + 0.5 * 50);
    EXPECT_EQ(first[4], 0.0);
    // All four corners of the first cell missing; the second cell has two.
    const std::vector<double> second = next();
    EXPECT_EQ(second[0], 0.0);
    EXPECT_DOUBLE_EQ(second[1], 5.0);
    // One mapping for the grid, which did not change.
    EXPECT_EQ(log().find("\n BASIN-SCALE ICE MAPPING UPDATED\n\n"), log().rfind("\n BASIN-SCALE ICE MAPPING UPDATED\n\n"));
    EXPECT_NE(log().find("\n BASIN-SCALE ICE MAPPING UPDATED\n\n"), std::string::npos);
}

// The region serves from its start date to its end date (a snapshot at the
// end date with minute 0 included) and takes precedence inside its grid;
// after its end date the basin alone serves.
TEST_F(IceInput, RegionServesWithinItsDates) {
    nodes({{-79.5, 25.5}, {-78.5, 25.5}});
    write_file(dir / "fort.25", "2\n0\n");
    write_file(dir / "fort.225", grid_file(2020010100, 2020010200,
                                           {basin(2020010100), basin(2020010106), basin(2020010112)}));
    write_file(dir / "fort.227", grid_file(2020010100, 2020010106, {region(2020010100), region(2020010106)}));
    owi_ice::ncice1_init(ice, mesh::NP);
    EXPECT_EQ(screen(), " date1 in basin ice file =            2020010100\n"
                        " date2 in basin ice file =            2020010200\n"
                        " date1 in region ice file =            2020010100\n"
                        " date2 in region ice file =            2020010106\n");
    const double basin_value = 0.25 * 60 + 0.25 * 10 + 0.25 * 20 + 0.25 * 30;
    for (int k = 0; k < 2; ++k) {
        const std::vector<double> v = next();
        EXPECT_DOUBLE_EQ(v[0], 90.0) << k;
        EXPECT_DOUBLE_EQ(v[1], basin_value) << k;
    }
    const std::vector<double> late = next();
    EXPECT_DOUBLE_EQ(late[0], 0.5 * 40 * 0.5 + 0.5 * 60 * 0.5 + 0.5 * 50 * 0.5 + 0.5 * 50 * 0.5);
    EXPECT_NE(log().find("\n PROCESSING BASIN&REGION-SCALE DATA  2020010100  0\n"
                         "\n PROCESSING BASIN&REGION-SCALE DATA  2020010106  0\n"
                         "\n PROCESSING BASIN-SCALE ICE DATA  2020010112  0\n"),
              std::string::npos)
        << log();
    EXPECT_NE(log().find("\n REGION-SCALE ICE MAPPING UPDATED\n\n"), std::string::npos);
}

// A region snapshot of another minute than the basin's stops the run.
TEST_F(IceInput, SnapshotsOfDifferentTimesStopTheRun) {
    nodes({{-79.5, 25.5}});
    write_file(dir / "fort.25", "2\n0\n");
    write_file(dir / "fort.225", grid_file(2020010100, 2020010200, {basin(2020010100), basin(2020010106)}));
    write_file(dir / "fort.227", grid_file(2020010100, 2020010112, {region(2020010100), region(2020010106, 30)}));
    owi_ice::ncice1_init(ice, mesh::NP);
    next();
    EXPECT_EQ(stop_status([&] { next(); }), 1);
    EXPECT_TRUE(log().ends_with(" SNAPSHOTS NOT SYNCRONIZED\n"
                                "  iCYMDHB=  2020010106  iMinB=           0\n"
                                "  iCYMDHR=  2020010106  iMinR=          30\n"
                                " EXECUTION WILL BE TERMINATED\n"))
        << log();
}

// When the basin file ends at a grid line, every later call warns and gives
// no ice; the run goes on.
TEST_F(IceInput, EndOfTheBasinFileGivesNoIceFromThenOn) {
    nodes({{-79.75, 25.5}});
    write_file(dir / "fort.25", "1\n0\n");
    write_file(dir / "fort.225", grid_file(2020010100, 2020010200, {basin(2020010100)}));
    owi_ice::ncice1_init(ice, mesh::NP);
    EXPECT_GT(next()[0], 40.0);
    const std::string warning = "\n !!! WARNING !!!\n EITHER UNIT 225 or 227 RAN OUT\n EXECUTION WILL CONTINUE\n\n";
    for (int k = 0; k < 2; ++k) {
        const std::size_t before = log().size();
        EXPECT_EQ(next()[0], 0.0);
        EXPECT_EQ(log().substr(before), warning);
    }
    EXPECT_NE(screen().find(warning + warning), std::string::npos);
}

// Blank snapshots come first and leave the file alone; skipped snapshots
// are read and dropped at start-up.
TEST_F(IceInput, BlankAndSkippedSnapshots) {
    nodes({{-79.75, 25.5}});
    write_file(dir / "fort.225", grid_file(2020010100, 2020010200,
                                           {basin(2020010100), basin(2020010106, {10, 10, 10, 10, 10, 10})}));
    write_file(dir / "fort.25", "1\n2\n");
    owi_ice::ncice1_init(ice, mesh::NP);
    EXPECT_EQ(next()[0], 0.0);
    EXPECT_EQ(next()[0], 0.0);
    EXPECT_DOUBLE_EQ(next()[0], 47.5);
    EXPECT_NE(log().find("\n INSERTING A BLANK ICE SNAP, COUNT=   1\n\n INSERTING A BLANK ICE SNAP, COUNT=   2\n"),
              std::string::npos)
        << log();

    back_to_mark();
    io::units::close(225);
    nodes({{-79.75, 25.5}});
    write_file(dir / "fort.25", "1\n-1\n");
    owi_ice::ncice1_init(ice, mesh::NP);
    EXPECT_DOUBLE_EQ(next()[0], 10.0);
}

// Faults of the input stop the run: a grid count other than 1 or 2 with its
// block (1), an unreadable grid line or value (2, naming file and line), a
// file that ends inside a value block (2).
TEST_F(IceInput, BadInputStopsTheRun) {
    struct Case {
        std::string control, basin;
        int status;
        std::string in_log, on_stderr;
    };
    const std::string good = grid_file(2020010100, 2020010200, {basin(2020010100)});
    std::string bad_line = good;
    bad_line.replace(bad_line.find("iLong="), 10, "iLong=  x3");
    std::string bad_value = good;
    bad_value.replace(bad_value.rfind("   20.0000"), 10, "     x.yz ");
    const std::vector<Case> cases = {
        {"3\n0\n", good, 1,
         "gives 3 ice grids; there must be 1 or 2.\n\n\n  NUMBER OF SETS WAS SPECIFIED\n\nINCORRECTLY IN UNIT22.\n"
         " IT MUST BE ETEHR OF 1 or 2\n EXECUTION WILL BE TERMINATED.\n\n\n",
         ""},
        {"one\n0\n", good, 2, "fort.25: cannot read 'one' as an integer", "OWI_ICE READ ERROR (1)\n"},
        {"1\n0\n", bad_line, 2, "At line 2 of file " + (dir / "fort.225").string() + ": cannot read the grid line",
         "OWI_ICE READ ERROR (2)\n"},
        {"1\n0\n", bad_value, 2, "At line 3 of file " + (dir / "fort.225").string() + ": cannot read",
         "OWI_ICE READ ERROR (2)\n"},
        {"1\n0\n", good.substr(0, good.rfind("   40.0000")), 2,
         "\n !!!!!FATAL ERROR!!!!!\n EITHER UNIT 225 or 227 COULD NOT BE READ\n EXECUTION WILL BE TERMINATED\n\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control + c.basin.substr(0, 200));
        back_to_mark();
        for (int unit : {25, 225})
            if (io::units::is_open(unit)) io::units::close(unit);
        nodes({{-79.75, 25.5}});
        write_file(dir / "fort.25", c.control);
        write_file(dir / "fort.225", c.basin);
        const std::size_t before = log().size();
        const auto [status, err] = stop_and_stderr([&] {
            owi_ice::ncice1_init(ice, mesh::NP);
            next();
        });
        EXPECT_EQ(status, c.status);
        EXPECT_NE(log().substr(before).find(c.in_log), std::string::npos) << log().substr(before);
        EXPECT_NE(err.find(c.on_stderr), std::string::npos) << err;
    }
}

}  // namespace
