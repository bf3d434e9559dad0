// The reader of the wave radiation stress records "fort.23" (NRS 1): data
// sets between header lines, the fixed-format fields, nodes left out or
// listed twice, and every fault with its report and exit status; the two
// levels and their times at the cold start, and the force of a step.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "global/global.hpp"
#include "runtime/stop.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "support/run.hpp"
#include "wind/radiation_stress.hpp"
#include "wind/wind.hpp"

namespace {

using testing_support::write_file;

// A data line: the node number in columns 1-8, the x and y fields in 9-21
// and 22-34 as given, right-aligned.
std::string data(int node, const std::string& x, const std::string& y = "") {
    char line[64];
    std::snprintf(line, sizeof line, "%8d%13s%13s\n", node, x.c_str(), y.c_str());
    return line;
}

class WaveRecords : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        mesh::NP = sizes::MNP = 4;
        global::NRS = 1;
        global::STATIM = 0.25;
        global::rstiminc = 1800.0;
        sizes::INPUTDIR = dir.path().string();
        global::alloc_main12();
        mark_state();
    }
    void TearDown() override {
        io::units::close(wind::waveunit);
        LogCapture::TearDown();
    }
    // What the log gained since the file was opened.
    std::string log_since_open() {
        const std::string text = log();
        const std::string opened = "was opened successfully.\n";
        const std::size_t at = text.rfind(opened);
        return at == std::string::npos ? text : text.substr(at + opened.size());
    }
    // The cold start on the given file; the exit status of a stop, or -1.
    int cold_start(const std::string& text) {
        io::units::close(wind::waveunit);
        back_to_mark();
        write_file(dir / "fort.23", text);
        try {
            wind::coldStartWaveRadiationStress();
        } catch (const hyloma::ProgramStop& stop) {
            return stop.status;
        }
        return -1;
    }
};

// Header lines (several in a row act as one), blank lines, a node left out
// (0), blank fields (0), a field without a decimal point (its last five
// digits the decimals), a node listed twice (the later line, and a
// WARNING), the columns past 34 ignored.
TEST_F(WaveRecords, DataSetsBetweenHeaderLines) {
    const std::string text = " # first record\n # at the start time\n\n"
                             "       1  1.00000E-04 -2.00000E-04  9.99999E+99\n"
                             "       2\n\n" +
                             data(4, "150000", "-3.5E-4") + "       1    2.5e-4          7.0E-5\n"
                             " # second record\n #\n" +
                             data(3, "4.00000E-04", "5.00000E-04") + " # end\n";
    ASSERT_EQ(cold_start(text), -1) << log();
    using global::rsnx1, global::rsny1, global::rsnx2, global::rsny2;
    EXPECT_EQ(rsnx1(1), 2.5e-4);
    EXPECT_EQ(rsny1(1), 7.0e-5);
    EXPECT_EQ(rsnx1(2), 0.0);
    EXPECT_EQ(rsny1(2), 0.0);
    EXPECT_EQ(rsnx1(3), 0.0);
    EXPECT_EQ(rsnx1(4), 1.5);
    EXPECT_EQ(rsny1(4), -3.5e-4);
    EXPECT_EQ(rsnx2(1), 0.0);
    EXPECT_EQ(rsnx2(3), 4.0e-4);
    EXPECT_EQ(rsny2(3), 5.0e-4);
    EXPECT_EQ(global::rstime1, 0.25 * 86400.0);
    EXPECT_EQ(global::rstime2, 0.25 * 86400.0 + 1800.0);
    EXPECT_EQ(log_since_open(), "WARNING: rsget: Node 1 is listed again on line 8 of fort.23, in the same data set 1; the "
                     "values of this line are used.\n");
}

// Faults: the message, the read-failure report with the line counted over
// all reads of the run, and the exit status (1 for the file's content, 2
// for a file that cannot be read).
TEST_F(WaveRecords, FaultsEndTheRunWithTheirMessage) {
    const std::string terminating = "ERROR: windTerminate: HYLOMA terminating.\n";
    const auto report = [&](int line, int flag) {
        return "ERROR: rsget: I/O error during file access.\nERROR: rsget: Failed to read line " +
               std::to_string(line) + ".\nERROR: rsget: Check the fort.16 file for more information.\n" +
               "ERROR: rsget: The value of the i/o error flag was " + std::to_string(flag) + ".\n" + terminating;
    };
    struct Case {
        const char* what;
        std::string text;
        int status;
        std::string log;
    };
    const Case cases[] = {
        {"one record only", " # a\n" + data(1, "1.0E-4", "1.0E-4") + " # b\n\n", 2,
         "ERROR: rsget: Unexpectedly reached end-of-file.\n" + report(5, -1)},
        {"no closing header", " # a\n" + data(1, "1.0E-4", "1.0E-4"), 2,
         "ERROR: rsget: Unexpectedly reached end-of-file.\n" + report(3, -1)},
        {"# in column 1 before the data", " # a\n# b\n" + data(1, "1.0E-4") + " # c\n", 1,
         "ERROR: rsget: Found \"#\" in column 1 of fort.23.\n" + terminating},
        {"# in column 1 in a set", " # a\n" + data(1, "1.0E-4") + "# b\n", 1,
         "ERROR: rsget: Found \"#\" in column 1 of fort.23;  this character should only appear in column 2.\n" +
             terminating},
        {"node out of range", " # a\n" + data(1, "1.0E-4") + data(5, "1.0E-4") + " # b\n", 1,
         "ERROR: rsget: The node number on line 3 of fort.23 is out of range.\nERROR: rsget: The node number read "
         "is 5; the mesh has nodes 1 to 4.\n" + terminating},
        {"node 0", " # a\n" + data(0, "1.0E-4") + " # b\n", 1,
         "ERROR: rsget: The node number on line 2 of fort.23 is out of range.\nERROR: rsget: The node number read "
         "is 0; the mesh has nodes 1 to 4.\n" + terminating},
        {"unreadable field", " # a\n" + data(2, "1.0E-4", "abc") + " # b\n", 2,
         "ERROR: rsget: Cannot read 'abc' in columns 22-34 of line 2 of fort.23.\n" + report(2, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cold_start(c.text), c.status);
        EXPECT_EQ(log_since_open(), c.log);
    }
}

// A missing "fort.23" is reported and not created.
TEST_F(WaveRecords, MissingFileIsNotCreated) {
    testing_support::TempDir empty;
    sizes::INPUTDIR = empty.path().string();
    int status = -1;
    try {
        wind::coldStartWaveRadiationStress();
    } catch (const hyloma::ProgramStop& stop) {
        status = stop.status;
    }
    EXPECT_EQ(status, 2);
    EXPECT_FALSE(std::filesystem::exists(empty / "fort.23"));
}

// The force of a step: a third of the way from record 1 to record 2,
// ramped, added to the stress already there; past the second record's
// time the third comes in.
TEST_F(WaveRecords, ForceOfAStepBetweenRecords) {
    ASSERT_EQ(cold_start(" #\n" + data(2, "3.0E-4", "6.0E-4") + " #\n" + data(2, "6.0E-4", "0.0") + " #\n" +
                         data(2, "9.0E-4") + " #\n"),
              -1);
    global::wsx2.fill(0.0);
    global::wsy2.fill(0.0);
    global::wsx2(2) = 1.0e-5;
    const double t0 = 0.25 * 86400.0;
    wind::addWaveRadiationStress(t0 + 600.0, 0.5, global::wsx2, global::wsy2);
    EXPECT_DOUBLE_EQ(global::wsx2(2), 1.0e-5 + 0.5 * 4.0e-4);
    EXPECT_DOUBLE_EQ(global::wsy2(2), 0.5 * 4.0e-4);
    EXPECT_EQ(global::wsx2(1), 0.0);
    global::wsx2(2) = 0.0;
    wind::addWaveRadiationStress(t0 + 1800.0 + 900.0, 1.0, global::wsx2, global::wsy2);
    EXPECT_DOUBLE_EQ(global::wsx2(2), 7.5e-4);
    EXPECT_EQ(global::rstime1, t0 + 1800.0);
}

}  // namespace
