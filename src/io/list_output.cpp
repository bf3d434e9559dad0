// Free-form output lines (layout described in list_output.hpp).
#include "io/list_output.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

namespace io {

namespace {

// A text longer than width is appended whole, never cut.
void put_right(std::string& out, const char* s, std::size_t n, std::size_t width) {
    if (width > n) out.append(width - n, ' ');
    out.append(s, n);
}

// A real with `sig` significant digits: fixed-point right-aligned in
// fixed_width columns followed by exp_digits + 2 blanks, or the exponent form
// right-aligned in the whole field.
void put_real(std::string& out, double v, int sig, std::size_t fixed_width, int exp_digits) {
    // Both forms fill the same field: 20 + 3 + 2 = 25 columns for real64, 12 + 2 + 2 = 16 for
    // real32.
    const std::size_t field = fixed_width + static_cast<std::size_t>(exp_digits) + 2;
    if (std::isnan(v)) return put_right(out, "NaN", 3, field);
    if (std::isinf(v)) {
        const char* s = v < 0 ? "-Infinity" : "Infinity";
        return put_right(out, s, std::strlen(s), field);
    }
    char buf[64];
    std::size_t n = 0;
    // signbit rather than a comparison with zero, so negative zero keeps its minus sign.
    if (std::signbit(v)) buf[n++] = '-';
    const double a = std::fabs(v);
    int x = 0;
    char sci[40];
    const char* sci_end = sci;
    if (a != 0.0) {
        // One digit before the point and sig - 1 after it. The exponent is read back from this
        // rounded text, so a value that rounds up to the next power of ten is laid out by its new
        // exponent.
        sci_end = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, sig - 1).ptr;
        const char* e = static_cast<const char*>(std::memchr(sci, 'e', static_cast<std::size_t>(sci_end - sci)));
        // from_chars accepts a minus sign but no plus, so "e+02" is read from the 0 and "e-05"
        // from the minus.
        std::from_chars(e + (e[1] == '+' ? 2 : 1), sci_end, x);
        sci_end = e;
    }
    // With sig = 17 this takes values from 0.1 up to below 1e17. The longest result, a sign, "0."
    // and 17 digits, fills the 20 columns exactly.
    if (a == 0.0 || (x >= -1 && x <= sig - 1)) {
        // Fixed-point with the same significant digits: the point moves to
        // after digit x + 1 (zero has sig - 1 decimals).
        if (a == 0.0) {
            buf[n++] = '0';
            buf[n++] = '.';
            std::memset(buf + n, '0', static_cast<std::size_t>(sig - 1));
            n += static_cast<std::size_t>(sig - 1);
        } else {
            char digits[24];
            std::size_t nd = 0;
            for (const char* p = sci; p < sci_end; ++p)
                if (*p != '.') digits[nd++] = *p;
            if (x < 0) buf[n++] = '0';
            // For 123.5 x is 2, so three digits go before the point. For 0.5 x is -1, so none do,
            // and the zero written above stands there instead.
            const std::size_t before = static_cast<std::size_t>(x + 1);
            std::memcpy(buf + n, digits, before);
            n += before;
            buf[n++] = '.';
            std::memcpy(buf + n, digits + before, nd - before);
            n += nd - before;
        }
        put_right(out, buf, n, fixed_width);
        out.append(static_cast<std::size_t>(exp_digits) + 2, ' ');
        return;
    }
    std::memcpy(buf + n, sci, static_cast<std::size_t>(sci_end - sci));
    n += static_cast<std::size_t>(sci_end - sci);
    buf[n++] = 'E';
    buf[n++] = x < 0 ? '-' : '+';
    char ex[8];
    const std::size_t ne = static_cast<std::size_t>(std::to_chars(ex, ex + sizeof ex, x < 0 ? -x : x).ptr - ex);
    // The exponent is padded with zeros to exp_digits: -5 becomes E-005 for real64 and E-05 for
    // real32.
    for (std::size_t k = ne; k < static_cast<std::size_t>(exp_digits); ++k) buf[n++] = '0';
    std::memcpy(buf + n, ex, ne);
    n += ne;
    put_right(out, buf, n, field);
}

void put_integer(std::string& out, std::int64_t v, std::size_t width) {
    char buf[24];
    const std::size_t n = static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf);
    put_right(out, buf, n, width);
}

}  // namespace

// Appends to what out already holds. A blank goes before each value except a text directly after
// another text, so "a", "b" and the int32 5 give " ab", a blank, and 5 right-aligned in 11
// columns. The first value of a call gets its blank even if an earlier call ended with a text.
void list_append(std::string& out, std::span<const Value> values) {
    bool after_text = false;
    for (const Value& v : values) {
        const bool text = v.kind() == Value::Kind::text;
        if (!(text && after_text)) out.push_back(' ');
        after_text = text;
        switch (v.kind()) {
        case Value::Kind::int32:
            put_integer(out, v.as_integer(), 11);
            break;
        case Value::Kind::int64:
            put_integer(out, v.as_integer(), 20);
            break;
        case Value::Kind::real64:
            // 17 significant digits are enough to read a binary64 back unchanged, and 9 are enough
            // for a binary32.
            put_real(out, v.as_real(), 17, 20, 3);
            break;
        case Value::Kind::real32:
            put_real(out, v.as_real(), 9, 12, 2);
            break;
        case Value::Kind::logical:
            out.push_back(v.as_logical() ? 'T' : 'F');
            break;
        case Value::Kind::text:
            out.append(v.as_text());
            break;
        }
    }
}

std::string list_line(std::span<const Value> values) {
    std::string out;
    list_append(out, values);
    return out;
}

// Formats the value as a line of its own, then strips the blanks at both ends, including those
// that follow a fixed-point real. A text value loses its own outer blanks too, and one of blanks
// alone comes back empty.
std::string value_text(const Value& value) {
    std::string text = list_line(std::span<const Value>(&value, 1));
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    text.erase(text.find_last_not_of(' ') + 1);
    return text.substr(first);
}

}  // namespace io
