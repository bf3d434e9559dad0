// The window of a time-series file when its start and stop times fall
// between two time steps: each is rounded to the nearest step, and the data
// sets follow the steps after the start up to the stop. Whole runs of
// twelve 30 s steps on the 3 x 3 node square, writing the elevation
// stations and the elevation at every node after every step.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runs/control_case.hpp"

using namespace control_case;

namespace {

// The days of a number of 30 s steps.
std::string days_of(double steps) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", steps * 30.0 / 86400.0);
    return text;
}

// The step numbers of the data sets of a text file: the second number of
// every data-set line (a time and a step) after the two header lines.
std::vector<int> data_set_steps(const std::string& text) {
    std::vector<int> steps;
    std::size_t at = 0;
    for (int line = 0; at < text.size(); ++line) {
        const std::size_t end = text.find('\n', at);
        const std::string l = text.substr(at, end - at);
        at = end + 1;
        double time = 0.0;
        int step = 0;
        char rest = 0;
        if (line >= 2 && l.find('E') < 20 && std::sscanf(l.c_str(), "%lf %d %c", &time, &step, &rest) == 2)
            steps.push_back(step);
    }
    return steps;
}

std::vector<int> range(int first, int last) {
    std::vector<int> v;
    for (int s = first; s <= last; ++s) v.push_back(s);
    return v;
}

TEST(OutputWindow, StartAndStopBetweenStepsAreRoundedToTheNearestStep) {
    struct Case {
        double start, stop;  // in steps
        int first, last;     // the steps of the first and last data set
    };
    for (const Case c : {Case{2.6, 8.4, 4, 8}, Case{2.4, 8.6, 3, 9}}) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", stop " << c.stop);
        Rows rows;
        rows.rnday = days_of(12.0);
        const std::string window = days_of(c.start) + " " + days_of(c.stop) + " 1";
        rows.outputs = "1 " + window + "          ! NOUTE TOUTSE TOUTFE NSPOOLE\n"
                       "-5                    ! NSTAE: elev_stat.151\n"
                       "0 0.0 0.0 0           ! NOUTV\n0                     ! NSTAV\n"
                       "1 " + window + "          ! NOUTGE TOUTSGE TOUTFGE NSPOOLGE\n"
                       "0 0.0 0.0 0           ! NOUTGV\n";
        TempDir dir;
        copy_case("control_output_stations", dir.path());
        write_file(dir / "fort.15", control_file(rows));
        const auto r = run_program(dir.path(), {});
        ASSERT_EQ(r.status, 0) << read_file(dir / "fort.16") << r.err;
        EXPECT_EQ(data_set_steps(read_file(dir / "fort.61")), range(c.first, c.last));
        EXPECT_EQ(data_set_steps(read_file(dir / "fort.63")), range(c.first, c.last));
    }
}

}  // namespace
