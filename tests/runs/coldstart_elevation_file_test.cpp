// A whole run driven by the aperiodic elevation file "fort.19": the cold
// start reads its first two record sets under its heading, the time step
// goes on reading, and the channel fills to the level the file gives. A run
// without the file stops with a read error.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runs/basin_case.hpp"

namespace {

using namespace basin_case;

control_case::Rows file_driven_rows() {
    control_case::Rows r = quiet_rows();
    r.nolibf = "0";
    r.friction = "0.001";
    r.dtdp = "60.0";
    r.dramp = "0.1";
    r.rnday = "0.5";
    // No periodic constituent: the boundary values come from the file.
    r.tides = "0                     ! NTIF\n0                     ! NBFR\n110.0                     ! ANGINN\n";
    return r;
}

TEST(ColdStartElevationFile, ChannelFillsToTheLevelOfTheFile) {
    const Basin channel{11, 3, 10000.0, 1000.0, [](double, double) { return 5.0; }};
    // Record sets every hour for a day: the level 0.2 m at every boundary
    // node, which the ramp brings in over the first tenth of a day.
    std::string fort19 = "3600.0\n";
    for (int set = 0; set < 25; ++set)
        for (int k = 0; k < channel.ny; ++k) fort19 += "0.2\n";
    testing_support::TempDir dir;
    const ProbeRun run = run_probe(dir, channel, control_case::control_file(file_driven_rows()),
                                   channel.node(10, 1), {{"fort.19", fort19}});
    ASSERT_EQ(run.status, 0) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);
    EXPECT_NE(run.log.find(control_case::rule + "\n ELEVATION SPECIFIED INFORMATION READ FROM UNIT 19\n\n"),
              std::string::npos);
    ASSERT_EQ(run.steps.size(), 721u);
    // Over the last hours the closed end stands at the file's level.
    for (std::size_t k = 600; k < run.steps.size(); ++k) EXPECT_NEAR(run.steps[k].eta, 0.2, 0.01) << k;
}

TEST(ColdStartElevationFile, MissingFileStopsTheRunAtTheStart) {
    const Basin channel{11, 3, 10000.0, 1000.0, [](double, double) { return 5.0; }};
    testing_support::TempDir dir;
    const ProbeRun run = run_probe(dir, channel, control_case::control_file(file_driven_rows()), 1);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.steps.empty());
    EXPECT_TRUE(run.log.ends_with("\n ELEVATION SPECIFIED INFORMATION READ FROM UNIT 19\n\n")) << run.log;
}

}  // namespace
