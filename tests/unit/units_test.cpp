// Numbered units: open statuses, positioning, buffering and file errors, on
// real files in a fresh working directory.
#include <gtest/gtest.h>

#include "support/run.hpp"
#include "support/stops.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "io/units.hpp"
#include "runtime/stop.hpp"

namespace fs = std::filesystem;
using io::units::Action;
using io::units::Status;

using testing_support::read_file;
using testing_support::stop_status;
using testing_support::write_file;

namespace {

// Each test runs in its own empty working directory, so implicit opens of
// "fort.<unit>" land there.
class Units : public ::testing::Test {
protected:
    // The old directory is saved before the switch, since TearDown has to go back to it. From here
    // on every relative name in a test, given or implied, resolves inside dir_.
    void SetUp() override {
        home_ = fs::current_path();
        fs::current_path(dir_.path());
    }
    // Units are held by the io::units functions and not by the fixture, so one left open here
    // would still be open in the next test. Closing comes first; the return home comes before dir_
    // is destroyed, which happens only after TearDown.
    void TearDown() override {
        io::units::close_all();
        fs::current_path(home_);
    }
    testing_support::TempDir dir_;
    fs::path home_;
};

}  // namespace

TEST_F(Units, OpenStatusDecidesWhatHappensToTheFile) {
    const std::string old = "old line 1\nold line 2\n";
    struct Case {
        Status status;
        bool exists;
        // Zero for success, otherwise the errno value that open must return.
        int open_status;
        std::string after;  // file content after writing "new" and closing
    };
    // New refuses an existing file and leaves its content alone, and Old refuses a missing one
    // without creating it. Where the open succeeds on an existing file, only Append keeps the old
    // lines: the first write under Old or Unknown replaces them, just as under Replace.
    const Case cases[] = {
        {Status::New, false, 0, "new\n"},       {Status::New, true, EEXIST, old},
        {Status::Replace, true, 0, "new\n"},    {Status::Replace, false, 0, "new\n"},
        {Status::Old, true, 0, "new\n"},        {Status::Old, false, ENOENT, ""},
        {Status::Append, true, 0, old + "new\n"}, {Status::Append, false, 0, "new\n"},
        {Status::Unknown, true, 0, "new\n"},    {Status::Unknown, false, 0, "new\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The trace takes n before the next line increments it, so a failure traced as 3 concerns
        // case3.txt.
        SCOPED_TRACE(n);
        std::string name = "case" + std::to_string(n++) + ".txt";
        if (c.exists) write_file(name, old);
        ASSERT_EQ(io::units::open(20, name, c.status, Action::Write), c.open_status);
        if (c.open_status == 0) {
            EXPECT_TRUE(io::units::is_open(20));
            io::units::write_line(20, "new");
            io::units::close(20);
        }
        // Holds on both paths: after the close, and after a refused open, which must not leave the
        // unit half open.
        EXPECT_FALSE(io::units::is_open(20));
        EXPECT_EQ(fs::exists(name), c.exists || c.open_status == 0);
        // For a missing file under Old there is nothing to read, and read_file is expected to give
        // an empty string.
        EXPECT_EQ(read_file(name), c.after);
    }
}

TEST_F(Units, OpeningWithoutWritingKeepsTheFileAndReopeningClosesTheFirst) {
    write_file("kept.txt", "keep me\n");
    // Unknown would replace the content at the first write, so the open by itself must not
    // truncate.
    ASSERT_EQ(io::units::open(21, "kept.txt", Status::Unknown, Action::Write), 0);
    io::units::close(21);
    EXPECT_EQ(read_file("kept.txt"), "keep me\n");

    ASSERT_EQ(io::units::open(21, "a.txt", Status::Replace, Action::Write), 0);
    io::units::write_line(21, "first");
    // Unit 21 is still open on a.txt. The second open has to write out the pending line and close
    // that file before it takes b.txt, so a.txt is complete with no explicit close or flush.
    ASSERT_EQ(io::units::open(21, "b.txt", Status::Replace, Action::Write), 0);
    EXPECT_EQ(read_file("a.txt"), "first\n");
    EXPECT_EQ(io::units::path(21), "b.txt");
}

TEST_F(Units, RewindTruncateAndPosition) {
    ASSERT_EQ(io::units::open(22, "pos.txt", Status::Replace, Action::Write), 0);
    io::units::write_line(22, "alpha");
    io::units::write_line(22, "beta");
    // Positions count bytes, line ends included: 6 for "alpha" and 5 for "beta" make 11, and the
    // unfinished "gam" brings it to 14.
    EXPECT_EQ(io::units::position(22), 11u);
    io::units::write(22, "gam");
    EXPECT_EQ(io::units::position(22), 14u);

    // Cutting at byte 6 keeps just the first line. The file is read back before any flush, so
    // truncate itself must bring it up to date, and the next write continues from byte 6.
    io::units::truncate(22, 6);
    EXPECT_EQ(io::units::position(22), 6u);
    EXPECT_EQ(read_file("pos.txt"), "alpha\n");
    io::units::write_line(22, "delta");
    io::units::flush(22);
    EXPECT_EQ(read_file("pos.txt"), "alpha\ndelta\n");

    // After a rewind the next write replaces the whole content.
    io::units::rewind(22);
    EXPECT_EQ(io::units::position(22), 0u);
    io::units::write_line(22, "x");
    io::units::close(22);
    // Overwriting in place would have left "x" followed by "pha" and "delta"; the shorter content
    // shows that the old tail is gone.
    EXPECT_EQ(read_file("pos.txt"), "x\n");
}

TEST_F(Units, FlushAndCloseAllPutEveryLineInItsFile) {
    ASSERT_EQ(io::units::open(16, "fort.16", Status::Replace, Action::Write), 0);
    ASSERT_EQ(io::units::open(33, "fort.33", Status::Replace, Action::Write), 0);
    io::units::write_line(16, "log line");
    io::units::flush(16);
    EXPECT_EQ(read_file("fort.16"), "log line\n");  // visible while the unit stays open

    // Neither line is flushed, so close_all has to write out both units, and its zero status
    // reports that this succeeded.
    io::units::write_line(16, "last log line");
    io::units::write_line(33, "solver line");
    EXPECT_EQ(io::units::close_all(), 0);
    EXPECT_FALSE(io::units::is_open(16));
    EXPECT_FALSE(io::units::is_open(33));
    EXPECT_EQ(read_file("fort.16"), "log line\nlast log line\n");
    EXPECT_EQ(read_file("fort.33"), "solver line\n");
}

TEST_F(Units, WriteToAUnitNotOpenCreatesItsNumberedFile) {
    write_file("fort.1", "stale\nstale\n");
    // Unit 444 has no file yet, while unit 1 finds a stale one. In both cases the first write
    // opens the file and replaces what was there, and the second write adds to it.
    for (int unit : {444, 1}) {
        io::units::write_line(unit, "diagnostic");
        io::units::write_line(unit, "more");
        EXPECT_EQ(io::units::path(unit), "fort." + std::to_string(unit));
        io::units::close(unit);
        EXPECT_EQ(read_file("fort." + std::to_string(unit)), "diagnostic\nmore\n");
    }
}

TEST_F(Units, ReadUnitHandsOutItsLinesAndRefusesWrites) {
    write_file("in.txt", "a\nb\n");
    ASSERT_EQ(io::units::open(40, "in.txt", Status::Old, Action::Read), 0);
    std::string_view line;
    io::TextReader& r = io::units::reader(40);
    ASSERT_TRUE(r.next_line(line));
    EXPECT_EQ(line, "a");
    ASSERT_TRUE(r.next_line(line));
    EXPECT_EQ(line, "b");
    // The line end after "b" closes that line and does not start an empty third one.
    EXPECT_FALSE(r.next_line(line));
    io::units::rewind(40);
    ASSERT_TRUE(io::units::reader(40).next_line(line));
    EXPECT_EQ(line, "a");

    testing::internal::CaptureStderr();
    // stop_status runs the call and gives the exit status of the stop it raises, so the test can
    // go on afterwards. The message must name the file concerned.
    EXPECT_EQ(stop_status([] { io::units::write_line(40, "no"); }), hyloma::exit_io);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("'in.txt'"), std::string::npos);
    EXPECT_EQ(read_file("in.txt"), "a\nb\n");

    ASSERT_EQ(io::units::open(41, "out.txt", Status::Replace, Action::Write), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(stop_status([] { io::units::reader(41); }), hyloma::exit_io);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("'out.txt'"), std::string::npos);
}

// A streamed unit hands out the same lines as a unit that holds the whole
// file, across the blocks it reads: lines far longer than a block, carriage
// returns, empty lines, a last line without its line end; it counts the
// lines left, rewinds, and holds far less than the file.
TEST_F(Units, StreamedReadUnitHandsOutTheSameLinesWithoutHoldingTheFile) {
    std::string text;
    // The test for 7 comes first, so 77 ends in a carriage return and line feed, while 11 is
    // followed by an empty line. With the three long or unfinished lines added below, the text has
    // 3237 lines.
    for (int i = 0; i < 3000; ++i) text += std::to_string(i) + (i % 7 == 0 ? "\r\n" : i % 11 == 0 ? "\n\n" : "\n");
    text += std::string(200000, 'x') + "\n" + std::string(70000, 'y') + "\r\nlast";
    write_file("in.txt", text);
    ASSERT_EQ(io::units::open(40, "in.txt", Status::Old, Action::Read), 0);
    ASSERT_EQ(io::units::open_streamed(41, "in.txt"), 0);
    EXPECT_EQ(io::units::open_streamed(42, "missing.txt"), ENOENT);
    io::TextReader& whole = io::units::reader(40);
    io::TextReader& streamed = io::units::reader(41);
    // Counting must not consume lines: the loop below still starts at the first one.
    EXPECT_EQ(streamed.lines_left(), whole.lines_left());
    for (int pass = 0; pass < 2; ++pass) {
        std::string_view a, b;
        long lines = 0;
        std::size_t largest_window = 0;
        for (;;) {
            const bool more = whole.next_line(a);
            // The results are compared before the break, so both readers must end after the same
            // line; at the end there are no line contents to compare.
            ASSERT_EQ(streamed.next_line(b), more) << "line " << lines + 1;
            if (!more) break;
            ++lines;
            ASSERT_EQ(a, b) << "line " << lines;
            EXPECT_EQ(streamed.line_number(), whole.line_number());
            largest_window = std::max(largest_window, streamed.text().size());
            if (lines == 100) EXPECT_EQ(streamed.lines_left(), whole.lines_left());
        }
        EXPECT_EQ(lines, whole.line_number());
        EXPECT_TRUE(streamed.at_end());
        // The window holds a block and the line being cut, not the file.
        EXPECT_LT(largest_window, 200000u + 2 * 65536u);
        // At the end less than one block is still held, though the file has more than 270,000
        // bytes.
        EXPECT_LT(streamed.text().size(), 65536u);
        io::units::rewind(40);
        io::units::rewind(41);
    }
}

TEST_F(Units, AFullDiskIsAFileError) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    ASSERT_EQ(io::units::open(50, "/dev/full", Status::Replace, Action::Write), 0);
    // The line is only buffered, so this call succeeds and the error appears at the flush.
    io::units::write_line(50, "lost");
    testing::internal::CaptureStderr();
    EXPECT_EQ(stop_status([] { io::units::flush(50); }), hyloma::exit_io);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("'/dev/full'"), std::string::npos) << err;
    EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;

    // The same failure at the end of the run gives close_all's status.
    io::units::write_line(50, "lost again");
    testing::internal::CaptureStderr();
    // Unlike flush, close_all returns the exit status and does not stop the run, so it is called
    // without stop_status.
    EXPECT_EQ(io::units::close_all(), hyloma::exit_io);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("'/dev/full'"), std::string::npos);
}

TEST_F(Units, ScreenLinesAppearWhenFlushed) {
    testing::internal::CaptureStdout();
    io::units::write_line(io::units::screen_unit, "INFO: HYLOMA_Init: hello");
    // The screen unit needs no open, but its lines are buffered too, so the flush must come before
    // the captured output is taken.
    io::units::flush(io::units::screen_unit);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "INFO: HYLOMA_Init: hello\n");
}
