// Edit-descriptor formats: the parser, the output engine and the formatted
// reader.
//
// A Format is a flat list of items with group parentheses linked to each other;
// applying it walks the list with a small stack of group repeat counts, so a
// large repeat count costs nothing until it is used. Numbers are converted
// with std::to_chars and std::from_chars at the exact precision the field
// needs, which rounds the exact binary value to nearest and is independent of
// the locale.
#include "io/format.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "io/text_reader.hpp"

namespace io {

using Op = FormatItem::Op;

// ---------------------------------------------------------------------------
// Parsing

namespace {

// Deepest level of parentheses, the outer pair counted as level one. The output and input walks
// size their group stacks from it, so the check in parse_group is what keeps their unchecked
// pushes inside those arrays.
constexpr int max_nesting = 64;
// The limit is tested after each digit, so the value before the next multiplication is at most
// 100'000'000 and v * 10 + 9 still fits a 32-bit int.
constexpr int max_number = 100'000'000;

// Maps ASCII letters only and leaves any other byte as it is, so the result does not depend on the
// locale.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Recursive descent over the format text: parse_list, parse_item and parse_group call each other
// once per nesting level and append to items and texts in the order of the text. Both belong to
// the caller, and s_ is only a view, so all three must outlive the parser. Malformed text leaves
// by exception from fail.
class Parser {
public:
    Parser(std::string_view s, std::vector<FormatItem>& items, std::string& texts)
        : s_(s), items_(items), texts_(texts) {}

    // Parses the whole text; returns the index of the last top-level group
    // opening, or items.size() when there is none.
    std::size_t parse() {
        // npos stays here when there is no group inside the outer parentheses; the Format
        // constructor then takes item 0 as the place to start again.
        std::size_t last_top_group = std::string_view::npos;
        if (peek() != '(') fail("expected '('");
        ++i_;
        parse_list(1, last_top_group);
        if (peek() != ')') fail("expected ')'");
        ++i_;
        // peek passes over trailing blanks, so "(I3) " is accepted while "(I3)x" is not.
        if (peek() != '\0') fail("text after the closing ')'");
        return last_top_group;
    }

private:
    [[noreturn]] void fail(const char* why) const {
        // The column counts from 1 and is held to one past the text, so a missing closing
        // parenthesis is reported just after the last character.
        throw std::invalid_argument("malformed format \"" + std::string(s_) + "\": " + why +
                                    " at column " + std::to_string(std::min(i_, s_.size()) + 1));
    }

    // Next significant character (blanks between items do not count), '\0'
    // at the end.
    char peek() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
        return i_ < s_.size() ? s_[i_] : '\0';
    }
    char peek_upper() { return upper(peek()); }

    // Returns false without touching v when no digit follows. Each digit is fetched through peek,
    // which moves i_ past blanks, so blanks inside a number do not end it: "I1 2" has the width
    // 12.
    bool number(int& v) {
        if (!is_digit(peek())) return false;
        v = 0;
        while (is_digit(peek())) {
            v = v * 10 + (s_[i_] - '0');
            if (v > max_number) fail("number too large");
            ++i_;
        }
        return true;
    }
    int required_number(const char* why) {
        int v = 0;
        if (!number(v)) fail(why);
        return v;
    }

    // The reference points into the vector and is good only until the next add, which may move the
    // items. Callers therefore finish one item before they start another, and groups are
    // remembered by index.
    FormatItem& add(Op op) {
        items_.push_back(FormatItem{});
        items_.back().op = op;
        return items_.back();
    }

    // Texts of all items share one string, and the item keeps position and length instead of a
    // pointer, since texts_ may move while it grows.
    void add_text(std::string_view t, int rep) {
        FormatItem& it = add(Op::text);
        it.rep = rep;
        it.text_pos = static_cast<std::uint32_t>(texts_.size());
        it.text_len = static_cast<std::uint32_t>(t.size());
        texts_.append(t);
    }

    void parse_list(int depth, std::size_t& last_top_group) {
        for (;;) {
            char c = peek();
            if (c == ')') return;
            if (c == '\0') fail("missing ')'");
            // Commas are skipped wherever an item could begin and are never required, which is
            // what lets "1PE12.4" parse as a scale factor followed by a real descriptor.
            if (c == ',') {
                ++i_;
                continue;
            }
            parse_item(depth, last_top_group);
        }
    }

    // Reads s_ directly instead of through peek, because blanks inside quotes are part of the
    // text. i_ must stand on the opening quote, where the peek in parse_item left it.
    void parse_quoted() {
        const char q = s_[i_++];
        std::string t;
        for (;;) {
            if (i_ >= s_.size()) fail("unterminated text");
            char c = s_[i_++];
            if (c == q) {
                // A doubled quote stands for one quote character: 'it''s' gives it's. The other
                // kind of quote needs no doubling.
                if (i_ < s_.size() && s_[i_] == q) {
                    t.push_back(q);
                    ++i_;
                    continue;
                }
                break;
            }
            t.push_back(c);
        }
        add_text(t, 1);
    }

    void parse_group(int rep, int depth, std::size_t& last_top_group) {
        if (depth >= max_nesting) fail("groups nested too deeply");
        ++i_;
        const std::size_t open = items_.size();
        // Only groups directly inside the outer parentheses count, and each later one overwrites
        // the earlier, so the last one remains. In "(I3,2(F6.2),(A))" that is the group holding A.
        if (depth == 1) last_top_group = open;
        add(Op::group_open).rep = rep;
        parse_list(depth + 1, last_top_group);
        if (peek() != ')') fail("expected ')'");
        ++i_;
        add(Op::group_close).match = static_cast<std::uint32_t>(open);
        // The opening item is found again by index because parse_list may have moved the vector.
        // Both ends now hold the index of the other.
        items_[open].match = static_cast<std::uint32_t>(items_.size() - 1);
    }

    // w.d and the optional Ee of a real descriptor.
    void real_fields(FormatItem& it, bool allow_exponent) {
        it.w = required_number("expected a field width");
        it.has_w = true;
        if (peek() != '.') fail("expected '.d'");
        ++i_;
        it.d = required_number("expected the number of digits");
        if (allow_exponent && peek_upper() == 'E') {
            // An E after the digits belongs to this descriptor only if a number follows. In
            // "E12.4ES10.2" the E is followed by S, so the position goes back and ES starts a new
            // item; in "E12.4E3" it sets three exponent digits.
            std::size_t save = i_;
            ++i_;
            if (is_digit(peek())) {
                it.e = required_number("expected exponent digits");
                if (it.e == 0) fail("zero exponent digits");
            } else {
                i_ = save;
            }
        }
        // Of the real descriptors only F may have width 0, which on output means as wide as the
        // number needs.
        if (it.w == 0 && it.op != Op::fixed) fail("zero field width");
    }

    // Takes the descriptor letter at i_ and its fields. A count read before S, T or B also ends up
    // here and fails as an unknown descriptor, since those take no repeat count.
    void parse_data(int rep) {
        if (rep == 0) fail("zero repeat count");
        const char c = peek_upper();
        ++i_;
        switch (c) {
        case 'I': {
            FormatItem& it = add(Op::int_);
            it.rep = rep;
            it.w = required_number("expected a field width");
            it.has_w = true;
            if (peek() == '.') {
                ++i_;
                it.m = required_number("expected the minimum digits");
                it.has_m = true;
            }
            return;
        }
        case 'F': {
            FormatItem& it = add(Op::fixed);
            it.rep = rep;
            real_fields(it, false);
            return;
        }
        case 'E': {
            Op op = Op::expo;
            if (peek_upper() == 'S') {
                op = Op::sci;
                ++i_;
            } else if (peek_upper() == 'N') {
                op = Op::eng;
                ++i_;
            }
            FormatItem& it = add(op);
            it.rep = rep;
            real_fields(it, true);
            return;
        }
        case 'D': {
            FormatItem& it = add(Op::expo_d);
            it.rep = rep;
            real_fields(it, false);
            return;
        }
        case 'G': {
            FormatItem& it = add(Op::general);
            it.rep = rep;
            real_fields(it, true);
            return;
        }
        case 'A':
        case 'L': {
            FormatItem& it = add(c == 'A' ? Op::alpha : Op::logical);
            it.rep = rep;
            // The width of A and L is optional. has_w keeps "no width" apart from any number, and
            // both walks treat the two cases differently.
            it.has_w = number(it.w);
            if (it.has_w && it.w == 0) fail("zero field width");
            return;
        }
        default:
            // Steps back onto the letter so that the reported column is that of the unknown
            // descriptor.
            --i_;
            fail("unknown edit descriptor");
        }
    }

    void parse_item(int depth, std::size_t& last_top_group) {
        char c = peek();
        if (c == '\'' || c == '"') return parse_quoted();
        if (c == '/') {
            ++i_;
            add(Op::slash);
            return;
        }
        if (c == ':') {
            ++i_;
            add(Op::colon);
            return;
        }
        if (c == '-' || c == '+') {
            ++i_;
            int k = required_number("expected a scale factor");
            if (peek_upper() != 'P') fail("expected 'P'");
            ++i_;
            // The scale item carries its signed factor in w; the walks copy it into their running
            // scale, where it stays until the next P.
            add(Op::scale).w = (c == '-') ? -k : k;
            return;
        }
        int n = 0;
        const bool has_n = number(n);
        c = peek_upper();
        if (has_n) {
            switch (c) {
            case 'P':
                ++i_;
                add(Op::scale).w = n;
                return;
            case '(':
                // A zero count would still run the group once, because the walks test the count
                // only at the closing item, so it is refused here.
                if (n == 0) fail("zero repeat count");
                return parse_group(n, depth, last_top_group);
            case '/':
                if (n == 0) fail("zero repeat count");
                ++i_;
                add(Op::slash).rep = n;
                return;
            case 'X':
                ++i_;
                add(Op::skip).w = n;
                return;
            case 'H': {
                ++i_;
                // The n characters after H are taken as they stand, blanks and quotes included, so
                // they are cut from s_ without peek and the length is checked first.
                if (i_ + static_cast<std::size_t>(n) > s_.size()) fail("H text runs past the end");
                add_text(s_.substr(i_, static_cast<std::size_t>(n)), 1);
                i_ += static_cast<std::size_t>(n);
                return;
            }
            default:
                return parse_data(n);
            }
        }
        switch (c) {
        case '(':
            return parse_group(1, depth, last_top_group);
        case 'X':
            ++i_;
            add(Op::skip).w = 1;
            return;
        case 'T': {
            ++i_;
            char c2 = peek_upper();
            Op op = Op::tab;
            if (c2 == 'L' || c2 == 'R') {
                ++i_;
                // TRn is the same movement as nX and shares its item; TLn needs its own because it
                // must stop at column 1.
                op = (c2 == 'L') ? Op::tab_left : Op::skip;
            }
            int v = required_number("expected a column");
            // Columns count from 1 and the walks store w - 1 in an unsigned position, so T0 would
            // wrap round to a huge column.
            if (op == Op::tab && v == 0) fail("column 0");
            add(op).w = v;
            return;
        }
        case 'S': {
            ++i_;
            char c2 = peek_upper();
            if (c2 == 'P') {
                ++i_;
                add(Op::sign_plus);
            } else {
                // S and SS both return to writing no plus sign.
                if (c2 == 'S') ++i_;
                add(Op::sign_default);
            }
            return;
        }
        case 'B': {
            ++i_;
            char c2 = peek_upper();
            if (c2 != 'N' && c2 != 'Z') fail("expected BN or BZ");
            ++i_;
            add(c2 == 'N' ? Op::blank_null : Op::blank_zero);
            return;
        }
        default:
            return parse_data(1);
        }
    }

    std::string_view s_;
    std::size_t i_ = 0;
    std::vector<FormatItem>& items_;
    std::string& texts_;
};

}  // namespace

Format::Format(std::string_view text) : source_(text) {
    // The parser fills items_ and texts_ of this object directly; if it throws, construction fails
    // and no half-built Format exists.
    Parser p(text, items_, texts_);
    const std::size_t last_top_group = p.parse();
    // The item at which both walks resume when the end is reached with values or targets left. It
    // is the opening item of the last top-level group, so that group's repeat count applies
    // afresh.
    reversion_ = (last_top_group == std::string_view::npos) ? 0 : last_top_group;
    // Without a data descriptor from that point on, starting again would consume nothing and the
    // walk would never end; the walks use this flag to throw instead.
    reversion_has_data_ =
        std::any_of(items_.begin() + static_cast<std::ptrdiff_t>(reversion_), items_.end(),
                    [](const FormatItem& it) { return it.is_data(); });
}

// ---------------------------------------------------------------------------
// Output

namespace {

[[noreturn]] void kind_mismatch(const Format& f, const char* what) {
    throw std::invalid_argument("format \"" + f.source() + "\": " + what);
}

// The record being written: characters go at the current column, which X and
// T may have moved past the end (the gap fills with blanks once something is
// written there) or back into the record (the new characters replace).
struct RecordWriter {
    std::string& out;
    // Offset in out where the current record begins. pos counts from here, so T and TL can never
    // reach text that was in the string before, nor an earlier record.
    std::size_t start;
    std::size_t pos = 0;

    void put(const char* s, std::size_t n) {
        const std::size_t len = out.size() - start;
        if (pos == len) {
            out.append(s, n);
        } else if (pos > len) {
            out.append(pos - len, ' ');
            out.append(s, n);
        } else {
            // Overwrites the part that overlaps the record and appends the remainder. With len 5,
            // pos 3 and n 4, two characters are replaced and two are added.
            const std::size_t over = std::min(n, len - pos);
            std::memcpy(out.data() + start + pos, s, over);
            out.append(s + over, n - over);
        }
        pos += n;
    }
    void put_blanks(std::size_t n) {
        const std::size_t len = out.size() - start;
        if (pos >= len) {
            // pos moves first, so the single append covers both a gap left by X or T and the n
            // blanks: with len 4, pos 6 and n 3 it adds five and ends at 9.
            pos += n;
            out.append(pos - len, ' ');
        } else {
            for (std::size_t k = 0; k < n; ++k) put(" ", 1);
        }
    }
    // s right-aligned in w columns; w == 0 means as wide as s.
    void put_right(const char* s, std::size_t n, int w) {
        const std::size_t width = static_cast<std::size_t>(w);
        if (w > 0 && width > n) put_blanks(width - n);
        put(s, n);
    }
    void stars(int w) {
        const std::size_t len = out.size() - start;
        // A field of width 0 has no width to fill, so a number that cannot be written there shows
        // as one asterisk.
        const std::size_t n = static_cast<std::size_t>(w > 0 ? w : 1);
        if (pos == len) {
            out.append(n, '*');
            pos += n;
        } else {
            for (std::size_t k = 0; k < n; ++k) put("*", 1);
        }
    }
    void end_record() {
        out.push_back('\n');
        // The next record starts after the newline. This must follow the push_back, otherwise
        // column 1 would be the newline itself.
        start = out.size();
        pos = 0;
    }
};

// A numeric field under construction: sign, an optional leading zero that is
// dropped when the field is one column too narrow, and the rest.
struct NumberText {
    // Size of body. The add functions do not check it, so whoever builds a number must first make
    // sure the text fits, as fixed_text, expo_text and add_exponent do.
    static constexpr std::size_t cap = 400;
    char sign = 0;
    bool optional_zero = false;
    std::size_t len = 0;
    char body[cap];

    void add(char c) { body[len++] = c; }
    void add(const char* s, std::size_t n) {
        std::memcpy(body + len, s, n);
        len += n;
    }
    void add_zeros(std::size_t n) {
        std::memset(body + len, '0', n);
        len += n;
    }
    // Width without the optional zero, the least the number can be written in; fits tests this
    // width because the zero can be given up.
    std::size_t base() const { return len + (sign ? 1 : 0); }
    bool fits(int w) const { return w == 0 || base() <= static_cast<std::size_t>(w); }
};

// Most decimals a real descriptor can have here (fields needing more are
// written as asterisks); the buffers stay small, which keeps conversion fast.
constexpr int max_decimals = static_cast<int>(NumberText::cap) - 20;

void put_number(RecordWriter& rw, const NumberText& t, int w) {
    if (!t.fits(w)) return rw.stars(w);
    const std::size_t width = static_cast<std::size_t>(w);
    // For 0.123 with three decimals the body is ".123", base 4. F5.3 has room for the zero and
    // writes 0.123, F4.3 drops it and writes .123, and F3.3 has already become asterisks above.
    const bool zero = t.optional_zero && (w == 0 || t.base() + 1 <= width);
    const std::size_t total = t.base() + (zero ? 1 : 0);
    if (w > 0 && width > total) rw.put_blanks(width - total);
    char head[2];
    std::size_t h = 0;
    if (t.sign) head[h++] = t.sign;
    if (zero) head[h++] = '0';
    if (h) rw.put(head, h);
    rw.put(t.body, t.len);
}

// NaN and Infinity right-aligned in the field; asterisks when it is too narrow.
void put_special(RecordWriter& rw, double v, int w, bool plus) {
    const char* s;
    if (std::isnan(v)) {
        s = "NaN";
    } else if (std::signbit(v)) {
        s = (w == 0 || w >= 9) ? "-Infinity" : "-Inf";
    } else if (plus) {
        s = (w == 0 || w >= 9) ? "+Infinity" : "+Inf";
    } else {
        s = (w == 0 || w >= 8) ? "Infinity" : "Inf";
    }
    const std::size_t n = std::strlen(s);
    // The short forms can still be too wide: -Inf needs four columns, so a field of three is
    // filled with asterisks.
    if (w > 0 && n > static_cast<std::size_t>(w)) return rw.stars(w);
    rw.put_right(s, n, w);
}

// Iw.m; m < 0 when not given.
void write_integer(RecordWriter& rw, std::int64_t v, int w, int m, bool plus) {
    char digits[24];
    // Negating after the conversion to unsigned gives the right magnitude for the smallest int64
    // too, whose negative does not fit a signed value.
    const std::uint64_t mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::size_t nd = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, mag).ptr - digits);
    if (m == 0 && v == 0) nd = 0;  // Iw.0 writes zero as blanks
    const std::size_t ndig = m > 0 ? std::max(nd, static_cast<std::size_t>(m)) : nd;
    const char sign = v < 0 ? '-' : (plus ? '+' : 0);
    const std::size_t total = ndig + (sign ? 1 : 0);
    const std::size_t width = static_cast<std::size_t>(w);
    if (w > 0 && total > width) return rw.stars(w);
    if (w > 0 && width > total) rw.put_blanks(width - total);
    if (sign) rw.put(&sign, 1);
    // Zeros up to the minimum digit count stand between the sign and the digits: -5 with I6.3
    // gives two blanks and -005.
    for (std::size_t k = nd; k < ndig; ++k) rw.put("0", 1);
    rw.put(digits, nd);
}

// Digits of a (finite, > 0) rounded to nsig significant digits; returns the
// decimal exponent x with a ~ D1.D2D3... * 10^x. False when nsig is too large.
bool significant_digits(double a, int nsig, char* digits, int& x) {
    char buf[NumberText::cap];
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, nsig - 1);
    // to_chars counts only the digits after the point, hence nsig - 1; nsig must be at least 1.
    // The value 1500 with nsig 3 gives "1.50e+03", that is digits 150 and x = 3. The digits are
    // not null-terminated.
    if (r.ec != std::errc()) return false;
    char* p = buf;
    int n = 0;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.') digits[n++] = *p;
    x = 0;
    ++p;  // 'e'
    if (*p == '+') ++p;
    std::from_chars(p, r.ptr, x);
    return true;
}

// Appends the exponent field. False when the exponent does not fit.
bool add_exponent(NumberText& t, int ex, int e, char letter) {
    const int mag = ex < 0 ? -ex : ex;
    int digits = e;
    // e is 0 when the format names no exponent width. The field then takes four columns either
    // way: E+05 for 5, and +105 for 105.
    if (e == 0) {
        if (mag > 999) return false;
        if (mag > 99) {
            digits = 3;
            letter = 0;  // the letter gives way to a third digit
        } else {
            digits = 2;
        }
    } else if (e < 9) {
        int limit = 1;
        // With e digits the exponent must stay below 10^e. For e of 9 or more the test is left
        // out, as 10^e would soon overflow an int and the exponent of a double is far smaller.
        for (int k = 0; k < e; ++k) limit *= 10;
        if (mag >= limit) return false;
    }
    char buf[16];
    std::size_t n = static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, mag).ptr - buf);
    const std::size_t pad = static_cast<std::size_t>(digits) > n ? static_cast<std::size_t>(digits) - n : 0;
    // Keeps the pad within body before anything is added, since the exponent width comes from the
    // format and may be very large; the caller writes asterisks instead.
    if (t.len + pad + n + 2 > NumberText::cap) return false;
    if (letter) t.add(letter);
    t.add(ex < 0 ? '-' : '+');
    t.add_zeros(pad);
    t.add(buf, n);
    return true;
}

// Tests the sign bit, not v < 0, so -0.0 keeps its minus sign, and so does a small negative value
// that rounds to zero: -0.001 with F5.2 gives -0.00.
char sign_of(double v, bool plus) { return std::signbit(v) ? '-' : (plus ? '+' : 0); }

// Fixed form with d decimals of the finite value v * 10^k.
bool fixed_text(NumberText& t, double v, int d, int k) {
    if (d > max_decimals) return false;
    double a = std::fabs(v);
    // Scaling is done on the decimal text: a is converted with d + k decimals and the point is
    // moved k places afterwards, so no multiplication adds a rounding error. For 1.25 with k = 2
    // and d = 1, "1.250" becomes 125.0.
    int prec = d + k;
    int shift = k;
    // A conversion cannot round to the left of the point, so here the value itself is scaled.
    // 1234.5 with k = -3 and d = 1 has prec -2; it becomes 1.2345 and is written as 1.2.
    if (prec < 0) {
        a *= std::pow(10.0, k);
        prec = d;
        shift = 0;
    }
    char buf[NumberText::cap];
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, prec);
    // Large values with many decimals do not fit the buffer; false makes write_real fill the field
    // with asterisks.
    if (r.ec != std::errc()) return false;
    // The digits without the point, and how many stand before it.
    char digits[NumberText::cap];
    std::size_t nd = 0;
    std::size_t point = 0;
    bool seen_point = false;
    for (char* p = buf; p < r.ptr; ++p) {
        if (*p == '.') {
            seen_point = true;
            continue;
        }
        digits[nd++] = *p;
        if (!seen_point) ++point;
    }
    // The scale factor moves the point; the digits after it are d in all.
    std::ptrdiff_t ipos = static_cast<std::ptrdiff_t>(point) + shift;
    // Zeros needed after the point when it moves left of all digits. For 12 with k = -3 and d = 3
    // the digits are "12" with point 2, so ipos is -1, one zero is put in front and the text is
    // .012.
    std::size_t lead = 0;
    if (ipos < 0) {
        lead = static_cast<std::size_t>(-ipos);
        ipos = 0;
    }
    const std::size_t ip = static_cast<std::size_t>(ipos);
    if (nd + lead + 2 > NumberText::cap) return false;
    std::size_t first = 0;
    while (first < ip && digits[first] == '0') ++first;
    if (first < ip) {
        t.add(digits + first, ip - first);
    } else {
        // No digit but zeros stands before the point. The zero is left to put_number, which knows
        // whether the field has room for it.
        t.optional_zero = true;
    }
    t.add('.');
    t.add_zeros(lead);
    t.add(digits + ip, nd - ip);
    return true;
}

// Exponent form with scale factor k: k <= 0 gives 0.[-k zeros]digits, k > 0
// gives k digits before the point.
bool expo_text(NumberText& t, double v, int d, int e, int k, char letter) {
    // The bounds on k keep nsig at 1 or more and leave no negative digit count on either side of
    // the point.
    if (d > max_decimals || k <= -d || k > d + 1) return false;
    const double a = std::fabs(v);
    const int nsig = (k <= 0) ? d + k : d + 1;
    char digits[NumberText::cap];
    int ex = 0;
    if (a == 0.0) {
        std::memset(digits, '0', static_cast<std::size_t>(nsig));
    } else {
        int x = 0;
        if (!significant_digits(a, nsig, digits, x)) return false;
        // Makes up for where the point is put. For 1500 and d = 3, k = 0 gives digits 150, x = 3
        // and 0.150E+04, while k = 1 gives digits 1500 and 1.500E+03. Zero skips this and keeps
        // exponent 0.
        ex = x + 1 - k;
    }
    if (k <= 0) {
        t.optional_zero = true;
        t.add('.');
        t.add_zeros(static_cast<std::size_t>(-k));
        t.add(digits, static_cast<std::size_t>(nsig));
    } else {
        t.add(digits, static_cast<std::size_t>(k));
        t.add('.');
        t.add(digits + k, static_cast<std::size_t>(nsig - k));
    }
    return add_exponent(t, ex, e, letter);
}

// Engineering form: exponent a multiple of three, one to three digits before
// the point, d after it.
bool eng_text(NumberText& t, double v, int d, int e) {
    if (d > max_decimals) return false;
    const double a = std::fabs(v);
    char digits[NumberText::cap];
    int x = 0;
    int lead = 1;
    if (a == 0.0) {
        // Zero has no exponent to look for: one digit goes before the point, d after it, and the
        // exponent stays 0, so EN12.2 writes 0.00E+00.
        std::memset(digits, '0', static_cast<std::size_t>(d + 1));
    } else {
        if (!significant_digits(a, d + 3, digits, x)) return false;
        // Rounding to fewer digits can carry into the next power of ten.
        for (int tries = 0; tries < 3; ++tries) {
            // Rounds x down to a multiple of three. Integer division truncates toward zero, so
            // negative x needs its own form: 4 gives 3, -1 gives -3, -3 stays -3 and -4 gives -6.
            const int e3 = (x >= 0) ? (x / 3) * 3 : -((-x + 2) / 3) * 3;
            lead = x - e3 + 1;
            int x2 = 0;
            if (!significant_digits(a, d + lead, digits, x2)) return false;
            if (x2 == x) break;
            x = x2;
        }
    }
    t.add(digits, static_cast<std::size_t>(lead));
    t.add('.');
    t.add(digits + lead, static_cast<std::size_t>(d));
    return add_exponent(t, x - (lead - 1), e, 'E');
}

// Builds the number as text first and places it afterwards, so that a number which cannot be
// written leaves nothing half done in the record: each failure ends in a field of asterisks.
void write_real(RecordWriter& rw, double v, const FormatItem& it, int scale, bool plus) {
    if (!std::isfinite(v)) return put_special(rw, v, it.w, plus);
    NumberText t;
    t.sign = sign_of(v, plus);
    bool ok = false;
    switch (it.op) {
    case Op::fixed:
        ok = fixed_text(t, v, it.d, scale);
        break;
    case Op::expo:
        ok = expo_text(t, v, it.d, it.e, scale, 'E');
        break;
    case Op::expo_d:
        ok = expo_text(t, v, it.d, 0, scale, 'D');
        break;
    case Op::sci:
        // ES is the exponent form with one digit before the point; the running scale factor is not
        // passed on, and EN below ignores it as well.
        ok = expo_text(t, v, it.d, it.e, 1, 'E');
        break;
    case Op::eng:
        ok = eng_text(t, v, it.d, it.e);
        break;
    default: {
        // G: the fixed form with d significant digits and blanks in place of
        // the exponent when 0.1 <= |v| < 10^d after rounding, else the E form.
        // The scale factor applies to the E form only.
        const int n = it.e > 0 ? it.e + 2 : 4;
        const double a = std::fabs(v);
        // -1 selects the E form. Counting on the rounded digits matters at the upper edge: with d
        // = 4, 9999.7 rounds to 1.000e4, so x + 1 is 5 and the E form is taken, while 3.14159 has
        // x = 0 and gets three decimals.
        int decimals = -1;
        if (it.d > 0 && it.d <= max_decimals && it.w > n) {
            if (a == 0.0) {
                decimals = it.d - 1;
            } else {
                char digits[NumberText::cap];
                int x = 0;
                if (significant_digits(a, it.d, digits, x) && x + 1 >= 0 && x + 1 <= it.d) decimals = it.d - (x + 1);
            }
        }
        if (decimals >= 0) {
            if (!fixed_text(t, v, decimals, 0) || !t.fits(it.w - n)) return rw.stars(it.w);
            // The last n columns stay blank where an exponent would stand, which keeps the points
            // of both forms in line. G12.4 writes 3.142 right-aligned in eight columns and then
            // four blanks.
            put_number(rw, t, it.w - n);
            return rw.put_blanks(static_cast<std::size_t>(n));
        }
        ok = expo_text(t, v, it.d, it.e, scale, 'E');
        break;
    }
    }
    if (!ok) return rw.stars(it.w);
    put_number(rw, t, it.w);
}

void write_alpha(RecordWriter& rw, std::string_view s, const FormatItem& it) {
    if (!it.has_w) return rw.put(s.data(), s.size());
    const std::size_t w = static_cast<std::size_t>(it.w);
    // A text too long keeps its leftmost w characters, a shorter one is right-aligned: with A5,
    // "stations" gives "stati" and "wave" gives " wave".
    if (s.size() >= w) return rw.put(s.data(), w);
    rw.put_blanks(w - s.size());
    rw.put(s.data(), s.size());
}

void write_logical(RecordWriter& rw, bool b, const FormatItem& it) {
    // L without a width writes in two columns.
    const int w = it.has_w ? it.w : 2;
    rw.put_right(b ? "T" : "F", 1, w);
}

// Checks that the value suits the descriptor before anything is written for it. A mismatch is an
// error in the program, not in the data, and throws; only G takes every kind and writes it in the
// form of that kind.
void write_value(RecordWriter& rw, const Format& f, const FormatItem& it, const Value& v, int scale, bool plus) {
    switch (it.op) {
    case Op::int_:
        if (!v.is_integer()) kind_mismatch(f, "I needs an integer value");
        return write_integer(rw, v.as_integer(), it.w, it.has_m ? it.m : -1, plus);
    case Op::fixed:
    case Op::expo:
    case Op::expo_d:
    case Op::sci:
    case Op::eng:
        if (!v.is_real()) kind_mismatch(f, "F, E, D, ES and EN need a real value");
        return write_real(rw, v.as_real(), it, scale, plus);
    case Op::general:
        if (v.is_real()) return write_real(rw, v.as_real(), it, scale, plus);
        if (v.is_integer()) return write_integer(rw, v.as_integer(), it.w, -1, plus);
        if (v.kind() == Value::Kind::logical) return write_logical(rw, v.as_logical(), it);
        return write_alpha(rw, v.as_text(), it);
    case Op::alpha:
        if (v.kind() != Value::Kind::text) kind_mismatch(f, "A needs a text value");
        return write_alpha(rw, v.as_text(), it);
    case Op::logical:
        if (v.kind() != Value::Kind::logical) kind_mismatch(f, "L needs a logical value");
        return write_logical(rw, v.as_logical(), it);
    default:
        return;
    }
}

// One open group during a walk: the index of its opening item and the passes left, the current one
// included.
struct GroupFrame {
    std::size_t open;
    int left;
};

}  // namespace

// Appends to out and stops at the first data descriptor that finds no value, so text before it is
// still written: "(I3,' m',I3)" with the single value 5 gives "  5 m". The last record gets no
// newline. If a mismatch throws, what was already written stays in out.
void format_append(std::string& out, const Format& f, std::span<const Value> values) {
    const std::vector<FormatItem>& items = f.items();
    const std::string_view texts = f.texts();
    // The record starts at the present end of out, so column 1 is the first new character,
    // whatever out held before.
    RecordWriter rw{out, out.size()};
    std::array<GroupFrame, max_nesting + 1> stack;
    std::size_t depth = 0;
    std::size_t next = 0;
    int scale = 0;
    bool plus = false;
    std::size_t ip = 0;
    for (;;) {
        if (ip == items.size()) {
            if (next == values.size()) return;
            if (!f.reversion_has_data())
                throw std::invalid_argument("format \"" + f.source() + "\": values left with no data descriptor to take them");
            // Values remain: a new record begins and the walk returns to the last top-level group.
            // "(I3,2(F6.2))" with four values puts three on the first record and the fourth, as
            // F6.2, on the second. The scale factor and sign mode carry over.
            rw.end_record();
            ip = f.reversion();
            continue;
        }
        const FormatItem& it = items[ip];
        switch (it.op) {
        case Op::text:
            for (int r = 0; r < it.rep; ++r) rw.put(texts.data() + it.text_pos, it.text_len);
            break;
        case Op::skip:
            // Only moves the column. Blanks appear once something is written beyond the gap, so a
            // trailing X adds nothing to the record.
            rw.pos += static_cast<std::size_t>(it.w);
            break;
        case Op::tab:
            rw.pos = static_cast<std::size_t>(it.w - 1);
            break;
        case Op::tab_left:
            // The step is limited to pos because pos is unsigned; a longer TL stops at column 1.
            rw.pos -= std::min(rw.pos, static_cast<std::size_t>(it.w));
            break;
        case Op::slash:
            for (int r = 0; r < it.rep; ++r) rw.end_record();
            break;
        case Op::colon:
            // Ends the output when no value is left, which keeps text after the colon, such as a
            // separator, from following the last value.
            if (next == values.size()) return;
            break;
        case Op::scale:
            scale = it.w;
            break;
        case Op::sign_plus:
            plus = true;
            break;
        case Op::sign_default:
            plus = false;
            break;
        case Op::blank_null:
        case Op::blank_zero:
            break;
        case Op::group_open:
            stack[depth++] = GroupFrame{ip, it.rep};
            break;
        case Op::group_close: {
            GroupFrame& g = stack[depth - 1];
            // The count is tested after a pass. Going to the item after the opening one avoids
            // pushing a second frame for the same group.
            if (--g.left > 0) {
                ip = g.open + 1;
                continue;
            }
            --depth;
            break;
        }
        default:
            for (int r = 0; r < it.rep; ++r) {
                if (next == values.size()) return;
                write_value(rw, f, it, values[next++], scale, plus);
            }
            break;
        }
        ++ip;
    }
}

std::string format(const Format& f, std::span<const Value> values) {
    std::string out;
    format_append(out, f, values);
    return out;
}

// ---------------------------------------------------------------------------
// Input

namespace {

// A numeric field with blanks resolved: under BN blanks are dropped, under BZ
// blanks after the first non-blank character count as zeros.
struct FieldText {
    // Sets the longest numeric field that can be read, counted after blanks are resolved;
    // read_real sizes its digit buffer from it.
    static constexpr std::size_t cap = 512;
    char c[cap];
    std::size_t n = 0;
    bool too_long = false;
};

void numeric_field(std::string_view field, bool blank_zero, FieldText& out) {
    bool started = false;
    for (char ch : field) {
        const bool blank = (ch == ' ' || ch == '\t');
        // Leading blanks never count, so an entirely blank field stays empty in both modes and is
        // later read as zero. "1 2 " gives 12 under BN and 1020 under BZ.
        if (blank && (!blank_zero || !started)) continue;
        started = true;
        if (out.n == FieldText::cap) {
            out.too_long = true;
            return;
        }
        out.c[out.n++] = blank ? '0' : ch;
    }
}

// An empty field reads as 0. A sign alone, any character other than a digit, or a value outside
// int64 gives false and leaves v as it was.
bool read_integer(std::string_view s, std::int64_t& v) {
    if (s.empty()) {
        v = 0;
        return true;
    }
    std::size_t i = 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        i = 1;
    }
    if (i == s.size()) return false;
    for (std::size_t j = i; j < s.size(); ++j)
        if (!is_digit(s[j])) return false;
    std::uint64_t mag = 0;
    auto r = std::from_chars(s.data() + i, s.data() + s.size(), mag);
    if (r.ec != std::errc()) return false;
    if (neg) {
        // The negative side reaches one further than the positive one: a magnitude of 2^63 is
        // accepted here and refused below. The negation is done unsigned so that it cannot
        // overflow.
        if (mag > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) return false;
        v = static_cast<std::int64_t>(0 - mag);
    } else {
        if (mag > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        v = static_cast<std::int64_t>(mag);
    }
    return true;
}

bool equals_upper(std::string_view s, std::string_view word) {
    if (s.size() != word.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (upper(s[i]) != word[i]) return false;
    return true;
}

// A real field: [sign] digits [. digits] [exponent], the exponent a letter E, D
// or Q with an optional sign, or a sign alone, then digits. Without a point
// the last d digits are decimals; without an exponent the scale factor k
// divides by 10^k.
template <class T>
bool read_real(std::string_view s, int d, int k, T& v) {
    if (s.empty()) {
        v = 0;
        return true;
    }
    std::size_t i = 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        i = 1;
    }
    const std::string_view rest = s.substr(i);
    if (equals_upper(rest, "INF") || equals_upper(rest, "INFINITY")) {
        v = neg ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return true;
    }
    // Only the first three letters are compared, so forms such as NaN(1) are read as NaN too; the
    // sign is ignored.
    if (rest.size() >= 3 && equals_upper(rest.substr(0, 3), "NAN")) {
        v = std::numeric_limits<T>::quiet_NaN();
        return true;
    }
    char mant[FieldText::cap + 24];
    std::size_t nm = 0;
    bool point = false;
    long frac = 0;
    bool any_digit = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (is_digit(c)) {
            any_digit = true;
            // Leading zeros after the point still shift the value, so they count in frac though
            // they are not stored. For "0.0012" mant holds 12 and frac is 4, which gives 12e-4.
            if (nm == 0 && c == '0') {
                if (point) ++frac;
                continue;  // leading zeros carry no digits
            }
            mant[nm++] = c;
            if (point) ++frac;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any_digit) return false;
    bool has_exponent = false;
    long ex = 0;
    if (i < s.size()) {
        char c = upper(s[i]);
        if (c == 'E' || c == 'D' || c == 'Q') {
            ++i;
            // An exponent letter must be followed by digits. Without a letter the sign itself
            // starts the exponent, so "1.5-3" reads as 0.0015.
            if (i == s.size()) return false;
        } else if (c != '+' && c != '-') {
            return false;
        }
        bool eneg = false;
        if (s[i] == '+' || s[i] == '-') {
            eneg = s[i] == '-';
            ++i;
        }
        if (i == s.size()) return false;
        for (; i < s.size(); ++i) {
            if (!is_digit(s[i])) return false;
            // Further digits are checked but no longer added once ex has six digits, which keeps
            // ex within a long of any size.
            if (ex < 100000) ex = ex * 10 + (s[i] - '0');
        }
        if (eneg) ex = -ex;
        has_exponent = true;
    }
    // All digits were zero, so the exponent and scale do not matter; a minus sign is kept as
    // negative zero.
    if (nm == 0) {
        v = neg ? -T(0) : T(0);
        return true;
    }
    // mant holds the digits as a whole number and total is its power of ten. "125" with F5.2 has
    // no point, so d applies and gives 125e-2 = 1.25; "12.5" has frac 1 and d is ignored.
    long total = ex - (point ? frac : d);
    // Input divides by 10^k where fixed output multiplies by it, so a number written under 2P
    // reads back unchanged. With an exponent in the field, k has no effect.
    if (!has_exponent) total -= k;
    mant[nm++] = 'e';
    auto r = std::to_chars(mant + nm, mant + sizeof mant, total);
    nm = static_cast<std::size_t>(r.ptr - mant);
    T value{};
    auto p = std::from_chars(mant, mant + nm, value);
    if (p.ec == std::errc::result_out_of_range) {
        if (total >= 0) return false;  // too large for the variable
        value = 0;                     // below the smallest number: zero
    } else if (p.ec != std::errc()) {
        return false;
    }
    v = neg ? -value : value;
    return true;
}

// Accepts T, F, .TRUE. and .FALSE. in either case by looking only at the first letter after blanks
// and one optional point; the rest is ignored. A blank field is an error, unlike a blank number.
bool read_logical(std::string_view field, bool& b) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    if (i < field.size() && field[i] == '.') ++i;
    if (i >= field.size()) return false;
    const char c = upper(field[i]);
    if (c != 'T' && c != 'F') return false;
    b = c == 'T';
    return true;
}

[[noreturn]] void target_mismatch(const Format& f, const char* what) {
    throw std::invalid_argument("format \"" + f.source() + "\": " + what);
}

// Reads one field into one target; false when the field cannot be read.
bool read_field(const Format& f, const FormatItem& it, std::string_view field, const Target& target,
                bool blank_zero, int scale) {
    switch (it.op) {
    case Op::alpha: {
        auto* s = std::get_if<std::string*>(&target);
        if (!s) target_mismatch(f, "A needs a text variable");
        (*s)->assign(field);
        // A record that ends inside the field is treated as if blanks followed, so the text is w
        // characters long. Without a width it is just the rest of the record.
        if (it.has_w && field.size() < static_cast<std::size_t>(it.w))
            (*s)->append(static_cast<std::size_t>(it.w) - field.size(), ' ');
        return true;
    }
    case Op::logical: {
        auto* b = std::get_if<bool*>(&target);
        if (!b) target_mismatch(f, "L needs a logical variable");
        return read_logical(field, **b);
    }
    default:
        break;
    }
    if (it.op == Op::general) {
        if (auto* s = std::get_if<std::string*>(&target)) {
            (*s)->assign(field);
            return true;
        }
        if (auto* b = std::get_if<bool*>(&target)) return read_logical(field, **b);
    }
    FieldText ft;
    numeric_field(field, blank_zero, ft);
    // An overlong field is refused as a whole, since converting only its first characters would
    // give a wrong number.
    if (ft.too_long) return false;
    const std::string_view s(ft.c, ft.n);
    const bool int_target = std::holds_alternative<std::int32_t*>(target) || std::holds_alternative<std::int64_t*>(target);
    // G follows the type of the target: whole numbers are read as with I, the others as with F. An
    // integer target under F, E, D, ES or EN reaches the throw at the end instead.
    if (it.op == Op::int_ || (it.op == Op::general && int_target)) {
        std::int64_t v = 0;
        if (auto* p = std::get_if<std::int32_t*>(&target)) {
            // The value is read in 64 bits and narrowed only after the range check, so the target
            // keeps its old value when the field does not fit.
            if (!read_integer(s, v) || v < std::numeric_limits<std::int32_t>::min() ||
                v > std::numeric_limits<std::int32_t>::max())
                return false;
            **p = static_cast<std::int32_t>(v);
            return true;
        }
        if (auto* p = std::get_if<std::int64_t*>(&target)) {
            if (!read_integer(s, v)) return false;
            **p = v;
            return true;
        }
        target_mismatch(f, "I needs an integer variable");
    }
    if (auto* p = std::get_if<double*>(&target)) {
        double v = 0;
        if (!read_real(s, it.d, scale, v)) return false;
        **p = v;
        return true;
    }
    if (auto* p = std::get_if<float*>(&target)) {
        float v = 0;
        if (!read_real(s, it.d, scale, v)) return false;
        **p = v;
        return true;
    }
    target_mismatch(f, "F, E, D, ES, EN and G need a real variable");
}

// The reading walk shared by both forms; next_record(rec) supplies the
// following record, false when there is none.
template <class NextRecord>
int read_records(const Format& f, std::string_view rec, NextRecord next_record, std::span<const Target> targets) {
    const std::vector<FormatItem>& items = f.items();
    std::array<GroupFrame, max_nesting + 1> stack;
    std::size_t depth = 0;
    std::size_t next = 0;
    std::size_t pos = 0;
    int scale = 0;
    bool blank_zero = false;
    std::size_t ip = 0;
    auto field_at = [&](std::size_t width) -> std::string_view {
        // A field that starts past the end of the record is empty, and one that crosses the end is
        // cut short. Missing numbers therefore read as zero instead of failing.
        if (pos >= rec.size()) return {};
        return rec.substr(pos, width);
    };
    for (;;) {
        if (ip == items.size()) {
            if (next == targets.size()) return 0;
            if (!f.reversion_has_data())
                throw std::invalid_argument("format \"" + f.source() + "\": targets left with no data descriptor to fill them");
            // Targets remain, so the format goes on with the next record from the last top-level
            // group. Targets filled before the records ran out keep their new values.
            if (!next_record(rec)) return -1;
            pos = 0;
            ip = f.reversion();
            continue;
        }
        const FormatItem& it = items[ip];
        switch (it.op) {
        case Op::text:
            target_mismatch(f, "a quoted text cannot be read");
        case Op::skip:
            pos += static_cast<std::size_t>(it.w);
            break;
        case Op::tab:
            pos = static_cast<std::size_t>(it.w - 1);
            break;
        case Op::tab_left:
            pos -= std::min(pos, static_cast<std::size_t>(it.w));
            break;
        case Op::slash:
            for (int r = 0; r < it.rep; ++r) {
                if (!next_record(rec)) return -1;
                pos = 0;
            }
            break;
        case Op::colon:
            if (next == targets.size()) return 0;
            break;
        case Op::scale:
            scale = it.w;
            break;
        case Op::sign_plus:
        case Op::sign_default:
            break;
        case Op::blank_null:
            blank_zero = false;
            break;
        case Op::blank_zero:
            blank_zero = true;
            break;
        case Op::group_open:
            stack[depth++] = GroupFrame{ip, it.rep};
            break;
        case Op::group_close: {
            GroupFrame& g = stack[depth - 1];
            if (--g.left > 0) {
                ip = g.open + 1;
                continue;
            }
            --depth;
            break;
        }
        default:
            for (int r = 0; r < it.rep; ++r) {
                // The read is complete as soon as no target is left for a data descriptor; slashes
                // after that point read no further record.
                if (next == targets.size()) return 0;
                std::string_view field;
                if (it.has_w) {
                    field = field_at(static_cast<std::size_t>(it.w));
                    // Moves the full width even when the record was shorter, so later fields keep
                    // their columns and are found empty.
                    pos += static_cast<std::size_t>(it.w);
                } else {
                    field = field_at(std::string_view::npos);
                    pos = std::max(pos, rec.size());
                }
                // Gives the number of the failing target, counted from 1, which keeps it apart
                // from 0 for success and -1 for no more records. Earlier targets are already set.
                if (!read_field(f, it, field, targets[next], blank_zero, scale))
                    return static_cast<int>(next + 1);
                ++next;
            }
            break;
        }
        ++ip;
    }
}

}  // namespace

// Reads from this one record only: a slash, or more targets than one pass of the format fills,
// ends with -1.
int read_format(const Format& f, std::string_view record, std::span<const Target> targets) {
    return read_records(f, record, [](std::string_view&) { return false; }, targets);
}

int read_format(const Format& f, TextReader& reader, std::span<const Target> targets) {
    std::string_view rec;
    // The first line is taken before the format is looked at, so a call uses up one line even with
    // no targets; slashes and further passes take more.
    if (!reader.next_line(rec)) return -1;
    return read_records(f, rec, [&reader](std::string_view& r) { return reader.next_line(r); }, targets);
}

}  // namespace io
