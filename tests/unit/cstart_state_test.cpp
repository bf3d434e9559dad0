// The cold start on hand-set states of a 3 x 3 grid: the initial surface
// from the geoid offset and the river elevations, the initially dry nodes by
// depth, by the start-dry attribute and by landlocking with the exact log
// lines, and the first two record sets of the aperiodic elevation file with
// their times, the file left open at the third.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "boundaries/boundaries.hpp"
#include "cstart/cstart.hpp"
#include "global/global.hpp"
#include "gwce/gwce.hpp"
#include "io/list_input.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "sizes/sizes.hpp"
#include "support/core_setup.hpp"
#include "support/stops.hpp"

namespace {

using testing_support::CoreState;
using testing_support::grid_elements;
using testing_support::grid_nodes;
using testing_support::stop_status;
using testing_support::write_file;

class ColdStart : public CoreState {
protected:
    void TearDown() override {
        io::units::close(19);
        CoreState::TearDown();
    }
};

const std::string source = "setColdWetDryStateAndWaterSurfaceElevation: ";

TEST_F(ColdStart, InitiallyDryNodesAndTheirReasons) {
    global::h0 = 0.5;
    build(grid_nodes(100.0, 10.0), grid_elements, 10.0);
    global::NOLIFA = 2;
    global::NABOUT = -1;
    sizes::INPUTDIR = dir.path().string();
    write_file(dir / "fort.88", "old river file\n");
    using namespace nodalattributes;
    loadgeoidoffset = loadstartdry = loadriver_et_wse = true;
    geoidoffset(7) = -1.5;
    river_et_wse(1) = 0.25;
    river_et_wse(2) = -0.3;  // not positive: ignored
    mesh::DP(7) = 2.0;       // 2.0 - 1.5 <= h0, equality included
    mesh::DP(6) = 0.3;
    StartDry(7) = 1.0;
    StartDry(8) = 1.0;
    StartDry(4) = 0.999;  // not exactly 1: stays wet
    const std::size_t before = log().size();

    setColdWetDryStateAndWaterSurfaceElevation();

    const int codes[10] = {0, 1, 1, 1, 1, 1, 0, 0, 0, 0};
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(global::nnodecode(n), codes[n]) << n;
    EXPECT_EQ(global::eta2(1), 0.25);
    EXPECT_EQ(global::eta2(2), 0.0);
    EXPECT_EQ(global::eta2(7), -1.5);
    EXPECT_EQ(global::eta2(8), -9.5);  // h0 - DP at every dry node
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(global::eta1(n), global::eta2(n));
    EXPECT_FALSE(river_et_wse.allocated());
    EXPECT_EQ(log().substr(before),
              "INFO: " + source + "Initial river elevations were specified as a nodal attribute and will be used.\n"
              "WARNING: " + source + "A fort.88 file was found but is no longer supported. Initial river "
              "elevations must be set as a nodal attribute.\n"
              "INFO: " + source + "Node 9 dried (landlocking).\n"
              "DEBUG: " + source + "Nodes were set to an initially dry state for the following reasons:\n"
              "DEBUG: " + source + "node=6 dp+eta2<=h0:      0.300 +      0.000 <=  0.500\n"
              "DEBUG: " + source + "node=7 dp+eta2<=h0:      2.000 +     -1.500 <=  0.500,startDry=1\n"
              "DEBUG: " + source + "node=8startDry=1\n"
              "DEBUG: " + source + "node=9 landlocked\n");
}

TEST_F(ColdStart, WithoutWettingAndDryingEveryNodeStartsWet) {
    global::h0 = 0.5;
    build(grid_nodes(100.0, 10.0), grid_elements, 10.0);
    global::NOLIFA = 1;
    mesh::DP(3) = 0.1;
    setColdWetDryStateAndWaterSurfaceElevation();
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(global::nnodecode(n), 1);
    EXPECT_EQ(global::eta2(3), 0.0);
}

TEST_F(ColdStart, FirstTwoElevationRecordsAndTheirTimes) {
    build(grid_nodes(100.0, 10.0), grid_elements, 10.0);
    sizes::MNETA = 2;
    global::alloc_main2();
    boundaries::nope = 1;
    boundaries::neta = 2;
    global::STATIM = 1.5;
    sizes::INPUTDIR = dir.path().string();
    write_file(dir / "fort.19", "3600.0  interval\n0.1\n0.2 first set\n0.3\n0.4\n0.5\n");
    const std::size_t before = log().size();

    coldstart();

    EXPECT_EQ(gwce::etiminc, 3600.0);
    EXPECT_EQ(global::esbin1(1), 0.1);
    EXPECT_EQ(global::esbin1(2), 0.2);
    EXPECT_EQ(global::esbin2(1), 0.3);
    EXPECT_EQ(global::esbin2(2), 0.4);
    EXPECT_EQ(gwce::etime1, 129600.0);
    EXPECT_EQ(gwce::etime2, 133200.0);
    const std::string heading = "\n " + std::string(79, '_') +
                                "\n\n ELEVATION SPECIFIED INFORMATION READ FROM UNIT 19\n\n";
    EXPECT_EQ(log().substr(before), heading);
    EXPECT_EQ(screen().substr(screen().size() - heading.size()), heading);
    // The file stays open at the third record set for the time step.
    double next = 0.0;
    io::read_values(io::units::reader(19), next);
    EXPECT_EQ(next, 0.5);
    // Every node wet and at rest.
    for (int n = 1; n <= 9; ++n) {
        EXPECT_EQ(global::nnodecode(n), 1);
        EXPECT_EQ(global::uu2(n), 0.0);
        EXPECT_EQ(global::eta2(n), 0.0);
    }
}

TEST_F(ColdStart, MissingElevationFileStopsTheRun) {
    build(grid_nodes(100.0, 10.0), grid_elements, 10.0);
    sizes::MNETA = 1;
    global::alloc_main2();
    boundaries::nope = 1;
    boundaries::neta = 1;
    sizes::INPUTDIR = dir.path().string();
    const auto [status, err] = testing_support::stop_and_stderr([] { coldstart(); });
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("fort.19"), std::string::npos) << err;
}

TEST_F(ColdStart, ElevationFileWhoseRecordsDoNotMoveForwardStopsTheRun) {
    // A zero or negative interval would have the time step read the whole
    // file at once and stop at its end with a misleading message.
    const std::pair<std::string, std::string> cases[] = {{"0.0", "0.0000000000000000"},
                                                         {"-3600.0", "-3600.0000000000000"}};
    for (const auto& [interval, shown] : cases) {
        build(grid_nodes(100.0, 10.0), grid_elements, 10.0);
        sizes::MNETA = 1;
        global::alloc_main2();
        boundaries::nope = 1;
        boundaries::neta = 1;
        sizes::INPUTDIR = dir.path().string();
        write_file(dir / "fort.19", interval + "\n0.1\n0.2\n0.3\n");
        const auto [status, err] = testing_support::stop_and_stderr([] { coldstart(); });
        EXPECT_EQ(status, 2) << interval;
        EXPECT_EQ(err, "The record interval on line 1 of the elevation boundary file '" +
                           (dir / "fort.19").string() + "': it must be a positive number of seconds, not " + shown + "\n")
            << interval;
        TearDown();
        SetUp();
    }
}

}  // namespace
