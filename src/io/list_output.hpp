// Free-form output: the layout of a line written without a format.
//
// Wherever the model writes "in free form" (start-up echoes, directory lines,
// some log lines) the line is built here and handed to a unit. The line
// begins with one blank and every further item is preceded by one blank,
// except a text that directly follows another text. Texts are written
// unchanged, logicals as T or F, a 4-byte integer right-aligned in 11
// columns and an 8-byte one in 20. An 8-byte real takes 25 columns with 17
// significant digits: fixed-point right-aligned in the first 20 columns and
// 5 blanks after it when the value is 0 or 0.1 <= |v| < 10^17 after
// rounding, else d.ddddddddddddddddE+xxx right-aligned in all 25. A 4-byte
// real is laid out the same way in 16 columns with 9 significant digits
// (fixed-point in 12 columns and 4 blanks for 0 or 0.1 <= |v| < 10^9, else a
// two-digit exponent). NaN and Infinity are right-aligned in the whole field.
#pragma once

#include <span>
#include <string>
#include <type_traits>

#include "io/format.hpp"

namespace io {

// One line, without a line end; no items gives an empty line.
std::string list_line(std::span<const Value> values);
void list_append(std::string& out, std::span<const Value> values);

template <class... A>
    requires(std::is_constructible_v<Value, const A&> && ...)
std::string list_line(const A&... values) {
    const Value v[sizeof...(A) + 1] = {Value(values)..., Value(0)};
    return list_line(std::span<const Value>(v, sizeof...(A)));
}

// One value in its free-form layout without the blanks around it, for a
// message that names the value: "NaN", "-Infinity", "0.50000000000000000".
std::string value_text(const Value& value);

}  // namespace io
