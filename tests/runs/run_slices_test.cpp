// A run stepped one step at a time through the run phase (as a coupling
// program drives it) gives the same files, byte for byte, as the run that
// goes straight through: the tide on a beach with wetting and drying, its
// elevations and velocities at every node written every 60 steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"

namespace {

using namespace basin_case;

TEST(RunSlices, OneStepAtATimeWritesTheSameFilesAsOneRun) {
    const Basin bay{21, 4, 2000.0, 300.0, beach, true};
    control_case::Rows r = wetting_rows();
    r.dramp = "0.02";
    r.rnday = "0.05";
    r.tides = tide_rows(bay, 2.0 * 3.141592653589793 / 3600.0, 1.0);
    const std::string off = "0 0.0 0.0 0                     ! output off\n";
    const std::string none = "0                     ! no stations\n";
    r.outputs = off + none + off + none + "1 0.0 0.05 60          ! NOUTGE TOUTSGE TOUTFGE NSPOOLGE\n" +
                "1 0.0 0.05 60          ! NOUTGV TOUTSGV TOUTFGV NSPOOLGV\n";
    const std::string fort15 = control_case::control_file(r);

    testing_support::TempDir sliced;
    const ProbeRun probe = run_probe(sliced, bay, fort15, bay.node(10, 1));
    ASSERT_EQ(probe.status, 0) << probe.log.substr(probe.log.size() > 3000 ? probe.log.size() - 3000 : 0);

    testing_support::TempDir whole;
    testing_support::write_file(whole / "fort.14", mesh_text(bay));
    testing_support::write_file(whole / "fort.15", fort15);
    const auto straight = testing_support::run_program(whole.path(), {});
    ASSERT_EQ(straight.status, 0) << straight.err;

    for (const char* file : {"fort.63", "fort.64"}) {
        const std::string a = testing_support::read_file(sliced / file);
        const std::string b = testing_support::read_file(whole / file);
        // 864 steps: 14 data sets of 84 nodes after the two header lines.
        EXPECT_EQ(std::count(b.begin(), b.end(), '\n'), 2 + 14 * (1 + 84)) << file;
        EXPECT_TRUE(a == b) << file;
    }
    // The tide moved the water: the points of the last data set are not
    // those of the first.
    const std::string b = testing_support::read_file(whole / "fort.63");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < b.size();) {
        const std::size_t end = b.find('\n', at);
        lines.push_back(b.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 2u + 14u * 85u);
    const auto points = [&lines](int set) {
        std::string text;
        for (int k = 0; k < 84; ++k) text += lines[static_cast<std::size_t>(2 + 85 * set + 1 + k)] + "\n";
        return text;
    };
    EXPECT_NE(points(0), points(13));
}

}  // namespace
