// Namelist groups: "&name key = value ... /" blocks in a text file.
//
// The run control file carries optional namelist groups that may stand
// anywhere in it; the weir and schedule set-up parses one group text per data
// line. A caller declares a group as a table of keys, each bound to the module
// variable it sets, and asks for the group by name:
//
//     const io::namelist::Key keys[] = {
//         {"WindDragLimit", &wind::WindDragLimit},
//         {"DragLawString", &wind::draglawstring, 10},
//         {"rhoAir", &global::rhoair},
//     };
//     io::namelist::Result r = io::namelist::read_group(file, "metControl", keys);
//
// Every search starts at the start of the text and reads the first group of
// that name, so groups are read independently of each other and in any order;
// the reader's position is not used or moved. Groups of other names are
// passed over unread.
//
// Syntax. A group opens with "&" and its name as the first non-blank item of
// a line; the name must match whole (letter case ignored). Items follow as
// key = value, separated by blanks, tabs, commas or line ends, and "/" closes
// the group. Keys are matched without regard to letter case; a key given
// twice takes the last value; keys not given keep their values. "!" outside a
// quoted text starts a comment to the end of the line. An empty value
// ("key = ," or "key = /") leaves the variable as it is. Values:
//   - integer: optional sign and digits only, within 32 bits;
//   - real: optional sign, digits with an optional point, an optional
//     exponent with E, e, D or d; an integer form is a real too;
//   - logical: an optional ".", then T or F in either case, then anything
//     (T, .true., F, .FALSE. all read);
//   - text: between apostrophes or double quotes on one line, a doubled
//     quote standing for one. A text longer than the key's declared length
//     is cut to it (as a fixed-length text variable would hold it) and the
//     key is listed in Result::cut_texts; the stored value has no blank
//     padding and no trailing blanks, which carry no meaning in such a text.
// Every key is a scalar: a second value for one key is a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace io {
class TextReader;
}

namespace io::namelist {

// One key of a group and the variable it sets. For a text, text_length is
// the declared length of the variable (0: no limit).
struct Key {
    std::string_view name;
    std::variant<std::int32_t*, double*, bool*, std::string*> target;
    std::size_t text_length = 0;
};

// Search statuses. Zero: found and read; negative: not in the file (or found
// at its very end, below); positive:
// a fault inside the group (or, for read_group_file, an unreadable file).
inline constexpr int found = 0;
inline constexpr int not_found = -1;
// Read, but closed by "/" as the very last byte of the file, with no line
// end after it: the keys hold their values, yet the status is negative, as
// for a read that met the end of the file; callers report it apart.
inline constexpr int found_at_end_of_file = -2;
inline constexpr int unknown_key = 1;       // a key the group does not have
inline constexpr int unreadable_value = 2;  // a value not of the key's type
inline constexpr int malformed_item = 3;    // not of the form key = value
inline constexpr int not_closed = 4;        // no "/" before the end of the file or the next group
inline constexpr int unreadable_file = 5;   // read_group_file could not read the file

struct Result {
    int status = not_found;
    // Found: the line of "&group". Fault: the line of the fault. Not found: 0.
    long line = 0;
    // For a fault: file (when known), line, and what went wrong, naming the
    // key and the value. Empty otherwise.
    std::string message;
    // Text keys whose value was longer than the declared length and was cut.
    std::vector<std::string> cut_texts;
};

// Reads a group from an in-memory text. Keys read before a fault keep the
// values given; the faulty one and those after it are left as they were.
Result read_group(std::string_view text, std::string_view group, std::span<const Key> keys);
// Reads a group from a loaded file; messages name the file.
Result read_group(const TextReader& file, std::string_view group, std::span<const Key> keys);
// Loads the file and reads the group; a file that cannot be read gives
// unreadable_file.
Result read_group_file(const std::string& path, std::string_view group, std::span<const Key> keys);

}  // namespace io::namelist
