// The node-list meteorological files "fort.22": listed-node datasets in
// knots and millibar with their header lines, nodal sets read in one read
// or node by node, and the faults of both.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>

#include "global/global.hpp"
#include "runtime/arrays.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "support/stops.hpp"
#include "wind/wind.hpp"

namespace {

using testing_support::stop_and_stderr;
using testing_support::stop_status;
using testing_support::write_file;

class NodeListFiles : public testing_support::LogCapture {
protected:
    static constexpr double g = 9.81;

    void SetUp() override {
        LogCapture::SetUp();
        global::g = g;
        mesh::NP = 4;
        sizes::INPUTDIR = dir.path().string();
        wind::initWindModule();
        mark_state();
    }
    void TearDown() override {
        io::units::close(wind::metunit);
        LogCapture::TearDown();
    }

    // Writes fort.22 and opens it as a set-up driver does.
    void open(const std::string& text) {
        io::units::close(wind::metunit);
        write_file(dir / "fort.22", text);
        ASSERT_EQ(stop_status([] { wind::open_node_list_file(); }), -1) << log();
    }

    static double millibar(double p) { return p * 100.0 / (1000.0 * g); }
    static double background() { return 101300.0 / (1000.0 * g); }

    // Level 2 at node n: x and y wind (m/s) and pressure (m of water).
    static void expect_level2(int n, double x, double y, double p) {
        EXPECT_NEAR(wind::wvnx2(n), x, 1e-12) << "node " << n;
        EXPECT_NEAR(wind::wvny2(n), y, 1e-12) << "node " << n;
        EXPECT_NEAR(wind::prn2(n), p, 1e-12) << "node " << n;
    }
};

// A node line of a listed-node dataset: I8 then E13.5 fields.
std::string node_line(const char* n, const char* x, const char* y, const char* p) {
    char line[96];
    std::snprintf(line, sizeof line, "%8s%13s%13s%13s", n, x, y, p);
    return std::string(line) + "\n";
}

TEST_F(NodeListFiles, ListedNodeDatasetsInKnotsAndMillibar) {
    open(" # first dataset\n"
         " # a second header line of it\n" +
         node_line("3", "20.0", "-10.0", "1000.0") +  //
         node_line("1", "0.10000E+02", "2000000", "  996.5") +
         node_line("4", "1.0", "2.0", "") +  // no pressure: the background
         "\n" +                             // an empty line is passed over
         " # second dataset\n"
         " # more header\n"
         " #\n" +
         node_line("2", "-5", "5", "1013.25") + " # end\n");

    wind::nws4get();
    expect_level2(3, 20.0 * 0.5144, -10.0 * 0.5144, millibar(1000.0));
    EXPECT_NEAR(wind::wvnx2(3), 10.288, 1e-12);
    EXPECT_NEAR(wind::prn2(3), 100000.0 / (1000.0 * g), 1e-12);
    // Digits without a point have five decimals.
    expect_level2(1, 10.0 * 0.5144, 20.0 * 0.5144, millibar(996.5));
    expect_level2(4, 0.5144, 2.0 * 0.5144, background());
    expect_level2(2, 0.0, 0.0, background());

    // The next call starts from nothing: node 2 alone.
    wind::nws4get();
    expect_level2(2, -0.00005 * 0.5144, 0.00005 * 0.5144, millibar(1013.25));
    for (int n : {1, 3, 4}) expect_level2(n, 0.0, 0.0, background());
    EXPECT_EQ(log().find("WARNING"), std::string::npos) << log();
    EXPECT_EQ(log().find("ERROR"), std::string::npos) << log();
}

// A node number outside the mesh ends the run naming the line; a line
// that cannot be read, and a last dataset without a header line after it,
// end it as read errors.
TEST_F(NodeListFiles, ListedNodeFaultsEndTheRun) {
    open(" #\n" + node_line("1", "1.0", "1.0", "1000.0") + node_line("0", "1.0", "1.0", "1000.0") + " #\n");
    EXPECT_EQ(stop_status([] { wind::nws4get(); }), 1);
    EXPECT_NE(log().find("ERROR: nws4get: The node number on line 3 of fort.22 is out of range.\n"
                         "ERROR: nws4get: The node number read is 0; the mesh has nodes 1 to 4.\n"
                         "ERROR: windTerminate: HYLOMA terminating.\n"),
              std::string::npos)
        << log();

    back_to_mark();
    open(" #\n #\n" + node_line("5", "1.0", "1.0", "1000.0") + " #\n");
    EXPECT_EQ(stop_status([] { wind::nws4get(); }), 1);
    EXPECT_NE(log().find("ERROR: nws4get: The node number on line 3 of fort.22 is out of range.\n"
                         "ERROR: nws4get: The node number read is 5; the mesh has nodes 1 to 4.\n"),
              std::string::npos)
        << log();

    // Only column 2 marks a header: "#" in column 1 is a node line.
    back_to_mark();
    open(" #\n" + node_line("1", "1.0", "1.0", "1000.0") + "# not a header\n #\n");
    auto [status, err] = stop_and_stderr([] { wind::nws4get(); });
    EXPECT_EQ(status, 2);
    const std::string file = (dir / "fort.22").string();
    EXPECT_NE(err.find("At line 3 of file " + file + ": cannot read '# not a ' in columns 1-8 as an integer"),
              std::string::npos)
        << err;

    back_to_mark();
    open(" #\n" + node_line("1", "1.0", "abc", "1000.0"));
    std::tie(status, err) = stop_and_stderr([] { wind::nws4get(); });
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("At line 2 of file " + file + ": cannot read '          abc' in columns 22-34 as a real number"),
              std::string::npos)
        << err;

    back_to_mark();
    open(" #\n" + node_line("1", "1.0", "1.0", "1000.0"));
    std::tie(status, err) = stop_and_stderr([] { wind::nws4get(); });
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("end of file"), std::string::npos) << err;
}

// A value that is not a number, or that no atmosphere gives, ends the run
// where it is read, with the file, the line (or the record of a set that
// does not hold one record per line) and the value. The same values within
// their bounds read as usual.
TEST_F(NodeListFiles, AbsurdValuesEndTheRunNamingLineAndValue) {
    struct Case {
        int nws;
        wind::NodalSetRead mode;  // of a nodal set; unused for NWS 4
        std::string file;
        std::string error;
    };
    const std::string good = "1 0.1 0.2 10.1\n2 0.3 0.4 10.2\n";
    using M = wind::NodalSetRead;
    const Case cases[] = {
        {4, M::per_node, " #\n" + node_line("1", "10.0", "nan", "1000.0") + " #\n",
         "The y component of the wind velocity on line 2 of fort.22 is not a finite number.\n"
         "ERROR: nws4get: The value read is nan."},
        {4, M::per_node, " #\n" + node_line("2", "10.0", "1.0", "1000.0") + node_line("3", "500.0", "1.0", "1000.0") + " #\n",
         "The x component of the wind velocity on line 3 of fort.22 lies outside -400 to 400 knots.\n"
         "ERROR: nws4get: The value read is 500."},
        {4, M::per_node, " #\n" + node_line("1", "1.0", "1.0", "-990.0") + " #\n",
         "The pressure on line 2 of fort.22 lies outside 0 to 5000 millibar.\nERROR: nws4get: The value read is -990."},
        {2, M::per_node, good + "3 0.5 inf 10.3\n4 0.7 0.8 10.4\n",
         "The y component of the surface stress on line 3 of fort.22 is not a finite number."},
        {5, M::per_node, good + "3 0.5 0.6 10.3\n4 -250 0.8 10.4\n",
         "The x component of the wind velocity on line 4 of fort.22 lies outside -200 to 200 m/s.\n"
         "ERROR: caller: The value read is -250."},
        {2, M::whole_set, good + "3 0.5 0.6 101300\n4 0.7 0.8 10.4\n",
         "The pressure on line 3 of fort.22 lies outside 0 to 50 m of water.\nERROR: caller: The value read is 101300."},
        {1, M::whole_set, "1 0.1 0.2 10.1 2 0.3 0.4 10.2\n3 0.5 0.6 10.3 4 11 0.8 10.4\n",
         "The x component of the surface stress in record 4 of node set 1 of fort.22 lies outside -10 to 10 m2/s2."},
    };
    for (const Case& c : cases) {
        back_to_mark();
        global::setmessagesource("caller");
        global::NWS = c.nws;
        open(c.file);
        const int status = stop_status([&c] {
            if (c.nws == 4) wind::nws4get();
            else wind::read_nodal_set(c.mode, wind::wvnx2, wind::wvny2, wind::prn2);
        });
        EXPECT_EQ(status, 1) << c.file;
        EXPECT_NE(log().find("ERROR: " + std::string(c.nws == 4 ? "nws4get" : "caller") + ": " + c.error),
                  std::string::npos)
            << log();
    }
    // The same sets with their values within the bounds.
    back_to_mark();
    global::NWS = 5;
    open(good + "3 0.5 0.6 10.3\n4 -199 0.8 0\n");
    EXPECT_EQ(stop_status([] { wind::read_nodal_set(M::per_node, wind::wvnx2, wind::wvny2, wind::prn2); }), -1);
    EXPECT_EQ(wind::wvnx2(4), -199.0);
    global::NWS = 0;
}

// One node per line with four values: both read modes give the same set.
// Sets spread over the lines in another way read right only in one read.
TEST_F(NodeListFiles, NodalSetsInBothReadModes) {
    const std::string set = "1 0.1 0.2 10.1\n2 -0.3 0.4 10.2\n3 0.5 0.6 10.3\n4 0.7 -0.8 10.4\n";
    open(set + set);
    wind::read_nodal_set(wind::NodalSetRead::whole_set, wind::wvnx1, wind::wvny1, wind::prn1);
    wind::read_nodal_set(wind::NodalSetRead::per_node, wind::wvnx2, wind::wvny2, wind::prn2);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(wind::wvnx1(n), wind::wvnx2(n));
        EXPECT_EQ(wind::wvny1(n), wind::wvny2(n));
        EXPECT_EQ(wind::prn1(n), wind::prn2(n));
    }
    EXPECT_EQ(wind::wvnx2(2), -0.3);
    EXPECT_EQ(wind::wvny2(4), -0.8);
    EXPECT_EQ(wind::prn2(3), 10.3);

    // Two nodes per line: one read takes all eight values of a line pair;
    // node by node, the second node of each line is passed over.
    back_to_mark();
    const std::string paired = "1 0.1 0.2 10.1 2 0.3 0.4 10.2\n3 0.5 0.6 10.3 4 0.7 0.8 10.4\n";
    open(paired + paired + paired);
    wind::read_nodal_set(wind::NodalSetRead::whole_set, wind::wvnx1, wind::wvny1, wind::prn1);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(wind::prn1(n), 10.0 + 0.1 * n);
    wind::read_nodal_set(wind::NodalSetRead::whole_set, wind::wvnx1, wind::wvny1, wind::prn1);
    EXPECT_EQ(wind::prn1(4), 10.4);
    auto [status, err] = stop_and_stderr(
        [] { wind::read_nodal_set(wind::NodalSetRead::per_node, wind::wvnx2, wind::wvny2, wind::prn2); });
    EXPECT_EQ(wind::prn2(1), 10.1);
    EXPECT_EQ(wind::prn2(2), 10.3);
    EXPECT_EQ(status, 2);  // four lines needed, two left
    EXPECT_NE(err.find("At line 6 of file "), std::string::npos) << err;
}

// Values follow the record order whatever node number a record gives; the
// first mismatch is reported once.
TEST_F(NodeListFiles, NodeNumberMismatchIsReportedOnce) {
    open("1 1 1 11\n2 2 2 12\n3 3 3 13\n4 4 4 14\n"
         "1 1 1 21\n3 2 2 22\n2 3 3 23\n0 4 4 24\n"
         "9 1 1 31\n2 2 2 32\n3 3 3 33\n4 4 4 34\n");
    wind::read_nodal_set(wind::NodalSetRead::whole_set, wind::wvnx1, wind::wvny1, wind::prn1);
    EXPECT_EQ(log().find("WARNING"), std::string::npos);
    wind::read_nodal_set(wind::NodalSetRead::per_node, wind::wvnx2, wind::wvny2, wind::prn2);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(wind::prn2(n), 20.0 + n);
    wind::read_nodal_set(wind::NodalSetRead::per_node, wind::wvnx2, wind::wvny2, wind::prn2);
    EXPECT_EQ(wind::prn2(1), 31.0);
    const std::string warning = "WARNING: caller: The node number 3 in record 2 of node set 2 of fort.22 does not "
                                "match the record; its values are used for node 2.\n";
    EXPECT_EQ(log().substr(log().find("WARNING")), warning);
    EXPECT_NE(screen().find(warning), std::string::npos);

    // In one read over the whole set too.
    back_to_mark();
    open("1 1 1 11 2 2 2 12 4 3 3 13 4 4 4 14\n");
    wind::read_nodal_set(wind::NodalSetRead::whole_set, wind::wvnx1, wind::wvny1, wind::prn1);
    EXPECT_EQ(wind::prn1(3), 13.0);
    EXPECT_NE(log().find("WARNING: caller: The node number 4 in record 3 of node set 1 of fort.22 does not match"),
              std::string::npos)
        << log();
}

// A missing file is reported and ends the run; nothing is created.
TEST_F(NodeListFiles, MissingFileEndsTheRun) {
    const std::string path = (dir / "fort.22").string();
    auto [status, err] = stop_and_stderr([] { wind::open_node_list_file(); });
    EXPECT_EQ(status, 2);
    EXPECT_NE(log().find("INFO: openFileForRead: The file '" + path + "' was not found.\n"), std::string::npos)
        << log();
    EXPECT_NE(err.find(path), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
