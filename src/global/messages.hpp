// The message layer of module global: the stack of message sources, the five
// log levels with their threshold, the one line format, the log file
// "fort.16" with the solver report "fort.33", the screen unit, and the
// routine that opens an input file for reading and reports each step.
//
// Every subsystem reports through here. HYLOMA_Init sets it up first
// (initlogging, then openlogfile once the command line is read); the run
// control file later sets NABOUT, NSCREEN and screenunit.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace global {

inline constexpr int DEBUG = -1;
inline constexpr int ECHO = 0;
inline constexpr int INFO = 1;
inline constexpr int WARNING = 2;
inline constexpr int ERROR = 3;

// Capacity of the message-source stack and length of one source name.
inline constexpr int max_message_sources = 50;
inline constexpr std::size_t source_name_length = 50;
// Length of the buffer in which a message is composed.
inline constexpr std::size_t scratch_length = 1024;

// Level names, indexed by level + 1 (DEBUG .. ERROR).
inline std::array<std::string, 5> loglevelnames;
// Entry k - 1 holds source number k; entries beyond the capacity are counted
// in sourcenumber but not stored.
inline std::array<std::string, max_message_sources> messagesources;
inline int sourcenumber = 0;
inline int NABOUT = 0;
inline int NSCREEN = 1;
inline int screenunit = 6;
inline std::string scratchmessage;

void initlogging();
void setmessagesource(std::string_view name);
void unsetmessagesource();
// The name on top of the stack, without trailing blanks.
std::string current_message_source();

void logmessage(int level, std::string_view message);
void screenmessage(int level, std::string_view message);
void allmessage(int level, std::string_view message);

// The line a message becomes: "LEVEL: source: text".
std::string message_line(int level, std::string_view message);

void openlogfile();
void openFileForRead(int unit, std::string_view filename, int& openstatus);
// The same search and reports for a file that is not a text unit: open
// connects it (leaving a connection to the same file as it stands) and
// gives 0 or the system error number.
void openFileForRead(int unit, std::string_view filename, int& openstatus,
                     const std::function<int(const std::string&)>& open);

// Pushes a source for the lifetime of the object: a procedure declares one
// on entry and its name is popped on every way out.
class ScopedSource {
public:
    explicit ScopedSource(std::string_view name) { setmessagesource(name); }
    ~ScopedSource() { unsetmessagesource(); }
    ScopedSource(const ScopedSource&) = delete;
    ScopedSource& operator=(const ScopedSource&) = delete;
};

// Removes trailing blanks (only the blank character counts).
std::string_view trim_trailing_blanks(std::string_view text);
// The same as a string of its own.
std::string trimmed(std::string_view text);
// The path of a file in a directory whose name is held blank-padded:
// "dir/name".
std::string path_in(std::string_view dir, std::string_view name);

}  // namespace global
