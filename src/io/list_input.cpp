// Free-form reads: a scanner that cuts the values of one read out of the
// lines of a TextReader (or of one in-memory line), and the conversion of
// each value to the type of its target.
//
// Numbers are converted with std::from_chars straight from views into the
// file buffer, so a read of numeric targets allocates nothing; only quoted
// texts are collected into a buffer, as they may run over line ends.
#include "io/list_input.hpp"

#include <array>
#include <charconv>
#include <iostream>
#include <system_error>

#include "runtime/stop.hpp"

namespace io {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Characters that end an undelimited value, as a table: the scan for the end
// of a value is the innermost loop of every read.
constexpr std::array<bool, 256> value_enders = [] {
    std::array<bool, 256> t{};
    t[' '] = t['\t'] = t[','] = t['/'] = true;
    return t;
}();

bool ends_value(char c) { return value_enders[static_cast<unsigned char>(c)]; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

enum class ItemKind { Value, Null, Slash, End, Bad };

struct Item {
    ItemKind kind = ItemKind::End;
    std::string_view raw;   // the value as written (quotes included)
    std::string_view text;  // a quoted text without its quotes
    bool quoted = false;
    long line = 0;
};

// Hands out the values of one read in order. Line ends count as blanks, except
// inside a quoted text, where they are simply dropped.
class Scanner {
public:
    explicit Scanner(TextReader& in) : reader_(&in) {}
    explicit Scanner(std::string_view text) : single_(text) {}

    // Every read takes at least one line; false at end of file.
    bool start() { return fetch_line(); }

    long line_number() const { return reader_ ? reader_->line_number() : (single_done_ ? 1 : 0); }

    // The next item; want_text lets a leading quote open a quoted text.
    Item next(bool want_text) {
        if (repeat_left_ > 0) {
            --repeat_left_;
            return repeat_item_;
        }
        // 1. Skip separators: a comma right after a value only separates, a
        //    comma with no value since the last separator is a null value.
        for (;;) {
            if (!skip_blanks()) return {ItemKind::End, {}, {}, false, line_number()};
            char c = line_[pos_];
            if (c == ',') {
                ++pos_;
                if (!after_value_) return {ItemKind::Null, {}, {}, false, line_number()};
                after_value_ = false;
                continue;
            }
            if (c == '/') {
                ++pos_;
                return {ItemKind::Slash, {}, {}, false, line_number()};
            }
            break;
        }
        after_value_ = true;

        // 2. A repeat count: digits directly followed by '*'.
        std::size_t star = pos_;
        while (star < line_.size() && is_digit(line_[star])) ++star;
        if (star > pos_ && star < line_.size() && line_[star] == '*') {
            std::string_view digits = line_.substr(pos_, star - pos_);
            std::int64_t count = 0;
            auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
            (void)p;
            if (ec != std::errc() || count < 1) {
                std::size_t end = value_end(pos_);
                bad_ = std::string(line_.substr(pos_, end - pos_));
                pos_ = end;
                return {ItemKind::Bad, bad_, {}, false, line_number()};
            }
            pos_ = star + 1;
            Item item;
            if (pos_ >= line_.size() || ends_value(line_[pos_]))
                item = {ItemKind::Null, {}, {}, false, line_number()};
            else
                item = scan_value(want_text);
            if (item.kind == ItemKind::Value || item.kind == ItemKind::Null) {
                repeat_item_ = item;
                repeat_left_ = count - 1;
            }
            return item;
        }
        return scan_value(want_text);
    }

private:
    bool fetch_line() {
        pos_ = 0;
        if (reader_) return reader_->next_line(line_);
        if (single_done_) {
            line_ = {};
            return false;
        }
        single_done_ = true;
        line_ = single_;
        return true;
    }

    // Moves to the next character that is not a blank, over line ends.
    bool skip_blanks() {
        for (;;) {
            while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
            if (pos_ < line_.size()) return true;
            if (!fetch_line()) return false;
        }
    }

    std::size_t value_end(std::size_t from) const {
        while (from < line_.size() && !ends_value(line_[from])) ++from;
        return from;
    }

    Item scan_value(bool want_text) {
        char c = line_[pos_];
        if (want_text && (c == '\'' || c == '"')) return scan_quoted(c);
        std::size_t end = value_end(pos_);
        Item item{ItemKind::Value, line_.substr(pos_, end - pos_), {}, false, line_number()};
        pos_ = end;
        return item;
    }

    // A quoted text: a doubled quote stands for one; it may run over line
    // ends, which are not part of it; a separator must follow the closing
    // quote.
    Item scan_quoted(char quote) {
        long first_line = line_number();
        std::size_t open = pos_++;
        text_.clear();
        for (;;) {
            if (pos_ >= line_.size()) {
                if (!fetch_line()) return {ItemKind::End, {}, {}, false, line_number()};
                continue;
            }
            char ch = line_[pos_++];
            if (ch == quote) {
                if (pos_ < line_.size() && line_[pos_] == quote) {
                    text_ += quote;
                    ++pos_;
                    continue;
                }
                break;
            }
            text_ += ch;
        }
        bool single_line = line_number() == first_line;
        if (pos_ < line_.size() && !ends_value(line_[pos_])) {
            std::size_t end = value_end(pos_);
            if (single_line)
                bad_ = std::string(line_.substr(open, end - open));
            else
                bad_ = quote + text_ + quote + std::string(line_.substr(pos_, end - pos_));
            pos_ = end;
            return {ItemKind::Bad, bad_, {}, false, line_number()};
        }
        quoted_raw_ = quote + text_ + quote;
        return {ItemKind::Value, quoted_raw_, text_, true, line_number()};
    }

    TextReader* reader_ = nullptr;
    std::string_view single_;
    bool single_done_ = false;

    std::string_view line_;
    std::size_t pos_ = 0;
    bool after_value_ = false;

    std::int64_t repeat_left_ = 0;
    Item repeat_item_;

    std::string text_;        // the last quoted text
    std::string quoted_raw_;  // the same with its quotes, for messages
    std::string bad_;         // the last malformed value, for messages
};

// An optional sign and digits only: from_chars takes exactly that, but for a
// plus sign.
template <class Int>
Conversion convert_integer(std::string_view tok, Int& out) {
    std::size_t from = (tok.size() > 1 && tok[0] == '+' && is_digit(tok[1])) ? 1 : 0;
    const char* end = tok.data() + tok.size();
    Int v{};
    auto [p, ec] = std::from_chars(tok.data() + from, end, v);
    if (p != end) return Conversion::Bad;
    if (ec == std::errc::result_out_of_range) return Conversion::OutOfRange;
    if (ec != std::errc()) return Conversion::Bad;
    out = v;
    return Conversion::Ok;
}

// A real in any decimal or exponent form: an optional sign, digits with an
// optional point (at least one digit), then an optional exponent: E, e, D or
// d with an optional sign, or a sign alone, and digits. Infinity and NaN in
// any letter case. A value beyond the type's range is refused; one too small
// for it becomes a signed zero.
template <class Real>
Conversion convert_real(std::string_view tok, Real& out) {
    if (tok.empty()) return Conversion::Bad;
    // Most values are in a form from_chars takes whole; the checks below
    // are for the others.
    if (tok[0] != '+') {
        Real v{};
        auto [p, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), v);
        if (ec == std::errc() && p == tok.data() + tok.size()) {
            out = v;
            return Conversion::Ok;
        }
    }
    std::size_t i = 0;
    bool negative = false;
    if (tok[0] == '+' || tok[0] == '-') {
        negative = tok[0] == '-';
        i = 1;
    }
    if (i == tok.size()) return Conversion::Bad;

    // from_chars reads inf, infinity, nan and nan(...) in any case itself.
    if (!is_digit(tok[i]) && tok[i] != '.') {
        std::string_view body = tok.substr(i);
        char c0 = lower(body[0]);
        if (c0 != 'i' && c0 != 'n') return Conversion::Bad;
        Real v{};
        auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
        if (ec != std::errc() || p != body.data() + body.size()) return Conversion::Bad;
        out = negative ? -v : v;
        return Conversion::Ok;
    }

    // 1. Check the form and find the leading digit's power of ten, for
    //    telling an overflow from an underflow.
    std::size_t int_begin = i;
    while (i < tok.size() && is_digit(tok[i])) ++i;
    std::size_t int_end = i;
    std::size_t frac_begin = i, frac_end = i;
    if (i < tok.size() && tok[i] == '.') {
        frac_begin = ++i;
        while (i < tok.size() && is_digit(tok[i])) ++i;
        frac_end = i;
    }
    if (int_end == int_begin && frac_end == frac_begin) return Conversion::Bad;
    std::size_t exp_mark = i;  // exponent letter or sign, if any
    bool letter = false;
    if (i < tok.size()) {
        char e = lower(tok[i]);
        if (e == 'e' || e == 'd') {
            letter = true;
            ++i;
        } else if (e != '+' && e != '-') {
            return Conversion::Bad;
        }
        std::size_t sign = i;
        if (i < tok.size() && (tok[i] == '+' || tok[i] == '-')) ++i;
        if (!letter && i == sign) return Conversion::Bad;
        std::size_t digits = i;
        while (i < tok.size() && is_digit(tok[i])) ++i;
        if (i == digits || i != tok.size()) return Conversion::Bad;
    }

    // 2. Rewrite it, unless it already is, in the form from_chars takes: no
    //    plus sign in front, the exponent introduced by 'e'.
    bool as_is = tok[0] != '+' && (exp_mark == tok.size() || lower(tok[exp_mark]) == 'e');
    const char* buf = tok.data();
    std::size_t n = tok.size();
    char small[128];
    std::string large;
    if (!as_is) {
        char* out_buf = small;
        if (tok.size() + 2 > sizeof small) {
            large.resize(tok.size() + 2);
            out_buf = large.data();
        }
        n = 0;
        if (negative) out_buf[n++] = '-';
        for (std::size_t k = int_begin; k < exp_mark; ++k) out_buf[n++] = tok[k];
        if (exp_mark < tok.size()) {
            out_buf[n++] = 'e';
            for (std::size_t k = letter ? exp_mark + 1 : exp_mark; k < tok.size(); ++k) out_buf[n++] = tok[k];
        }
        buf = out_buf;
    }

    Real v{};
    auto [p, ec] = std::from_chars(buf, buf + n, v);
    if (ec == std::errc() && p == buf + n) {
        out = v;
        return Conversion::Ok;
    }
    if (ec != std::errc::result_out_of_range) return Conversion::Bad;

    // 3. Out of range: an overflow when the leading digit's power of ten
    //    plus the exponent is positive, else an underflow.
    long long power = 0;
    bool found = false;
    for (std::size_t k = int_begin; k < int_end && !found; ++k)
        if (tok[k] != '0') {
            power = static_cast<long long>(int_end - k) - 1;
            found = true;
        }
    for (std::size_t k = frac_begin; k < frac_end && !found; ++k)
        if (tok[k] != '0') {
            power = -static_cast<long long>(k - frac_begin) - 1;
            found = true;
        }
    long long exponent = 0;
    if (exp_mark < tok.size()) {
        std::size_t k = letter ? exp_mark + 1 : exp_mark;
        bool exp_negative = tok[k] == '-';
        if (tok[k] == '+' || tok[k] == '-') ++k;
        for (; k < tok.size(); ++k) {
            exponent = exponent * 10 + (tok[k] - '0');
            if (exponent > 1000000000LL) break;  // far beyond any range
        }
        if (exp_negative) exponent = -exponent;
    }
    if (found && power + exponent > 0) return Conversion::OutOfRange;
    out = negative ? -Real(0) : Real(0);
    return Conversion::Ok;
}

Conversion convert_logical(std::string_view tok, bool& out) {
    std::size_t i = (!tok.empty() && tok[0] == '.') ? 1 : 0;
    if (i >= tok.size()) return Conversion::Bad;
    char c = lower(tok[i]);
    if (c != 't' && c != 'f') return Conversion::Bad;
    out = c == 't';
    return Conversion::Ok;
}

const char* type_name(const ListTarget& t) {
    switch (t.index()) {
        case 0:
        case 1:
            return "an integer";
        case 2:
        case 3:
            return "a real";
        case 4:
            return "a logical";
        default:
            return "a text";
    }
}

ReadResult fault(const Item& item, const ListTarget& target, Conversion how) {
    ReadResult r;
    r.status = read_bad_value;
    r.line = item.line;
    r.value = std::string(item.raw);
    r.what = "cannot read '" + r.value + "' as " + type_name(target);
    if (how == Conversion::OutOfRange) r.what += ": out of range";
    return r;
}

ReadResult end_of_file(long line) {
    ReadResult r;
    r.status = read_end_of_file;
    r.line = line;
    r.what = "end of file reached while reading values";
    return r;
}

// Stores one value in its target.
Conversion assign(const Item& item, const ListTarget& target) {
    if (item.quoted) {
        auto s = std::get_if<std::string*>(&target);
        if (!s) return Conversion::Bad;
        **s = item.text;
        return Conversion::Ok;
    }
    return convert_value(item.raw, target);
}

ReadResult read_targets(Scanner& scan, std::span<const ListTarget> targets) {
    if (!scan.start()) return end_of_file(scan.line_number());
    for (const ListTarget& target : targets) {
        Item item = scan.next(std::holds_alternative<std::string*>(target));
        switch (item.kind) {
            case ItemKind::End:
                return end_of_file(scan.line_number());
            case ItemKind::Slash:
                return {};
            case ItemKind::Null:
                continue;
            case ItemKind::Bad:
                return fault(item, target, Conversion::Bad);
            case ItemKind::Value:
                break;
        }
        Conversion c = assign(item, target);
        if (c != Conversion::Ok) return fault(item, target, c);
    }
    return {};
}

}  // namespace

Conversion convert_value(std::string_view token, const ListTarget& target) {
    switch (target.index()) {
        case 0:
            return convert_integer(token, *std::get<0>(target));
        case 1:
            return convert_integer(token, *std::get<1>(target));
        case 2:
            return convert_real(token, *std::get<2>(target));
        case 3:
            return convert_real(token, *std::get<3>(target));
        case 4:
            return convert_logical(token, *std::get<4>(target));
        default:
            *std::get<5>(target) = token;
            return Conversion::Ok;
    }
}

ReadResult try_read_list(TextReader& in, std::span<const ListTarget> targets) {
    Scanner scan(in);
    return read_targets(scan, targets);
}

void read_list(TextReader& in, std::span<const ListTarget> targets) {
    ReadResult r = try_read_list(in, targets);
    if (r.status != read_ok) report_read_error(in, r);
}

ReadResult try_read_string(std::string_view text, std::span<const ListTarget> targets) {
    Scanner scan(text);
    return read_targets(scan, targets);
}

ReadResult try_read_text(TextReader& in, std::size_t width, std::string& out) {
    std::string_view line;
    if (!in.next_line(line)) {
        ReadResult r;
        r.status = read_end_of_file;
        r.line = in.line_number();
        r.what = "end of file reached while reading a line of text";
        return r;
    }
    out.assign(line.substr(0, width));
    out.resize(width, ' ');
    return {};
}

std::string read_text(TextReader& in, std::size_t width) {
    std::string out;
    ReadResult r = try_read_text(in, width, out);
    if (r.status != read_ok) report_read_error(in, r);
    return out;
}

std::string read_error_text(std::string_view file_name, const ReadResult& result) {
    std::string where = result.line > 0 ? "At line " + std::to_string(result.line) + " of file "
                                        : std::string("In file ");
    return where + std::string(file_name) + ": " + result.what;
}

void report_read_error(const TextReader& in, const ReadResult& result) {
    std::cerr << read_error_text(in.name(), result) << '\n';
    throw hyloma::ProgramStop{hyloma::exit_io};
}

void require_lines(const TextReader& source, long long n, const std::string& what) {
    const long long left = source.lines_left();
    if (n <= left) return;
    ReadResult fault;
    fault.status = read_end_of_file;
    fault.line = source.line_number();
    fault.value = std::to_string(n);
    fault.what = what + " is " + std::to_string(n) + ", but only " + std::to_string(left) +
                 " lines follow: the file ends before the last line it needs";
    report_read_error(source, fault);
}

}  // namespace io
