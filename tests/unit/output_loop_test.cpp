// The per-step output loop, in-process: the cold start creates and heads
// the files, the set-up fills the descriptors, and the loop appends a data
// set whenever a file's spool count reaches its interval inside its window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cstart/output.hpp"
#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "write_output/write_output.hpp"

namespace {

using testing_support::read_file;

// The step numbers of the data-set lines of a text file (lines with two
// fields whose second is an integer, after the two header lines).
std::vector<int> data_set_steps(const std::string& text) {
    std::vector<int> steps;
    std::size_t at = 0;
    int line = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string l = text.substr(at, end - at);
        at = end + 1;
        if (++line <= 2) continue;
        // A data-set line holds the time in columns 3-22 and the step in
        // 28-37; a point line has its label in 3-10 and a blank at 11.
        if (l.size() == 37) steps.push_back(std::stoi(l.substr(27)));
    }
    return steps;
}

class OutputLoop : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        sizes::GLOBALDIR = sizes::LOCALDIR = dir.path().string();
        mesh::NP = 3;
        global::np_g = 3;
        hyloma::allocate(mesh::labels, "labels", 3, 0);
        for (int i = 1; i <= 3; ++i) mesh::labels(i) = i;
        hyloma::allocate(global::nodecode, "nodecode", 3, 1);
        hyloma::allocate(global::eta2, "eta2", 3, 0.25);
        hyloma::allocate(global::sponge, "sponge", 3, 0.5);
        // The highest levels, written at the last step.
        hyloma::allocate(global::etamax, "etamax", 3, 0.0);
        hyloma::allocate(global::etamax_time, "etamax_time", 3, 0.0);
        global::dtdp = 100.0;
        global::nt = 20;
    }

    // Elevation at every node in full text with the window and interval
    // given, run through steps 1 to last; the steps of its data sets.
    std::vector<int> run(int start, int end, int interval, int last) {
        global::NOUTGE = 1;
        global::ntcysge = start;
        global::ntcyfge = end;
        global::nspoolge = interval;
        global::ndsetse = interval > 0 ? (end - start) / interval : 0;
        open_cold_start_output_files();
        write_output::initOutput2D(0.0);
        for (int it = 1; it <= last; ++it) write_output::writeOutput2D(it, it * global::dtdp);
        return data_set_steps(read_file(dir / "fort.63"));
    }
};

TEST_F(OutputLoop, DataSetsFallOnTheStepsTheWindowAndIntervalGive) {
    struct Case {
        int start, end, interval, last;
        std::vector<int> steps;
    };
    for (const Case& c : std::vector<Case>{
             {0, 20, 5, 12, {5, 10}},
             {10, 20, 5, 20, {15, 20}},
             // The window ends the counting: no data set after step 12.
             {0, 12, 4, 20, {4, 8, 12}},
             // An interval of no steps is never reached.
             {0, 20, 0, 20, {}},
         }) {
        EXPECT_EQ(run(c.start, c.end, c.interval, c.last), c.steps)
            << c.start << " " << c.end << " " << c.interval;
    }
}

TEST_F(OutputLoop, DataSetHoldsTheFieldAtTheEndOfItsStep) {
    ASSERT_EQ(run(0, 20, 5, 4).size(), 0u);
    global::eta2(2) = -1.5;
    write_output::writeOutput2D(5, 500.0);
    const std::string text = read_file(dir / "fort.63");
    EXPECT_TRUE(text.ends_with("     5.0000000000E+002              5\n"
                               "         1     2.5000000000E-001\n"
                               "         2    -1.5000000000E+000\n"
                               "         3     2.5000000000E-001\n"))
        << text;
    // The counts written into the header are those of the run's window.
    EXPECT_EQ(text.substr(text.find('\n') + 1, 23), "          4          3 ");
}

TEST_F(OutputLoop, SpongeLayerFileHoldsOneDataSet) {
    global::outputsponge = true;
    run(0, 20, 5, 20);
    const std::string text = read_file(dir / "fort.92");
    EXPECT_EQ(data_set_steps(text), std::vector<int>{5}) << text;
    EXPECT_EQ(text.substr(text.find('\n') + 1, 23), "          1          3 ");
}

}  // namespace
