// Text and number routines of module global. Each is self-contained; the
// conversions never fail: characters they do not expect are skipped or taken
// as described in the header, and values too large for the result saturate.
#include "global/utils.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "global/messages.hpp"
#include "io/units.hpp"

namespace global {

namespace {

constexpr double earth_radius = 6378206.4;
constexpr double deg2rad = 0.017453292519943295;

// Fixed-length text handling: leading blanks moved to the end, and a text
// cut or padded with blanks to a given length.
std::string left_adjust(std::string_view s) {
    std::size_t first = s.find_first_not_of(' ');
    std::string out(first == std::string_view::npos ? std::string_view{} : s.substr(first));
    out.resize(s.size(), ' ');
    return out;
}

std::string fit(std::string_view s, std::size_t length) {
    std::string out(s.substr(0, std::min(s.size(), length)));
    out.resize(length, ' ');
    return out;
}

// Digits of a text accumulated as a decimal integer, every other character
// skipped and any '-' recorded. The value stops growing at cap, so no text
// can overflow it.
std::int64_t accumulate_digits(std::string_view s, std::int64_t cap, bool& negative) {
    std::int64_t value = 0;
    for (char c : s) {
        if (c == '-') {
            negative = true;
        } else if (c >= '0' && c <= '9') {
            int digit = c - '0';
            value = value > (cap - digit) / 10 ? cap : 10 * value + digit;
        }
    }
    return value;
}

// The real conversions keep the integer part exact up to 18 digits; within
// the range of a 4-byte integer this is the same value as a2i gives.
constexpr std::int64_t wide_cap = 999'999'999'999'999'999;

// The trimmed text from its first non-blank character.
std::string_view significant_part(std::string_view s) {
    s = trim_trailing_blanks(s);
    std::size_t first = s.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view{} : s.substr(first);
}

// 10 raised to an integer power in 4-byte arithmetic, by repeated squaring
// (the usual way a real is raised to an integer power), so the result does
// not depend on the mathematical library.
float power_of_ten(std::int32_t exponent) {
    std::uint32_t n = exponent < 0 ? 0u - static_cast<std::uint32_t>(exponent) : static_cast<std::uint32_t>(exponent);
    float x = 10.0f;
    float y = (n % 2 != 0) ? x : 1.0f;
    while ((n >>= 1) != 0) {
        x = x * x;
        if (n % 2 != 0) y = y * x;
    }
    return exponent < 0 ? 1.0f / y : y;
}

// Shared body of a2f and a2d: Real is the arithmetic of the result, while
// the power of ten is always a 4-byte value.
template <typename Real>
Real text_to_real(std::string_view text) {
    std::string_view s = significant_part(text);
    std::size_t d = s.find('.');
    if (d == std::string_view::npos) {
        bool negative = false;
        std::int64_t value = accumulate_digits(s, wide_cap, negative);
        return negative ? -static_cast<Real>(value) : static_cast<Real>(value);
    }

    // 1. Integer part before the point; a '-' there is the sign.
    bool negative = false;
    Real b = static_cast<Real>(accumulate_digits(s.substr(0, d), wide_cap, negative));

    // 2. Fraction from the last character back to the one after the point;
    //    every character there is taken as a digit. An exponent letter ends
    //    the fraction and starts the exponent.
    std::size_t x = s.find('E');
    if (x == std::string_view::npos) x = s.find('e');
    std::size_t last = (x == std::string_view::npos) ? s.size() : x;
    Real f = 0;
    for (std::size_t p = last; p > d + 1; --p) {
        int code = static_cast<unsigned char>(s[p - 1]);
        f = (f + static_cast<Real>(code - '0')) / static_cast<Real>(10);
    }

    Real result = f + b;
    if (x != std::string_view::npos) {
        Real scale = static_cast<Real>(power_of_ten(a2i(s.substr(x + 1))));
        result = scale * result;
    }
    return negative ? -result : result;
}

}  // namespace

std::string touppercase(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string tolowercase(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

namespace {

// The running-scale sum; the scale starts at 1, so it guards against
// overflow only.
double scaled_norm(std::span<const double> x, double factor, double& largest) {
    double scale = 1.0;
    double sum = 0.0;
    largest = 0.0;
    for (double element : x) {
        if (element == 0.0) continue;
        double c = element * factor;
        largest = std::max(largest, std::abs(element));
        if (std::abs(c) > scale) {
            double r = scale / c;
            sum = 1.0 + sum * (r * r);
            scale = std::abs(c);
        } else {
            double r = c / scale;
            sum = sum + r * r;
        }
    }
    return scale * std::sqrt(sum);
}

}  // namespace

double hyloma_norm2(std::span<const double> x) {
    double largest = 0.0;
    double norm = scaled_norm(x, 1.0, largest);
    // With every element below 2^-480 the squares may underflow and the sum
    // lose them; such a vector is summed again scaled by an exact power of
    // two. For any larger element the squares lost are below the last bit.
    constexpr double tiny = 0x1p-480;
    constexpr double lift = 0x1p600;
    if (largest > 0.0 && largest < tiny) norm = scaled_norm(x, lift, largest) / lift;
    return norm;
}

std::int32_t a2i(std::string_view s) {
    bool negative = false;
    constexpr std::int64_t limit = std::int64_t{1} << 31;
    std::int64_t value = accumulate_digits(significant_part(s), limit, negative);
    if (negative) return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

float a2f(std::string_view s) { return text_to_real<float>(s); }

double a2d(std::string_view s) { return text_to_real<double>(s); }

std::int32_t front_trim(std::string_view s) {
    std::size_t first = s.find_first_not_of(' ');
    return first == std::string_view::npos ? 1 : static_cast<std::int32_t>(first + 1);
}

std::string i2a(std::int32_t n) { return std::to_string(n); }

std::string d2a(double x) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, x).ptr);
}

std::string compact(std::string_view s) {
    ScopedSource source("compact");
    std::string adjusted = left_adjust(s);
    std::string out;
    out.reserve(s.size());
    bool in_run = false;
    for (char ch : trim_trailing_blanks(adjusted)) {
        auto code = static_cast<unsigned char>(ch);
        if (code == ' ' || code == '\t') {
            if (!in_run) out += ' ';
            in_run = true;
        } else if (code > ' ') {
            out += ch;
            in_run = false;
        }
        // Other control characters are dropped and do not end a run.
    }
    return left_adjust(fit(out, s.size()));
}

std::array<std::string, 3> parse(std::string_view line) {
    ScopedSource source("parse");
    std::array<std::string, 3> fields;
    std::string buf = compact(left_adjust(fit(line, parse_line_length)));

    // 1. The two coordinate words: each ends at the earliest blank, tab or
    //    comma that is not the first character.
    for (int k = 0; k < 2; ++k) {
        std::size_t sep = std::string::npos;
        for (char c : {' ', '\t', ','}) {
            std::size_t p = buf.find(c);
            if (p != std::string::npos && p > 0) sep = std::min(sep, p);
        }
        if (sep == std::string::npos) {
            fields[k] = fit("", parse_field_length);
            continue;
        }
        fields[k] = fit(significant_part(std::string_view(buf).substr(0, sep)), parse_field_length);
        buf = compact(left_adjust(fit(std::string_view(buf).substr(sep + 1), parse_line_length)));
    }

    // 2. The comment: one leading '!' skipped, then up to the next '!'.
    std::string_view rest(buf);
    if (!rest.empty() && rest.front() == '!') rest.remove_prefix(1);
    rest = rest.substr(0, rest.find('!'));
    std::size_t first = rest.find_first_not_of(' ');
    rest = first == std::string_view::npos ? std::string_view{} : rest.substr(first);
    fields[2] = fit(rest, parse_field_length);
    return fields;
}

std::int32_t version_number(std::int32_t major, std::int32_t minor, std::int32_t revision) {
    // Packed as unsigned bits so that no value can overflow.
    std::uint32_t packed = (static_cast<std::uint32_t>(major) << 20) | (static_cast<std::uint32_t>(minor) << 10) |
                           static_cast<std::uint32_t>(revision);
    return static_cast<std::int32_t>(packed);
}

bool cmp_version_numbers(std::int32_t a, std::int32_t b) {
    return (static_cast<std::uint32_t>(a) >> 10) == (static_cast<std::uint32_t>(b) >> 10);
}

void getformatinteger(std::string_view word, std::int32_t& code) {
    struct FormatWord {
        std::string_view word;
        std::int32_t code;
    };
    static constexpr FormatWord table[] = {
        {"OFF", 0},          {"ASCII", 1},   {"BINARY", 2}, {"NETCDF3", 3},
        {"SPARSE_ASCII", 4}, {"NETCDF4", 5}, {"XDMF", 7},
    };
    // The word is a text of 20 characters.
    std::string_view key = trim_trailing_blanks(word.substr(0, std::min<std::size_t>(word.size(), 20)));
    for (const FormatWord& entry : table) {
        if (entry.word == key) {
            code = entry.code;
            return;
        }
    }
    std::string line = "WARNING: Unrecognized format ";
    line.append(key);
    line.append(".");
    io::units::write_line(6, line);
}

double sphericaldistance(double dlon, double dlat, double lat1, double lat2) {
    double sin_lat = std::sin(dlat / 2.0);
    double sin_lon = std::sin(dlon / 2.0);
    double h = sin_lat * sin_lat + std::cos(lat1 * deg2rad) * std::cos(lat2 * deg2rad) * (sin_lon * sin_lon);
    // Rounding can lift h just above 1 for nearly antipodal points, where
    // asin would give NaN; the distance there is half the circumference.
    if (h > 1.0) h = 1.0;
    return 2.0 * earth_radius * std::asin(std::sqrt(h));
}

}  // namespace global
