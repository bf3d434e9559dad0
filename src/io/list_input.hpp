// Free-form (list-directed) input, fixed-width text lines and the read-error
// report.
//
// Every parameter line of the text inputs (the run control file, the mesh,
// the nodal attributes, forcing files) is read here from an io::TextReader.
// A read starts at the next unread line, takes as many values as its targets
// need, crossing line ends, and skips the rest of its last line, so
// descriptive text may follow the values. Blanks, tabs and commas separate
// values; two commas with nothing between give a null value (the target keeps
// its value); "r*c" stands for r copies of c and "r*" for r null values; "/"
// ends the read early, the remaining targets keep their values.
//
// Two forms of every read: the guarded try_ form hands back a ReadResult and
// never stops, so the caller can give its own messages; the plain form ends
// the run on any fault with the report of report_read_error on the error
// stream and exit status 2. Other readers that need the same report (the
// formatted and namelist readers) call report_read_error too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "io/text_reader.hpp"

namespace io {

using ListTarget = std::variant<int32_t*, int64_t*, double*, float*, bool*, std::string*>;

// Values of ReadResult::status.
inline constexpr int read_ok = 0;
inline constexpr int read_end_of_file = -1;
inline constexpr int read_bad_value = 1;

struct ReadResult {
    int status = read_ok;  // 0 ok, -1 end of file, > 0 unreadable value
    long line = 0;         // line of the fault (at end of file, the last line)
    std::string value;     // the offending token
    std::string what;      // e.g. "cannot read 'abc' as an integer"
};

// Guarded free-form read: never stops; the caller decides.
ReadResult try_read_list(TextReader& in, std::span<const ListTarget> targets);
// Unguarded free-form read: any fault is reported and stops the run with 2.
void read_list(TextReader& in, std::span<const ListTarget> targets);

template <class... T>
ReadResult try_read_values(TextReader& in, T&... vars) {
    const std::array<ListTarget, sizeof...(T)> targets{ListTarget(&vars)...};
    return try_read_list(in, targets);
}

template <class... T>
void read_values(TextReader& in, T&... vars) {
    const std::array<ListTarget, sizeof...(T)> targets{ListTarget(&vars)...};
    read_list(in, targets);
}

// Conversion of one undelimited value (no quotes, no separators) to the type
// of its target, by the rules of the free-form reader; the target is left as
// it was unless the result is Ok. For readers of other layouts that share
// these value forms.
enum class Conversion { Ok, Bad, OutOfRange };
Conversion convert_value(std::string_view token, const ListTarget& target);

// Fixed-width text read, as a formatted "(A80)" read: the next whole line,
// cut to width or padded with blanks to width.
std::string read_text(TextReader& in, std::size_t width);
ReadResult try_read_text(TextReader& in, std::size_t width, std::string& out);

// Free-form read from a text held in memory (a command-line argument read as
// a number, say): the same rules, the text being a file of one line.
ReadResult try_read_string(std::string_view text, std::span<const ListTarget> targets);

template <class... T>
ReadResult try_read_string_values(std::string_view text, T&... vars) {
    const std::array<ListTarget, sizeof...(T)> targets{ListTarget(&vars)...};
    return try_read_string(text, targets);
}

// The one wording of a read fault: "At line 12 of file in/fort.15: cannot
// read 'abc' as an integer" ("In file ...: ..." when no line was read).
std::string read_error_text(std::string_view file_name, const ReadResult& result);
// Writes read_error_text on the error stream and stops the run with 2.
[[noreturn]] void report_read_error(const TextReader& in, const ReadResult& result);

// A count that needs more lines than the file has left (n lines, what the
// count is) would only meet the end of the file after arrays were sized by
// it: the same read error now, before any storage is claimed.
void require_lines(const TextReader& source, long long n, const std::string& what);

}  // namespace io
