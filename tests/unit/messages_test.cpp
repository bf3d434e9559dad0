// The message layer: the line format, the level threshold, the screen
// switch, the message-source stack and the reporting open of input files.
#include <gtest/gtest.h>

#include <filesystem>

#include "global/global.hpp"
#include "io/units.hpp"
#include "support/log_capture.hpp"
#include "support/run.hpp"

using testing_support::read_file;
using testing_support::TempDir;

using Messages = testing_support::LogCapture;

// Drives the message functions through global state and compares the captured log and screen text,
// character for character, with what each call should have written. The tests set NABOUT and
// NSCREEN directly, and push and pop source names that then appear as the second field of each
// line. The expected strings rely on "caller" being the current source when a test begins, so
// every push in a test needs its pop before that name shows again.
TEST_F(Messages, LineFormatAndThreshold) {
    global::allmessage(global::INFO, "Begin timestepping.   ");
    global::allmessage(global::WARNING, "   indented");
    global::allmessage(global::ECHO, "");
    // A level below NABOUT is dropped: at 1 both ECHO and DEBUG go, at 3 WARNING goes too while
    // ERROR still passes.
    global::NABOUT = 1;
    global::allmessage(global::ECHO, "dropped");
    global::allmessage(global::DEBUG, "dropped");
    global::NABOUT = 3;
    global::allmessage(global::WARNING, "dropped");
    global::allmessage(global::ERROR, "kept");
    const std::string expected =
        "INFO: caller: Begin timestepping.\n"
        "WARNING: caller:    indented\n"
        "ECHO: caller: \n"
        "ERROR: caller: kept\n";
    // Trailing blanks of a message are trimmed but leading ones stay, and an empty message still
    // gets its full prefix.
    EXPECT_EQ(log(), expected);
    EXPECT_EQ(screen(), expected);
}

TEST_F(Messages, ScreenSwitchAndLogOnly) {
    global::logmessage(global::INFO, "log only");
    global::screenmessage(global::INFO, "screen only");
    global::NSCREEN = 0;
    global::allmessage(global::INFO, "no screen");
    // NSCREEN = 0 silences only the screen half of allmessage; the log still receives the line.
    EXPECT_EQ(log(), "INFO: caller: log only\nINFO: caller: no screen\n");
    EXPECT_EQ(screen(), "INFO: caller: screen only\n");
}

TEST_F(Messages, SourceStack) {
    // Ten characters longer than a source name may be: the expected log shows only the first 50.
    global::setmessagesource(std::string(60, 'n'));
    global::logmessage(global::INFO, "long");
    global::unsetmessagesource();
    global::setmessagesource("short");
    global::logmessage(global::INFO, "a");
    global::unsetmessagesource();
    global::logmessage(global::INFO, "b");
    // Deeper than the stack holds: counted, and the pops come back in step.
    for (int i = 0; i < 60; ++i) global::setmessagesource("deep" + std::to_string(i));
    // If pushes beyond the capacity were not counted, these 60 pops would remove too many names
    // and "c" would not be logged under "caller".
    for (int i = 0; i < 60; ++i) global::unsetmessagesource();
    global::logmessage(global::INFO, "c");
    EXPECT_EQ(log(), "INFO: " + std::string(50, 'n') + ": long\nINFO: short: a\nINFO: caller: b\nINFO: caller: c\n");
    // Popping an empty stack leaves it empty.
    global::unsetmessagesource();
    global::unsetmessagesource();
    EXPECT_EQ(global::sourcenumber, 0);
}

TEST_F(Messages, LongMessageIsCutToTheBuffer) {
    global::logmessage(global::INFO, std::string(2000, 'x'));
    // The limit of 1024 applies to the message text alone; the prefix comes on top.
    EXPECT_EQ(log(), "INFO: caller: " + std::string(1024, 'x') + "\n");
}

TEST_F(Messages, OpenFileForRead) {
    int status = -1;
    const std::string missing = (dir / "missing.15").string();
    // The padding must not become part of the name, which the log quotes without blanks.
    global::openFileForRead(15, missing + "   ", status);
    EXPECT_EQ(status, 1);

    const std::string present = (dir / "present.15").string();
    testing_support::write_file(present, "1\n");
    // status still holds 1 from the missing file, so a successful open has to reset it to 0.
    global::openFileForRead(15, present, status);
    EXPECT_EQ(status, 0);
    io::units::close(15);

    // A directory exists but cannot be read as a file.
    global::openFileForRead(15, dir.path().string(), status);
    EXPECT_NE(status, 0);
    // A failed open must stay distinguishable from a missing file, which gives 1.
    EXPECT_NE(status, 1);

    const std::string d = dir.path().string();
    EXPECT_EQ(log(),
              "INFO: openFileForRead: Searching for file to open on unit 15...\n"
              "INFO: openFileForRead: The file '" + missing + "' was not found.\n"
              "INFO: openFileForRead: Searching for file to open on unit 15...\n"
              "INFO: openFileForRead: The file '" + present + "' was found. The file will be opened.\n"
              "INFO: openFileForRead: The file '" + present + "' was opened successfully.\n"
              "INFO: openFileForRead: Searching for file to open on unit 15...\n"
              "INFO: openFileForRead: The file '" + d + "' was found. The file will be opened.\n"
              "ERROR: openFileForRead: Could not open the file '" + d + "'.\n");
    EXPECT_EQ(screen(),
              "INFO: openFileForRead: The file '" + missing + "' was not found.\n"
              "ERROR: openFileForRead: Could not open the file '" + d + "'.\n");
    // The source pushed during the open must be popped on the failure paths as well.
    EXPECT_EQ(global::current_message_source(), "caller");
}
