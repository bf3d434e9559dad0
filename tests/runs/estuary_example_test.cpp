// The second bundled example, run as its README runs it: the estuary of
// examples/estuary, a tidal bay with a river flood at its head from the
// hydrograph "fort.20", goes through every step and ends normally, and the
// river's outflow shows at the head station as a seaward current.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/run.hpp"

using testing_support::read_file;
using testing_support::run_program;
using testing_support::TempDir;

TEST(ExampleRun, EstuaryRiverRunsToItsEndAndFlowsOutAtTheHead) {
    TempDir dir;
    const std::filesystem::path example = std::filesystem::path(HYLOMA_EXAMPLES_DIR) / "estuary";
    for (const char* name : {"fort.14", "fort.15", "fort.20"}) std::filesystem::copy_file(example / name, dir / name);

    const auto r = run_program(dir.path(), {});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    const std::string log = read_file(dir / "fort.16");
    EXPECT_NE(log.find("\n NORMAL FLOW INFORMATION READ FROM UNIT 20\n"), std::string::npos) << log;
    EXPECT_TRUE(log.ends_with("INFO: HYLOMA_Run: Begin timestepping.\n"
                              "INFO: writeOutput2D: Opening min/max file \"./maxele.63\" for writing.\n"
                              "INFO: writeOutput2D: Opening min/max file \"./maxvel.63\" for writing.\n"))
        << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);

    // The mean velocity of the head station (station 3, 500 m inside the
    // river boundary) over the recorded day: seaward (towards x = 0), of
    // the order of the river's flow over the head's depth of about 3 m.
    std::istringstream in(read_file(dir / "fort.62"));
    std::string line;
    double sum = 0.0;
    int count = 0;
    for (int k = 0; std::getline(in, line); ++k) {
        if (k < 2) continue;
        // Station lines are "station u v"; the line that opens each data
        // set holds the time and the step.
        std::istringstream fields(line);
        std::string station;
        double u = 0.0, v = 0.0;
        if ((fields >> station >> u >> v) && station == "3") {
            sum += u;
            ++count;
        }
    }
    ASSERT_GT(count, 50);
    const double mean = sum / count;
    EXPECT_LT(mean, -0.1) << mean;
    EXPECT_GT(mean, -1.0) << mean;
}
