// Edit-descriptor formats: parsed once, applied to values for output and to
// fixed-column records for input.
//
// Every formatted line the model writes (log echoes, framed input errors,
// time-series headers and records, solver reports) goes through format() or
// format_append() with a Format kept as a `static const` at the call site, so
// the text is parsed once per run. Formatted reads of fixed-column input lines
// go through read_format(). The units layer adds the final line end; records
// inside one write are joined by '\n' here.
//
// Output: nX, Tn, TLn, TRn, "/", ":", quoted texts (both quote kinds, a doubled
// quote stands for one), nH texts, Iw[.m], Fw.d, Ew.d[Ee], Dw.d, ESw.d[Ee],
// ENw.d[Ee], Gw.d[Ee], Aw/A, Lw/L, kP scale factor, S/SP/SS, BN/BZ, repeat
// counts and nested groups, format reversion. Case and blanks between items do
// not matter; commas between items are optional.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace io {

class TextReader;

// One value for a formatted or free-form write. A text is held by reference:
// the characters must outlive the write call (they do for the arguments of a
// single call expression).
class Value {
public:
    enum class Kind : std::uint8_t { int32, int64, real64, real32, logical, text };

    Value(int v) noexcept : kind_(Kind::int32) { u_.i = v; }
    Value(long v) noexcept : kind_(Kind::int64) { u_.i = v; }
    Value(long long v) noexcept : kind_(Kind::int64) { u_.i = v; }
    Value(double v) noexcept : kind_(Kind::real64) { u_.r = v; }
    Value(float v) noexcept : kind_(Kind::real32) { u_.r = v; }
    Value(bool v) noexcept : kind_(Kind::logical) { u_.b = v; }
    Value(const char* s) noexcept : Value(std::string_view(s)) {}
    Value(std::string_view s) noexcept : kind_(Kind::text) {
        u_.t.p = s.data();
        u_.t.n = s.size();
    }
    Value(const std::string& s) noexcept : Value(std::string_view(s)) {}
    // Any other pointer would silently become a logical.
    template <class T>
        requires(!std::is_same_v<std::remove_cv_t<T>, char>)
    Value(T*) = delete;

    Kind kind() const noexcept { return kind_; }
    bool is_integer() const noexcept { return kind_ == Kind::int32 || kind_ == Kind::int64; }
    bool is_real() const noexcept { return kind_ == Kind::real64 || kind_ == Kind::real32; }
    std::int64_t as_integer() const noexcept { return u_.i; }
    // A 4-byte real is held widened; the widening is exact.
    double as_real() const noexcept { return u_.r; }
    bool as_logical() const noexcept { return u_.b; }
    std::string_view as_text() const noexcept { return {u_.t.p, u_.t.n}; }

private:
    union {
        std::int64_t i;
        double r;
        bool b;
        struct {
            const char* p;
            std::size_t n;
        } t;
    } u_;
    Kind kind_;
};

// A variable that a formatted read fills.
using Target = std::variant<std::int32_t*, std::int64_t*, double*, float*, std::string*, bool*>;

// One element of a parsed format.
struct FormatItem {
    enum class Op : std::uint8_t {
        text,         // quoted or H text, texts[text_pos, text_pos + text_len)
        skip,         // nX and TRn: move right w columns
        tab,          // Tn: move to column w
        tab_left,     // TLn: move left w columns
        slash,        // end of record, rep times
        colon,        // stop here when no values are left
        scale,        // kP, k in w
        sign_plus,    // SP
        sign_default, // S and SS
        blank_null,   // BN
        blank_zero,   // BZ
        group_open,   // rep times the items up to the matching close
        group_close,
        int_,         // Iw[.m]
        fixed,        // Fw.d
        expo,         // Ew.d[Ee]
        expo_d,       // Dw.d
        sci,          // ESw.d[Ee]
        eng,          // ENw.d[Ee]
        general,      // Gw.d[Ee]
        alpha,        // Aw / A
        logical,      // Lw / L
    };
    Op op = Op::text;
    bool has_w = false;  // A and L may come without a width
    bool has_m = false;
    int rep = 1;
    int w = 0;
    int d = 0;
    int e = 0;  // exponent digits, 0 when not given
    int m = 0;
    std::uint32_t text_pos = 0;
    std::uint32_t text_len = 0;
    std::uint32_t match = 0;  // partner of a group parenthesis

    bool is_data() const noexcept { return op >= Op::int_; }
};

class Format {
public:
    // Parses the format text. A malformed format is a programming error and
    // throws std::invalid_argument naming the text and the column.
    explicit Format(std::string_view text);

    const std::vector<FormatItem>& items() const noexcept { return items_; }
    std::string_view texts() const noexcept { return texts_; }
    // Item where format reversion resumes (the last top-level group, else
    // the first item).
    std::size_t reversion() const noexcept { return reversion_; }
    bool reversion_has_data() const noexcept { return reversion_has_data_; }
    const std::string& source() const noexcept { return source_; }

private:
    std::vector<FormatItem> items_;
    std::string texts_;
    std::string source_;
    std::size_t reversion_ = 0;
    bool reversion_has_data_ = false;
};

// Writes the values through the format. Records are joined by '\n', with no
// line end after the last one. A value whose kind does not suit its
// descriptor (an integer under F, a real under I, ...) or values left over
// when the format has no data descriptor to take them throw
// std::invalid_argument.
std::string format(const Format& f, std::span<const Value> values);
void format_append(std::string& out, const Format& f, std::span<const Value> values);

template <class... A>
    requires(std::is_constructible_v<Value, const A&> && ...)
std::string format(const Format& f, const A&... values) {
    const Value v[sizeof...(A) + 1] = {Value(values)..., Value(0)};
    return format(f, std::span<const Value>(v, sizeof...(A)));
}

template <class... A>
    requires(std::is_constructible_v<Value, const A&> && ...)
void format_append(std::string& out, const Format& f, const A&... values) {
    const Value v[sizeof...(A) + 1] = {Value(values)..., Value(0)};
    format_append(out, f, std::span<const Value>(v, sizeof...(A)));
}

// Formatted input. Fields are taken by column; a record shorter than the
// format reads as if padded with blanks, and a blank numeric field reads as 0.
// Fw.d (and E, D, G) without a decimal point in the field takes its last d
// digits as decimals. Returns 0 when every target was filled, the 1-based
// number of the first target whose field cannot be read (that target keeps
// its value), or -1 when the format needs more records than there are
// ("/" or reversion). A descriptor that does not suit its target throws
// std::invalid_argument.
//
// One record only:
int read_format(const Format& f, std::string_view record, std::span<const Target> targets);
// Starting at the next line of the reader, as many lines as the format uses:
int read_format(const Format& f, TextReader& reader, std::span<const Target> targets);

inline int read_format(const Format& f, std::string_view record, std::initializer_list<Target> targets) {
    return read_format(f, record, std::span<const Target>(targets.begin(), targets.size()));
}
inline int read_format(const Format& f, TextReader& reader, std::initializer_list<Target> targets) {
    return read_format(f, reader, std::span<const Target>(targets.begin(), targets.size()));
}

}  // namespace io
