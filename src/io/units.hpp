// Numbered units: the model's files addressed by number, as the run knows them
// (6 the screen, 16 the log, 33 the solver report, 999 "hyloma.log", 61 the
// elevation stations, ...).
//
// Every text file the run writes or reads is opened on a unit here. Writes are
// collected in a large buffer per unit and reach the file on flush, close,
// close_all, or when the buffer fills; the message layer flushes after every
// line so the log and the screen are complete whenever the run stops. A unit
// opened for reading holds its whole file in memory as an io::TextReader for
// the free-form, formatted and namelist readers. Unit 6 (standard output) and
// unit 0 (the error stream) are always open. main calls close_all at every
// end of the run, normal or fatal.
//
// Sequential-file rules: a unit opened Old or Unknown for writing starts at
// the beginning of the file, and its first write after the open (or after a
// rewind) cuts the file there, so what is written replaces the old content
// rather than leaving stale lines behind it. Append starts at the end and
// keeps the content. A ReadWrite unit writes at its own write position,
// whatever its reader has read. A write to a unit that is not open opens
// "fort.<unit>" in the working directory with status Unknown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/text_reader.hpp"

namespace io::units {

// New fails when the file exists; Replace creates or empties it; Old requires
// it to exist; Append opens it (or creates it) positioned at its end; Unknown
// opens it without emptying it, or creates it.
enum class Status { New, Replace, Old, Append, Unknown };
enum class Action { Read, Write, ReadWrite };

inline constexpr int error_unit = 0;
inline constexpr int screen_unit = 6;

// Opens a file on a unit: 0 on success, else a positive status (the system
// error number: 2 for a missing file, 17 for an existing file under New, 22
// for a unit that cannot be reconnected). An open unit is closed first.
// Never throws except for a failed flush of the unit being reconnected.
int open(int unit, const std::string& path, Status status, Action action);
// Opens an existing file for reading forward on a unit, streamed (see
// io::TextReader::streamed): for forcing files that may be far larger than
// the memory a run needs. The same statuses as open.
int open_streamed(int unit, const std::string& path);

bool is_open(int unit);
// Name of the file connected to the unit; empty when none.
const std::string& path(int unit);

// Appends the text and a line end to the unit's buffer.
void write_line(int unit, std::string_view text);
// Appends raw bytes, no line end.
void write(int unit, std::string_view text);

void flush(int unit);
void close(int unit);
// Back to the start of the file: the reader starts again at line 1 and the
// next write replaces the file's content.
void rewind(int unit);
// Flushes, then cuts the file at the byte offset and positions the unit at
// its new end.
void truncate(int unit, std::uint64_t byte_offset);
// Byte offset at which the next write lands.
std::uint64_t position(int unit);

// The file of a unit opened for Read or ReadWrite, as it stood when the unit
// was opened; reading advances it. A unit that is not open is opened as
// "fort.<unit>" with status Old first.
io::TextReader& reader(int unit);

// Flushes and closes every unit and flushes the screen. Never throws: returns
// 0, or 2 when a file could not be written (already reported on the error
// stream).
int close_all() noexcept;

// Renames a closed file over another in the same directory, replacing it in
// one step: 0, or the system error number. remove_file: 0, or the error number.
int rename_file(const std::string& from, const std::string& to);
int remove_file(const std::string& path);
// Waits until the system has put the entries of the folder that holds path
// (a rename into it) on the disk: 0, or the system error number.
int sync_folder_of(const std::string& path);

// Reports a failed file operation on the error stream as
// "<what> '<path>': <reason>" (no reason part when reason is empty) and ends
// the run with exit status 2.
[[noreturn]] void file_error(std::string_view what, std::string_view path, std::string_view reason = {});

}  // namespace io::units
