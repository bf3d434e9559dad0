// The layouts of the time-series result files, written in-process from
// fields set by hand: the two header lines of every kind, the full and the
// sparse text data sets with their dry-node and alternate-value rules, and
// the binary file read back byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "global_io/global_io.hpp"
#include "io/record_file.hpp"
#include "mesh/mesh.hpp"
#include "support/log_capture.hpp"
#include "support/stops.hpp"
#include "write_output/write_output.hpp"

namespace {

using global::Outputdatadescript_t;
using testing_support::read_file;
using testing_support::stop_status;

// The end of the second header line in the text files. The number must agree with the
// FileFmtVersion given in SetUp().
const std::string version = "FileFmtVersion:    1050624";

class OutputFiles : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        global::rundes = "Output layout test run";
        global::runid = "layout";
        // Both copies of each name are set alike, so text and binary headers are checked against
        // the same wording.
        global::rdes8 = global::rundes;
        global::rid8 = global::runid;
        mesh::agrid = "unit square";
        mesh::aid8 = mesh::agrid;
        global::FileFmtVersion = 1050624;
        // With 100 s a step, the interval of 36 steps used below appears as 3600 s in the headers.
        global::dtdp = 100.0;
        global::dt = 100.0;
    }

    // n nodes labelled label0, label0 + 1, ..., all wet.
    void nodes(int n, int label0 = 1) {
        // The labels are separate from the positions in the array, so a test can choose a label0
        // that shows which of the two is written.
        hyloma::allocate(mesh::labels, "labels", n, 0);
        for (int i = 1; i <= n; ++i) mesh::labels(i) = label0 + i - 1;
        hyloma::allocate(global::nodecode, "nodecode", n, 1);
    }

    // A node file of the given specifier over the values of first (and of
    // second for two values a point).
    Outputdatadescript_t node_file(int specifier, const std::vector<double>& a, const std::vector<double>& b = {}) {
        const int n = static_cast<int>(a.size());
        hyloma::allocate(first, "first", n, 0.0);
        for (int i = 1; i <= n; ++i) first(i) = a[i - 1];
        Outputdatadescript_t d;
        d.unit = 63;
        d.file_name = (dir / "out.63").string();
        d.field_name = "Elev";
        d.specifier = specifier;
        d.points = d.full_domain_points = n;
        d.labels = &mesh::labels;
        // The descriptor points at the fixture's array and copies nothing: a test that changes
        // `first` afterwards changes what the next data set holds, and a second call of
        // node_file() changes it for earlier descriptors too.
        d.real_data1 = &first;
        if (!b.empty()) {
            // `b` must have as many values as `a`, since the loop runs to the size of `a`.
            hyloma::allocate(second, "second", n, 0.0);
            for (int i = 1; i <= n; ++i) second(i) = b[i - 1];
            d.real_data2 = &second;
            d.values_per_point = 2;
        }
        return d;
    }

    std::string file() { return read_file(dir / "out.63"); }

    // Members and not locals, because the descriptors keep pointers to them while the writers run.
    hyloma::Array1<double> first;
    hyloma::Array1<double> second;
    hyloma::Array1<std::int32_t> codes;
};

// --- Headers ------------------------------------------------------------------------

TEST_F(OutputFiles, HeaderLinesOfTheNodeAndStationLayouts) {
    // 12 data sets of 100 nodes (100 stations), spool 36 steps of 100 s.
    global::ndsetse = 12;
    global::nspoolge = 36;
    global::ntrspe = 12;
    global::nspoole = 36;
    const std::string path = (dir / "fort.63").string();
    global_io::open_gbl_file(63, path, 100, 100, global_io::header63);
    const std::string line1 = " Output layout test run            layout                    unit square             ";
    // One blank, then fields of 32, 24 and 24 characters with two blanks between them: 85. The
    // size checks here guard the expected texts themselves against a miscounted blank.
    ASSERT_EQ(line1.size(), 85u);
    const std::string node_line2 = "         12        100  0.3600000E+004       36     1 " + version;
    ASSERT_EQ(node_line2.size(), 80u);
    EXPECT_EQ(read_file(path), line1 + "\n" + node_line2 + "\n");

    global_io::open_gbl_file(61, path, 100, 100, global_io::header61);
    const std::string station_line2 = "         12        100  0.3600000E+004    36     1 " + version;
    ASSERT_EQ(station_line2.size(), 77u);
    EXPECT_EQ(read_file(path), line1 + "\n" + station_line2 + "\n");
}

TEST_F(OutputFiles, DomainHeaderKinds) {
    global::ndsetse = 12;
    global::nspoolge = 36;
    const std::string path = (dir / "kind.63").string();
    // Writes the file anew for a kind and returns all that follows the first line, which is empty
    // when the kind gets no second line.
    auto line2 = [&](const char* kind) {
        global_io::writedomainheader(102, path, 5, 5, kind);
        const std::string text = read_file(path);
        return text.substr(text.find('\n') + 1);
    };
    struct Case {
        const char* kind;
        std::string line2;
    };
    // Files written every spool interval announce their data sets; the
    // sponge layer file holds one.
    for (const Case& c : std::vector<Case>{
             {"nodecode", "         12          5  0.3600000E+004       36     1 " + version + "\n"},
             {"noff", "         12          5  0.3600000E+004       36     1 " + version + "\n"},
             {"sponge", "          1          5  0.3600000E+004       36     1 " + version + "\n"},
             {"initDry", "          1          5  0.0000000E+000        0     1 " + version + "\n"},
             {"ElevMax", "          1          5  0.1000000E+001        1     1 " + version + "\n"},
             {"Vel2D", "          0          5  0.0000000E+000        0     2 " + version + "\n"},
             {"Unknown", ""},
         }) {
        EXPECT_EQ(line2(c.kind), c.line2) << c.kind;
    }
    // Compared as a whole after the loop, so the one message must come from the unknown kind and
    // the others must have printed nothing. An unknown kind is reported and the call returns.
    EXPECT_EQ(screen(), " ERROR: Full domain header type unrecongnized.\n");

    // A kind this program has no output for stops the run; line 1 stays.
    EXPECT_EQ(stop_status([&] { global_io::writedomainheader(102, path, 5, 5, "Dens2D"); }), 1);
    const std::string left = read_file(path);
    EXPECT_EQ(std::count(left.begin(), left.end(), '\n'), 1) << left;
}

// --- Full text ---------------------------------------------------------------------

TEST_F(OutputFiles, FullDataSetWithTheDryRule) {
    // Labels 7 to 9 differ from the positions 1 to 3, so the first column shows that labels are
    // written.
    nodes(3, 7);
    global::nodecode(2) = 0;
    Outputdatadescript_t d = node_file(1, {1.5, 2.0, -0.25});
    global_io::writeFullFormat(d, 3600.0, 10, global_io::storeone);
    const std::string set_line = "     3.6000000000E+003             10\n";
    ASSERT_EQ(set_line.size(), 38u);
    // Without the dry rule every value is written as it is.
    EXPECT_EQ(file(), set_line +
                          "         7     1.5000000000E+000\n"
                          "         8     2.0000000000E+000\n"
                          "         9    -2.5000000000E-001\n");

    // With it, the dry node gets the alternate value; a second data set is
    // appended after the first.
    d.consider_wet_dry = true;
    global_io::writeFullFormat(d, 7200.0, 20, global_io::storeone);
    // Only the end is compared, because the call adds its set to the file. Node 8 is the dry one:
    // its 2.0 gives way to -99999, though the array still holds 2.0.
    EXPECT_TRUE(file().ends_with("     7.2000000000E+003             20\n"
                                 "         7     1.5000000000E+000\n"
                                 "         8    -9.9999000000E+004\n"
                                 "         9    -2.5000000000E-001\n"))
        << file();
}

TEST_F(OutputFiles, FullDataSetsOfVectorsIntegersAndStations) {
    nodes(2, 123456789);
    Outputdatadescript_t v = node_file(1, {1.0, -2.0}, {0.5, 1.0e-12});
    global_io::writeFullFormat(v, 0.0, 1, global_io::storetwo);
    // A label wider than 8 digits fills its field with asterisks.
    EXPECT_EQ(file(), "     0.0000000000E+000              1\n"
                      "  ********     1.0000000000E+000   5.0000000000E-001\n"
                      "  ********    -2.0000000000E+000   1.0000000000E-012\n");

    hyloma::allocate(codes, "codes", 2, 0);
    codes(1) = 1;
    // A fresh descriptor without labels. The flag integer_values goes with int_data, as real_data1
    // is not set here. The file name is the same as before, so this set follows the vector one.
    Outputdatadescript_t n;
    n.unit = 101;
    n.file_name = (dir / "out.63").string();
    n.specifier = 1;
    n.points = 2;
    n.integer_values = true;
    n.int_data = &codes;
    // Points without labels (stations, elements) are numbered.
    global_io::writeFullFormat(n, 30.0, 1, global_io::storeone);
    EXPECT_TRUE(file().ends_with("     3.0000000000E+001              1\n"
                                 "         1           1\n"
                                 "         2           0\n"))
        << file();
}

// --- Sparse text -------------------------------------------------------------------

TEST_F(OutputFiles, SparseDataSetsWriteOnlyThePointsThatDiffer) {
    nodes(3);
    const double alt = -99999.0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Outputdatadescript_t d = node_file(4, {alt, alt, alt});
    // The set line is written even when no point differs; it gives the count of points, here 0,
    // and the alternate value that stands for those left out.
    global_io::writeSparse(d, 3600.0, 10, global_io::storeone);
    const std::string none = "     3.6000000000E+003             10              0       -9.9999000000E+004\n";
    ASSERT_EQ(none.size(), 78u);
    EXPECT_EQ(file(), none);

    // A value that is not a number differs from the alternate value.
    first(3) = nan;
    global_io::writeSparse(d, 3600.0, 11, global_io::storeone);
    EXPECT_TRUE(file().ends_with("     3.6000000000E+003             11              1       -9.9999000000E+004\n"
                                 "         3                   NaN\n"))
        << file();
}

TEST_F(OutputFiles, SparseVectorPointIsLeftOutOnlyWhenBothComponentsAreTheAlternateValue) {
    nodes(3);
    const double alt = -99999.0;
    // Point 1 has the alternate value in its first component, point 2 in its second and point 3 in
    // both, so the count is 2 and both components are written for points 1 and 2.
    Outputdatadescript_t d = node_file(4, {alt, 1.0, alt}, {2.0, alt, alt});
    global_io::writeSparse(d, 60.0, 1, global_io::storetwo);
    EXPECT_EQ(file(), "     6.0000000000E+001              1              2       -9.9999000000E+004\n"
                      "         1    -9.9999000000E+004   2.0000000000E+000\n"
                      "         2     1.0000000000E+000  -9.9999000000E+004\n");
}

TEST_F(OutputFiles, SparseNodeFileWithTheDryRuleWritesEveryWetNode) {
    nodes(3);
    global::nodecode(1) = 0;
    // Here wetness decides and not the value: node 1 is dry and left out despite its 5.0, while
    // node 2 is wet and written although it holds the alternate value.
    Outputdatadescript_t d = node_file(4, {5.0, -99999.0, 0.0});
    d.consider_wet_dry = true;
    global_io::writeSparse(d, 60.0, 1, global_io::storeone);
    EXPECT_EQ(file(), "     6.0000000000E+001              1              2       -9.9999000000E+004\n"
                      "         2    -9.9999000000E+004\n"
                      "         3     0.0000000000E+000\n");
}

// --- Binary ------------------------------------------------------------------------

// The bytes of record r of a file of 8-byte records, read directly.
struct Records {
    std::string bytes;
    std::uint64_t raw(std::int64_t r) const {
        std::uint64_t v = 0;
        // Records count from 1, and the lowest byte comes first in the file, so the bytes are put
        // together from the last to the first. Reading past the end throws from at() and fails the
        // test.
        for (int k = 7; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(bytes.at(8 * (r - 1) + k));
        return v;
    }
    double real(std::int64_t r) const { return std::bit_cast<double>(raw(r)); }
    std::int64_t integer(std::int64_t r) const { return static_cast<std::int64_t>(raw(r)); }
    // Text runs over n records of 8 characters: text(1, 4) gives the 32 characters of the
    // description.
    std::string text(std::int64_t r, int n) const { return bytes.substr(8 * (r - 1), 8 * n); }
};

TEST_F(OutputFiles, BinaryHeaderAndTwoVectorDataSets) {
    nodes(3);
    // Node 2 is dry and the dry rule is on, yet its 2.0 and -2.0 are expected below as they are.
    global::nodecode(2) = 0;
    Outputdatadescript_t d = node_file(2, {1.0, 2.0, 3.0}, {-1.0, -2.0, -3.0});
    d.field_name = "Vel";
    d.consider_wet_dry = true;
    std::int32_t position = 0;
    d.position_counter = &position;
    {
        // The block closes the header's handle before writebinaryformat() opens the same file by
        // its name.
        io::RecordFile f;
        ASSERT_EQ(f.open(d.file_name, io::RecordFile::Mode::Replace), 0);
        // 2 values a point, 7 data sets, 3 points, interval 36. The header takes 4 + 3 + 3 records
        // of text and 5 of numbers, which leaves the position at 15.
        write_output::writebinaryoutputfileheader(f, 2, position, 7, 3, 36);
        f.close();
    }
    EXPECT_EQ(position, 15);
    global_io::writebinaryformat(d, 3600.0, 36);
    first(1) = 10.0;
    global_io::writebinaryformat(d, 7200.0, 72);
    const int N = 3;
    // Each set takes time, step and two values for each of 3 nodes, 8 records, so two sets end at
    // 31.
    EXPECT_EQ(position, 15 + 2 * (2 + 2 * N));

    const Records r{file()};
    ASSERT_EQ(r.bytes.size(), 8u * position);
    EXPECT_EQ(r.text(1, 4), "Output layout test run          ");
    EXPECT_EQ(r.text(5, 3), "layout                  ");
    EXPECT_EQ(r.text(8, 3), "unit square             ");
    EXPECT_EQ(r.integer(11), 7);
    EXPECT_EQ(r.integer(12), 3);
    EXPECT_EQ(r.real(13), 3600.0);
    EXPECT_EQ(r.integer(14), 36);
    EXPECT_EQ(r.integer(15), 2);
    // Data sets: time, step, then the components interleaved; only the
    // elevation file writes dry nodes as the alternate value.
    EXPECT_EQ(r.real(16), 3600.0);
    EXPECT_EQ(r.integer(17), 36);
    const double first_set[] = {1.0, -1.0, 2.0, -2.0, 3.0, -3.0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(r.real(18 + k), first_set[k]) << k;
    // Record 24, just past the first set in 16 to 23. Record 26 then shows the 10.0 put into the
    // array between the two calls.
    EXPECT_EQ(r.real(15 + (2 + 2 * N) + 1), 7200.0);
    EXPECT_EQ(r.integer(25), 72);
    EXPECT_EQ(r.real(26), 10.0);
}

TEST_F(OutputFiles, BinaryElevationWritesNodesThatAreNotWetAsTheAlternateValue) {
    nodes(3);
    global::nodecode(3) = 0;
    Outputdatadescript_t d = node_file(2, {0.5, 0.25, 0.125});
    d.consider_wet_dry = true;
    std::int32_t position = 0;
    d.position_counter = &position;
    // No header is written here, so from position 0 the time and step take records 1 and 2 and the
    // three nodes records 3 to 5.
    global_io::writebinaryformat(d, 30.0, 1);
    const Records r{file()};
    EXPECT_EQ(r.real(3), 0.5);
    EXPECT_EQ(r.real(4), 0.25);
    EXPECT_EQ(r.real(5), -99999.0);
    EXPECT_EQ(position, 5);
}

// --- Choice of layout ------------------------------------------------------------------

TEST_F(OutputFiles, InvalidSpecifierIsReportedAndWritesNothing) {
    nodes(1);
    Outputdatadescript_t d = node_file(6, {1.0});
    write_output::writeOutArray(60.0, 1, d);
    // The whole log is compared, so the invalid specifier must leave exactly this one message.
    EXPECT_EQ(log(), "ERROR: caller: Invalid output specifier: 6\n");
    d.specifier = 0;
    write_output::writeOutArray(60.0, 1, d);
    EXPECT_TRUE(log().ends_with("INFO: caller: writeOutArray() called for " + d.file_name +
                                " but output for this file is turned off.\n"));
    // Checked after both calls: neither the invalid specifier nor the one that is turned off may
    // leave even an empty file.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.63"));
}

}  // namespace
