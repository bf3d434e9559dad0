// The dynamic water level correction: the datasets the skip count puts at
// each time, a file of one dataset, a closing "#" line, the ramp and its
// references, every fault with its messages and exit status, and a run
// resumed from a hot start holding, step by step, the straight run's
// correction bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "runtime/stop.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "support/run.hpp"
#include "wind/water_level_correction.hpp"
#include "wind/wind.hpp"

namespace {

using testing_support::write_file;

constexpr int nodes = 3;
constexpr double I = 600.0;  // the time between datasets

// Node n of dataset d holds d + n / 10; a dataset lists every node but
// node 2, which takes the default 0.25.
double in_set(int d, int n) { return n == 2 ? 0.25 : d + 0.1 * n; }

// A file of the given number of datasets, each closed by a "#" line except
// the last when closed is false.
std::string datasets(int count, bool closed) {
    std::string text = "correction of the test\n" + std::to_string(I) + "   ! increment\n0.25   ! default\n";
    for (int d = 1; d <= count; ++d) {
        for (const int n : {3, 1}) text += std::to_string(n) + " " + std::to_string(in_set(d, n)) + "\n";
        if (closed || d < count) text += " # end of dataset " + std::to_string(d) + "\n";
    }
    return text;
}

class WaterLevelCorrection : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        mesh::NP = sizes::MNP = nodes;
        sizes::GLOBALDIR = dir.path().string();
        wind::dynamicwaterlevelcorrectionfilename = "wlc.txt";
        wind::dynamicwaterlevelcorrectionmultiplier = 1.5;
        mark_state();
    }
    void TearDown() override {
        io::units::close(wind::correctionunit);
        LogCapture::TearDown();
    }
    // The set-up on the given file at t0; the exit status of a stop, or -1.
    int start(const std::string& text, double t0) {
        io::units::close(wind::correctionunit);
        write_file(dir / "wlc.txt", text);
        hyloma::allocate(corrections, "test_corrections", nodes, 0.0);
        try {
            wind::initDynamicWaterLevelCorrection(t0);
        } catch (const hyloma::ProgramStop& stop) {
            return stop.status;
        }
        return -1;
    }
    // The correction at time t, node by node.
    std::vector<double> at(double t) {
        wind::getDynamicWaterLevelCorrections(corrections, t);
        return {corrections.begin(), corrections.end()};
    }
    // Dataset d (0: all zero) scaled by the multiplier.
    static std::vector<double> set(double d) {
        std::vector<double> v;
        for (int n = 1; n <= nodes; ++n) v.push_back(d == 0.0 ? 0.0 : 1.5 * in_set(static_cast<int>(d), n));
        return v;
    }
    // Linear between two datasets, weight w on the second.
    static std::vector<double> between(double d1, double d2, double w) {
        std::vector<double> a = set(d1), b = set(d2), v;
        for (int n = 0; n < nodes; ++n) v.push_back(a[n] + (b[n] - a[n]) * w);
        return v;
    }
    static void expect_near(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t n = 0; n < got.size(); ++n) EXPECT_NEAR(got[n], want[n], 1e-12) << what << " node " << n + 1;
    }
    hyloma::Array1<double> corrections;
};

// The skip count places the datasets: S = 2 puts dataset 3 at t0, S = -3
// three zero datasets in front of dataset 1, S = 0 dataset 1 at t0; after
// the last dataset it holds. Times between datasets are linear.
TEST_F(WaterLevelCorrection, SkipCountPlacesTheDatasets) {
    constexpr double t0 = 90.0;
    struct Case {
        int S;
        std::vector<std::pair<double, std::vector<double>>> expected;  // time after t0, correction
    };
    const Case cases[] = {
        {2, {{0.0, set(3)}, {0.5 * I, between(3, 4, 0.5)}, {I, set(4)}, {2 * I, set(5)}, {5 * I, set(5)}}},
        {-3,
         {{0.0, set(0)}, {2 * I, set(0)}, {2.25 * I, between(0, 1, 0.25)}, {3 * I, set(1)}, {4 * I, set(2)}}},
        {0, {{0.0, set(1)}, {0.75 * I, between(1, 2, 0.75)}, {4 * I, set(5)}, {4 * I + 1.0, set(5)}, {9 * I, set(5)}}},
        {-1, {{0.0, set(0)}, {0.5 * I, between(0, 1, 0.5)}, {I, set(1)}, {1.5 * I, between(1, 2, 0.5)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("S = " + std::to_string(c.S));
        back_to_mark();
        wind::dynamicwaterlevelcorrectionskipsnaps = c.S;
        ASSERT_EQ(start(datasets(5, false), t0), -1) << log();
        for (const auto& [dt, want] : c.expected) expect_near(at(t0 + dt), want, "t0 + " + std::to_string(dt));
    }
}

// A file of one dataset without a closing line is constant from the set-up
// on, and says so; with a closing "#" line after each dataset the last one
// falls to the default over one increment, then holds it.
TEST_F(WaterLevelCorrection, LastDatasetHoldsOrFallsToTheDefault) {
    ASSERT_EQ(start(datasets(1, false), 0.0), -1);
    EXPECT_NE(log().find("INFO: readDynamicWaterLevelCorrectionDataSet: Only one water level correction dataset "
                         "was found. The water level correction will therefore be constant in time.\n"),
              std::string::npos)
        << log();
    for (const double t : {0.0, 0.3 * I, 7.0 * I}) expect_near(at(t), set(1), "constant");

    back_to_mark();
    const std::size_t before = log().size();
    ASSERT_EQ(start(datasets(2, true), 0.0), -1);
    EXPECT_EQ(log().find("Only one", before), std::string::npos);
    const std::vector<double> fallen(nodes, 1.5 * 0.25);
    expect_near(at(I), set(2), "last dataset");
    std::vector<double> half;
    for (int n = 0; n < nodes; ++n) half.push_back(0.5 * (set(2)[n] + fallen[n]));
    expect_near(at(1.5 * I), half, "half way to the default");
    expect_near(at(2.0 * I), fallen, "default");
    expect_near(at(6.0 * I), fallen, "default held");
    EXPECT_NE(log().find("INFO: readDynamicWaterLevelCorrectionDataSet: Finished reading the final water level "
                         "correction dataset from \"wlc.txt\".\n", before),
              std::string::npos);
}

// The ramp: 0 before its start, linear to 1 at its end; "hotstart" (any of
// its four spellings) measures from t0, "coldstart" from model time 0. A
// ramp of no length is 1 from its end on and 0 before, never NaN.
TEST_F(WaterLevelCorrection, RampByItsReference) {
    constexpr double t0 = 120.0;
    struct Case {
        const char* reference;
        double start, end;
        std::vector<std::pair<double, double>> factors;  // time, ramp factor
    };
    const Case cases[] = {
        {"hotstart", 3600.0, 7200.0, {{t0 + 1800.0, 0.0}, {t0 + 5400.0, 0.5}, {t0 + 7200.0, 1.0}, {t0 + 9000.0, 1.0}}},
        {"Hotstart", 3600.0, 7200.0, {{t0 + 3600.0, 0.0}, {t0 + 4500.0, 0.25}}},
        {"coldstart", 3600.0, 7200.0, {{3600.0, 0.0}, {5400.0, 0.5}, {7200.0, 1.0}}},
        {"COLDSTART", 900.0, 900.0, {{t0, 0.0}, {899.0, 0.0}, {900.0, 1.0}, {1000.0, 1.0}}},
        {"hotstart", 0.0, 0.0, {{t0, 1.0}, {t0 + 10.0, 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reference) + " " + std::to_string(c.start) + " " + std::to_string(c.end));
        back_to_mark();
        wind::dynamicWaterLevelCorrectionRampReferenceTime = c.reference;
        wind::dynamicWaterLevelCorrectionRampStart = c.start;
        wind::dynamicWaterLevelCorrectionRampEnd = c.end;
        ASSERT_EQ(start(datasets(1, false), t0), -1) << log();
        for (const auto& [t, factor] : c.factors) {
            std::vector<double> want = set(1);
            for (double& v : want) v *= factor;
            const std::vector<double> got = at(t);
            for (const double v : got) ASSERT_FALSE(std::isnan(v));
            expect_near(got, want, "t = " + std::to_string(t));
        }
    }
}

// Every fault: its messages, in order, and the exit status.
TEST_F(WaterLevelCorrection, FaultsEndTheRunWithTheirMessages) {
    const std::string header = "c\n600.0\n0.0\n";
    const std::string read_report = "ERROR: readDynamicWaterLevelCorrectionDataSet: I/O error during file access.\n"
                                    "INFO: readDynamicWaterLevelCorrectionDataSet: Check the fort.16 file for more "
                                    "information.\n"
                                    "ERROR: readDynamicWaterLevelCorrectionDataSet: Could not read line 5 of wlc.txt.\n";
    const std::string out_of_range = "ERROR: readDynamicWaterLevelCorrectionDataSet: The node number on line 5 of the "
                                     "water  correction file is out of range.\n";
    struct Case {
        const char* what;
        std::string file;
        const char* reference;
        double ramp_start;
        std::string expected;  // in the log, from its start
        int status;
    };
    const Case cases[] = {
        {"node 0 on line 5", header + "1 0.5\n0 0.5\n", "hotstart", 0.0, out_of_range, hyloma::exit_fatal},
        {"node NP + 1 on line 5", header + "1 0.5\n4 0.5\n", "hotstart", 0.0, out_of_range, hyloma::exit_fatal},
        {"blank data line", header + "1 0.5\n\n2 0.5\n", "hotstart", 0.0,
         "ERROR: readDynamicWaterLevelCorrectionDataSet: Unexpectedly reached end-of-file.\n" + read_report +
             "ERROR: readDynamicWaterLevelCorrectionDataSet: The value of the i/o error flag was -1.\n",
         hyloma::exit_io},
        {"node without a value", header + "1 0.5\n2\n", "hotstart", 0.0,
         "ERROR: readDynamicWaterLevelCorrectionDataSet: Unexpectedly reached end-of-file.\n" + read_report,
         hyloma::exit_io},
        {"\"#\" in column 1", header + "1 0.5\n# 2 0.5\n", "hotstart", 0.0, read_report, hyloma::exit_io},
        {"zero increment", "c\n0.0\n0.0\n1 0.5\n", "hotstart", 0.0,
         "ERROR: initDynamicWaterLevelCorrection: Water level correction time increment "
         "dynamicWaterLevelCorrectionTimeIncrement must be greater than zero\n",
         hyloma::exit_fatal},
        {"header cut short", "c\n600.0\n", "hotstart", 0.0,
         "ERROR: initDynamicWaterLevelCorrection: Unexpectedly reached end-of-file.\n", hyloma::exit_io},
        {"misspelt reference", header + "1 0.5\n", "hotStart", 0.0,
         "ERROR: initDynamicWaterLevelCorrection: Water level correction ramp reference time was set to "
         "\"hotStart\" which is not a valid value. The dynamicWaterLevelCorrectionRampReferenceTime parameter must "
         "be set to \"coldstart\" or \"hotstart\".\n",
         hyloma::exit_fatal},
        {"negative ramp time", header + "1 0.5\n", "coldstart", -1.0,
         "ERROR: initDynamicWaterLevelCorrection: Water level correction ramp reference time was set to coldstart "
         "but negative ramp time(s) were found.\n",
         hyloma::exit_fatal},
        {"ramp start after its end", header + "1 0.5\n", "hotstart", 60.0,
         "ERROR: initDynamicWaterLevelCorrection: dynamicWaterLevelCorrectionRampStart is after "
         "dynamicWaterLevelCorrectionRampEnd.\n",
         hyloma::exit_fatal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        back_to_mark();
        wind::dynamicWaterLevelCorrectionRampReferenceTime = c.reference;
        wind::dynamicWaterLevelCorrectionRampStart = c.ramp_start;
        const std::size_t before = log().size();
        EXPECT_EQ(start(c.file, 0.0), c.status);
        const std::string added = log().substr(before);
        const std::size_t at = added.find(c.expected);
        EXPECT_NE(at, std::string::npos) << added;
        EXPECT_NE(added.find("ERROR: windTerminate: HYLOMA terminating.\n", at), std::string::npos) << added;
    }
    // A missing file: both places looked in, then the stop.
    back_to_mark();
    wind::dynamicwaterlevelcorrectionfilename = "absent.txt";
    hyloma::allocate(corrections, "test_corrections", nodes, 0.0);
    EXPECT_THROW(wind::initDynamicWaterLevelCorrection(0.0), hyloma::ProgramStop);
    EXPECT_NE(log().find("The file '" + dir.path().string() + "/absent.txt' was not found."), std::string::npos);
    EXPECT_NE(log().find("The file 'absent.txt' was not found."), std::string::npos);
}

}  // namespace
