// The bundled example, run as the README's first command runs it: the tidal
// bay of examples/bay goes through its whole start-up and every time step
// and ends normally, with the tide of its mouth in the bay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>

#include "support/run.hpp"

using testing_support::read_file;
using testing_support::run_program;
using testing_support::TempDir;

TEST(ExampleRun, TidalBayRunsToItsEnd) {
    TempDir dir;
    const std::filesystem::path example = std::filesystem::path(HYLOMA_EXAMPLES_DIR) / "bay";
    for (const char* name : {"fort.14", "fort.15"}) std::filesystem::copy_file(example / name, dir / name);

    const auto r = run_program(dir.path(), {});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    const std::string log = read_file(dir / "fort.16");
    EXPECT_TRUE(log.ends_with("\n\n LIMITED RUNTIME INFORMATION SECTION \n\n\n"
                              "INFO: HYLOMA_Run: Begin timestepping.\n"
                              "INFO: writeOutput2D: Opening min/max file \"./maxele.63\" for writing.\n"
                              "INFO: writeOutput2D: Opening min/max file \"./maxvel.63\" for writing.\n"))
        << log;
    // The parameter summary shows the bay's mesh and its open and land
    // boundaries.
    EXPECT_NE(log.find(" *       MNE =      576      MNP  =      325         *\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" *       MNOPE =      1      MNETA =     13          *\n"), std::string::npos) << log;

    // On the second day, with the ramp over, the largest elevation of the
    // step reports reaches the 0.5 m of the M2 tide at the mouth, and the
    // water moves.
    const std::regex report(R"(TIME = +(\S+)\n +ELMAX = +(\S+) AT NODE +\d+ +SPEEDMAX = +(\S+) AT NODE)");
    double elmax = 0.0, speedmax = 0.0;
    for (auto m = std::sregex_iterator(r.out.begin(), r.out.end(), report); m != std::sregex_iterator(); ++m) {
        if (std::stod((*m)[1]) <= 86400.0) continue;
        elmax = std::max(elmax, std::fabs(std::stod((*m)[2])));
        speedmax = std::max(speedmax, std::stod((*m)[3]));
    }
    EXPECT_GT(elmax, 0.45);
    EXPECT_LT(elmax, 0.6);
    EXPECT_GT(speedmax, 0.02);
    EXPECT_LT(speedmax, 0.5);
}
