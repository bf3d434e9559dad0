// Free-form reads from the program's standard input, for the values a run
// asks for at the keyboard (the shape parameters of a generated vertical
// grid).
//
// Standard input is read a line at a time, only when a read needs a line,
// so a prompt written just before the read is seen before anything is
// typed, and a pipe or a file given as standard input answers the prompts in
// order. A read takes its values by the rules of the free-form reader
// (io/list_input.hpp): it crosses empty lines, a null value (a lone "," or
// "/") keeps the target's value, and the rest of the read's last line is
// skipped. End of input and an unreadable value are handed back to the
// caller, which gives its own messages.
#pragma once

#include <array>
#include <cstdio>
#include <span>
#include <string>

#include "io/list_input.hpp"

namespace io {

// What messages call the source.
inline const std::string standard_input_name = "standard input";

// A guarded read of the targets from standard input; ReadResult::line
// counts the lines of standard input read so far.
ReadResult try_read_standard_input(std::span<const ListTarget> targets);

template <class... T>
ReadResult try_read_standard_input_values(T&... vars) {
    const std::array<ListTarget, sizeof...(T)> targets{ListTarget(&vars)...};
    return try_read_standard_input(targets);
}

// The stream read as standard input (a pipe or a file opened by a test);
// nullptr: the process's own standard input. The line count starts again.
void set_standard_input(std::FILE* stream);

}  // namespace io
