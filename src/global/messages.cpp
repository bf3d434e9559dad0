// Message sources, log levels, the log and screen lines, and the reporting
// open of input files.
#include "global/messages.hpp"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "io/format.hpp"
#include "io/units.hpp"
#include "sizes/sizes.hpp"
#include "runtime/stop.hpp"

namespace global {

// Turns a level, a source name and a text into one line and sends it to the log unit, the screen
// unit or both. The source is the name on top of a stack held in shared globals, so what a line
// says depends on which pushes and pops came before it. The level names are blank until
// initlogging has run, and openlogfile must connect unit 16 before log lines are written there.
// The file-opening routine reports through the same path and pushes its own name for the length of
// the call.
std::string_view trim_trailing_blanks(std::string_view text) {
    std::size_t n = text.find_last_not_of(' ');
    return n == std::string_view::npos ? std::string_view{} : text.substr(0, n + 1);
}

std::string trimmed(std::string_view text) { return std::string(trim_trailing_blanks(text)); }

std::string path_in(std::string_view dir, std::string_view name) {
    std::string path(trim_trailing_blanks(dir));
    path += '/';
    path += name;
    return path;
}

void initlogging() {
    loglevelnames = {"DEBUG", "ECHO", "INFO", "WARNING", "ERROR"};
    sourcenumber = 0;
}

void setmessagesource(std::string_view name) {
    // A push beyond the capacity is counted so that the matching pops keep
    // the stack in step, but the name is not stored.
    ++sourcenumber;
    // With 50 slots, the 51st push only raises the count to 51, so slot 50 keeps its name and is
    // current again after one pop.
    if (sourcenumber <= max_message_sources) {
        // Assigned in place: a slot keeps its storage from step to step.
        messagesources[sourcenumber - 1].assign(name.substr(0, source_name_length));
    }
}

void unsetmessagesource() {
    // A pop on an empty stack is ignored; a negative count would make the next push index below
    // the first slot.
    if (sourcenumber > 0) --sourcenumber;
}

std::string current_message_source() {
    if (sourcenumber <= 0) return {};
    // Clamped because the count may exceed the slots: at depth 52 the name reported is the last
    // one stored, at index 49.
    int top = sourcenumber <= max_message_sources ? sourcenumber : max_message_sources;
    return std::string(trim_trailing_blanks(messagesources[top - 1]));
}

std::string message_line(int level, std::string_view message) {
    // A message is composed in a buffer of fixed length: anything beyond it
    // is cut.
    message = trim_trailing_blanks(message.substr(0, scratch_length));
    // The shift by one maps DEBUG (-1) to index 0 and ERROR (3) to index 4. A level of 4 would
    // index past the array, so it becomes UNKNOWN.
    std::string_view name = (level >= DEBUG && level <= ERROR) ? std::string_view(loglevelnames[level + 1])
                                                               : std::string_view("UNKNOWN");
    std::string line;
    // The 60 covers a source name of up to 50 characters and the two separators of 2 each, so the
    // appends need no second allocation.
    line.reserve(name.size() + message.size() + 60);
    line.append(trim_trailing_blanks(name));
    line.append(": ");
    line.append(current_message_source());
    line.append(": ");
    line.append(message);
    return line;
}

void logmessage(int level, std::string_view message) {
    // With NABOUT at 1, DEBUG and ECHO are dropped and INFO passes, since a level equal to the
    // threshold is kept.
    if (level < NABOUT) return;
    io::units::write_line(16, message_line(level, message));
    io::units::flush(16);
}

void screenmessage(int level, std::string_view message) {
    // Screen output comes from process 0 alone, while logmessage has no such test and writes on
    // whichever process calls it.
    if (sizes::MyPROC != 0 || NSCREEN == 0 || level < NABOUT) return;
    io::units::write_line(screenunit, message_line(level, message));
    io::units::flush(screenunit);
}

void allmessage(int level, std::string_view message) {
    screenmessage(level, message);
    logmessage(level, message);
}

void openlogfile() {
    for (int unit : {16, 33}) {
        std::string name = "fort." + std::to_string(unit);
        if (io::units::open(unit, name, io::units::Status::Replace, io::units::Action::Write) != 0) {
            // Goes to the standard error stream because the log itself may be the file that could
            // not be created.
            std::cerr << "File error: the file '" << name << "' cannot be created in the working directory.\n";
            throw hyloma::ProgramStop{hyloma::exit_io};
        }
    }
}

void openFileForRead(int unit, std::string_view filename, int& openstatus) {
    openFileForRead(unit, filename, openstatus, [unit](const std::string& name) {
        return io::units::open(unit, name, io::units::Status::Old, io::units::Action::Read);
    });
}

// On return openstatus is 0 for opened, 1 for not found, and otherwise the number that open gave.
void openFileForRead(int unit, std::string_view filename, int& openstatus,
                     const std::function<int(const std::string&)>& open) {
    ScopedSource source("openFileForRead");
    openstatus = 0;
    static const io::Format searching("(\"Searching for file to open on unit \",i0,\"...\")");
    static const io::Format not_found("(\"The file '\",A,\"' was not found.\")");
    static const io::Format found("(\"The file '\",A,\"' was found. The file will be opened.\")");
    static const io::Format failed("(\"Could not open the file '\",A,\"'.\")");
    static const io::Format opened("(\"The file '\",A,\"' was opened successfully.\")");

    // Callers may pass blank-padded names; left in place, the blanks would count as part of the
    // file name.
    std::string name(trim_trailing_blanks(filename));
    scratchmessage = io::format(searching, unit);
    logmessage(INFO, scratchmessage);

    std::error_code ec;
    // The error_code form does not throw: a query that fails returns false and is reported as not
    // found.
    if (!std::filesystem::exists(name, ec)) {
        scratchmessage = io::format(not_found, name);
        allmessage(INFO, scratchmessage);
        openstatus = 1;
        return;
    }
    scratchmessage = io::format(found, name);
    logmessage(INFO, scratchmessage);
    openstatus = open(name);
    // 1 means "not found" to every caller; a failed open must not look like it.
    if (openstatus == 1) openstatus = 2;
    if (openstatus != 0) {
        scratchmessage = io::format(failed, name);
        allmessage(ERROR, scratchmessage);
    } else {
        scratchmessage = io::format(opened, name);
        logmessage(INFO, scratchmessage);
    }
}

}  // namespace global
