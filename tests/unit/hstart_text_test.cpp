// The text form of the hot start (the initial-condition file a run with
// IHOT = 17 reads): one value a line, in the order of the binary layout,
// reals that read back exactly; the binary form read back into the state
// and the node codes; and the names of the step-numbered files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "global/output.hpp"
#include "hotstart_file/write_hotstart.hpp"
#include "io/record_file.hpp"
#include "hstart/hstart.hpp"
#include "hstart/read_hotstart.hpp"
#include "runtime/arrays.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/fresh_state.hpp"
#include "support/run.hpp"

namespace {

// Fixture of three nodes and one element whose arrays hold known values before each test. The
// first test writes them out as text; the second overwrites them from a binary file.
class HotstartText : public testing_support::FreshState {
protected:
    void SetUp() override {
        FreshState::SetUp();
        mesh::NP = 3;
        mesh::NE = 1;
        hyloma::allocate(global::eta1, "eta1", 3, 0.0);
        hyloma::allocate(global::eta2, "eta2", 3, 0.0);
        hyloma::allocate(global::etadisc, "etadisc", 3, 0.0);
        hyloma::allocate(global::uu2, "uu2", 3, 0.0);
        hyloma::allocate(global::vv2, "vv2", 3, 0.0);
        hyloma::allocate(global::CH1, "ch1", 3, 0.0);
        hyloma::allocate(global::nodecode, "nodecode", 3, 1);
        hyloma::allocate(global::noff, "noff", 1, 1);
        for (int i = 1; i <= 3; ++i) {
            // Thirds, sevenths, tiny negatives and values near 1e20 have no short exact decimal
            // form or stretch the exponent, so too few written digits would fail the exact
            // comparisons below.
            global::eta1(i) = 0.1 * i - 1.0 / 3.0;
            global::eta2(i) = -2.5e-7 * i;
            global::etadisc(i) = 1.0e20 * i;
            global::uu2(i) = 1.0 / (7.0 * i);
            global::vv2(i) = -0.75 * i;
            global::CH1(i) = 30.0 + i;
        }
        // One dry node among wet ones, so that codes written in the wrong order show up.
        global::nodecode(2) = 0;
        global::IGEP = 17;
        global::NSCOUGW = 5;
    }
    testing_support::TempDir dir;
};

// getline drops the line ends and yields no extra entry after a final newline, so the size of the
// result is the number of lines in the file.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Both readers skip leading blanks, so padded fields parse too; at() throws when the file is too
// short.
double real_at(const std::vector<std::string>& lines, std::size_t k) { return std::strtod(lines.at(k).c_str(), nullptr); }
long int_at(const std::vector<std::string>& lines, std::size_t k) { return std::strtol(lines.at(k).c_str(), nullptr, 10); }

TEST_F(HotstartText, OneValueALineInTheOrderOfTheLayout) {
    for (int im : {0, 10}) {
        global::IM = im;
        const auto path = dir / ("hot" + std::to_string(im));
        hstart::writeTextHotstart(path.string(), "a hot start written by a test", 7200.5, 240);
        const auto l = lines_of(testing_support::read_file(path));
        // The sixth array, CH1, is expected for IM 10 and absent for IM 0.
        const std::size_t c = im == 10 ? 1 : 0;
        // Eight leading lines, three per array, three node codes, one element code and 18
        // counters: 45 lines for IM 0, 48 for IM 10. This is an ASSERT because l[0] and l[2] below
        // are read by position.
        ASSERT_EQ(l.size(), 8 + 3 * (5 + c) + 3 + 1 + 18) << "IM " << im;
        EXPECT_EQ(l[0], "a hot start written by a test");
        EXPECT_EQ(int_at(l, 1), im);
        EXPECT_EQ(real_at(l, 2), 7200.5);
        EXPECT_EQ(int_at(l, 3), 240);
        EXPECT_EQ(int_at(l, 4), 3);
        EXPECT_EQ(int_at(l, 5), 1);
        EXPECT_EQ(int_at(l, 6), 3);
        EXPECT_EQ(int_at(l, 7), 1);
        const hyloma::Array1<double>* arrays[] = {&global::eta1, &global::eta2, &global::etadisc, &global::uu2,
                                                  &global::vv2, &global::CH1};
        // The arrays start after the eight leading lines; the loop leaves k at 23 for IM 0 and at
        // 26 for IM 10, on the first node code.
        std::size_t k = 8;
        for (std::size_t a = 0; a < 5 + c; ++a)
            for (int i = 1; i <= 3; ++i, ++k) EXPECT_EQ(real_at(l, k), (*arrays[a])(i)) << "line " << k + 1;
        EXPECT_EQ(int_at(l, k++), 1);
        EXPECT_EQ(int_at(l, k++), 0) << "the dry node";
        EXPECT_EQ(int_at(l, k++), 1);
        EXPECT_EQ(int_at(l, k++), 1) << "the element";
        // k now stands on the first counter, 27 for IM 0, so k + 17 is 44, the last of the 45
        // lines.
        EXPECT_EQ(int_at(l, k + 9), 17) << "IGEP, the tenth counter";
        EXPECT_EQ(int_at(l, k + 17), 5) << "NSCOUGW, the last";
    }
}

// The binary file read back, record by record as a run of IM 0 writes it:
// the surfaces and velocities, and the wet/dry codes of the nodes in the
// node codes the run steps with, not only in the copy the reader fills.
TEST_F(HotstartText, BinaryFileGivesBackTheStateAndTheNodeCodes) {
    {
        io::RecordFile file;
        ASSERT_EQ(file.open((dir / "fort.67").string(), io::RecordFile::Mode::Replace), 0);
        // Records count from 1 and every write takes the next one, so the order of these
        // statements is the layout itself: 45 records, as many as the text form has lines for IM
        // 0.
        std::int64_t rec = 1;
        for (const int v : {global::FileFmtVersion, 0}) file.write_int(rec++, v);
        file.write_real(rec++, 7200.0);
        for (const int v : {240, 3, 1, 3, 1}) file.write_int(rec++, v);
        // Array a, node i holds 0.25 a - 0.01 i, so every value tells its place: eta2 is a = 1,
        // giving 0.22 at node 3, and vv2 is a = 4, giving 0.99 at node 1.
        for (int a = 0; a < 5; ++a)
            for (int i = 1; i <= 3; ++i) file.write_real(rec++, 0.25 * a - 0.01 * i);
        // Three node codes, then the code of the single element.
        for (const int code : {1, 0, 1, 0}) file.write_int(rec++, code);
        for (int k = 0; k < 18; ++k) file.write_int(rec++, 0);
        file.close();
    }
    global::nodecode.fill(1);
    // The codes start out different from the file's: node 2 must turn from 1 to 0, node 3 from 0
    // to 1 and the element from 1 to 0, so a reader that left them alone would fail.
    global::nodecode(3) = 0;
    global::noff(1) = 1;
    hyloma::allocate(global::nnodecode, "nnodecode", 3, 1);
    sizes::INPUTDIR = dir.path().string();
    global::IHOT = 67;
    global::dtdp = 30.0;
    hstart::readHotstartFile();
    EXPECT_EQ(hstart::TIMEHS, 7200.0);
    EXPECT_EQ(global::iths, 240);
    EXPECT_EQ(global::eta2(3), 0.25 - 0.03);
    EXPECT_EQ(global::vv2(1), 1.0 - 0.01);
    EXPECT_EQ(std::vector<int>(global::nodecode.begin(), global::nodecode.end()), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(global::noff(1), 0);
}

TEST(HotstartNames, StepInNineDigitsThenInAllItsDigits) {
    EXPECT_EQ(hstart::numberedFileName(1), "fort.68_000000001");
    EXPECT_EQ(hstart::numberedFileName(36000), "fort.68_000036000");
    EXPECT_EQ(hstart::numberedFileName(999999999), "fort.68_999999999");
    // Nine digits is a minimum width: one step past 999999999 the name grows to ten digits instead
    // of losing one, up to the largest 32-bit int.
    EXPECT_EQ(hstart::numberedFileName(1000000000), "fort.68_1000000000");
    EXPECT_EQ(hstart::numberedFileName(2147483647), "fort.68_2147483647");
}

}  // namespace
