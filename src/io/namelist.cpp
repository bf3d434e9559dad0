// Finding and reading one namelist group in a text held in memory.
//
// The text is scanned once from its start for the line that opens the group;
// the items of the group are then read one by one and each value is stored
// as soon as it has been read, so that a fault leaves the keys before it set
// and the rest untouched.
#include "io/namelist.hpp"

#include <charconv>
#include <optional>

#include "io/text_reader.hpp"

namespace io::namelist {

namespace {

// The carriage return counts as a blank, so a text with CR LF line ends reads like one with LF
// alone. The line feed is left out because the scanner must see it to count lines.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Characters that end an unquoted value or a group name.
bool ends_value(char c) { return is_blank(c) || c == '\n' || c == ',' || c == '/' || c == '!'; }

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_char(char c) { return is_letter(c) || is_digit(c) || c == '_'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Digits must fill the whole token: "12x" stops from_chars early and 2147483648 gives a range
// error, and both yield nullopt. The leading "+" is taken off by hand because from_chars does not
// accept one.
std::optional<std::int32_t> parse_integer(std::string_view t) {
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    if (t.empty() || !(is_digit(t[0]) || (t[0] == '-' && t.size() > 1))) return std::nullopt;
    std::int32_t v = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

// Accepts only decimal forms (no "inf", "nan" or hexadecimal, which
// from_chars would take), so that a real key never silently gets a
// non-finite value.
std::optional<double> parse_real(std::string_view t) {
    // The token is rebuilt here in the spelling from_chars understands: no leading "+", and "e"
    // for any exponent letter. "+1.5D3" becomes "1.5e3" and reads as 1500.
    std::string buf;
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        if (t[i] == '-') buf += '-';
        ++i;
    }
    // Copies a run of digits into buf and gives its length.
    auto copy_digits = [&] {
        std::size_t from = i;
        while (i < t.size() && is_digit(t[i])) buf += t[i++];
        return i - from;
    };
    std::size_t digits = copy_digits();
    if (i < t.size() && t[i] == '.') {
        buf += t[i++];
        digits += copy_digits();
    }
    // One digit on either side of the point is enough, so "5." and ".5" pass while "." and "-" are
    // refused.
    if (digits == 0) return std::nullopt;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
        buf += 'e';
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) buf += t[i++];
        if (copy_digits() == 0) return std::nullopt;
    }
    // Anything left over, as in "1.5abc", refuses the token as a whole instead of reading its
    // front part.
    if (i != t.size()) return std::nullopt;
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(buf.data(), buf.data() + buf.size(), v);
    // A number beyond the range of a double, such as 1e400, ends here through ec and is refused,
    // not stored as infinity.
    if (ec != std::errc() || ptr != buf.data() + buf.size()) return std::nullopt;
    return v;
}

// An optional point, then T or F; whatever follows is ignored, so T, .T.,
// .true. and True all read as true.
std::optional<bool> parse_logical(std::string_view t) {
    // A lone "." is empty after this step and counts as unreadable.
    if (!t.empty() && t[0] == '.') t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    if (t[0] == 'T' || t[0] == 't') return true;
    if (t[0] == 'F' || t[0] == 'f') return false;
    return std::nullopt;
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Reads one group in one pass: find_group places pos_ behind the group name, then read_items and
// read_value move it forward while result_ collects the outcome. The text, the names and the key
// table are only viewed, so they must outlive the call to read(). An object serves for a single
// read(), since nothing resets its position or result.
class GroupReader {
public:
    GroupReader(std::string_view text, std::string_view source, std::string_view group,
                std::span<const Key> keys)
        : s_(text), source_(source), group_(group), keys_(keys) {}

    Result read() {
        if (group_.empty() || !find_group()) return result_;
        // The status is set before the items are read; read_items changes it only for a fault or
        // for a "/" at the very end.
        result_.status = found;
        result_.line = line_;
        read_items();
        return result_;
    }

private:
    // Looks for a line whose first non-blank item is "&" and the whole group
    // name; leaves the position just after the name.
    bool find_group() {
        std::size_t p = 0;
        long ln = 1;
        while (p < s_.size()) {
            std::size_t eol = s_.find('\n', p);
            // A last line without a line end reaches to the end of the text; p then passes the
            // size and ends the loop.
            if (eol == std::string_view::npos) eol = s_.size();
            std::size_t q = p;
            while (q < eol && is_blank(s_[q])) ++q;
            if (q < eol && s_[q] == '&') {
                // Index just behind the name: with "&" at 0 and a name of 3 letters it is 4. The
                // test against eol keeps the comparison within this line, and the character found
                // there must end a name, so that looking for "met" does not stop at "&metControl".
                std::size_t after = q + 1 + group_.size();
                if (after <= eol && same_name(s_.substr(q + 1, group_.size()), group_) &&
                    (after == eol || ends_value(s_[after]))) {
                    pos_ = after;
                    line_ = group_line_ = ln;
                    return true;
                }
            }
            p = eol + 1;
            ++ln;
        }
        return false;
    }

    bool at_end() const { return pos_ >= s_.size(); }

    // Skips blanks, line ends and comments, and commas when they separate
    // items rather than stand for an empty value.
    void skip_separators(bool commas) {
        while (!at_end()) {
            char c = s_[pos_];
            if (c == '\n') {
                // Line ends inside a group are counted only here. That holds because neither an
                // unquoted token nor a quoted text may run across a line end, and a comment stops
                // in front of it.
                ++line_;
                ++pos_;
            } else if (is_blank(c) || (commas && c == ',')) {
                ++pos_;
            } else if (c == '!') {
                while (!at_end() && s_[pos_] != '\n') ++pos_;
            } else {
                return;
            }
        }
    }

    void fail(int status, long line, const std::string& what) {
        result_.status = status;
        result_.line = line;
        result_.message.clear();
        if (!source_.empty()) result_.message = std::string(source_) + ", ";
        result_.message += "line " + std::to_string(line) + ": " + what;
    }

    void fail_not_closed(const std::string& where) {
        // Points at the line that opened the group, since the place where the scan gave up may lie
        // far below it.
        fail(not_closed, group_line_,
             "the group " + std::string(group_) + " opened on this line is not closed by \"/\" before " +
                 where);
    }

    // Letter case is ignored, and if the table names a key twice the first entry is taken.
    const Key* find_key(std::string_view name) const {
        for (const Key& k : keys_)
            if (same_name(k.name, name)) return &k;
        return nullptr;
    }

    void read_items() {
        // The key read last, kept only to word the message when a second value follows it.
        const Key* last = nullptr;
        for (;;) {
            // Commas are plain separators between items, so "a = 1, b = 2" and "a = 1 b = 2" read
            // the same.
            skip_separators(true);
            if (at_end()) return fail_not_closed("the end of the file");
            char c = s_[pos_];
            if (c == '/') {
                if (pos_ + 1 == s_.size()) result_.status = found_at_end_of_file;
                return;
            }
            if (c == '&') return fail_not_closed("the next group on line " + std::to_string(line_));
            // A key starts with a letter. In "a = 1 2" the 1 has been stored by the time the 2
            // arrives here, and the message then says that key a takes one value.
            if (!is_letter(c)) {
                std::string_view tok = s_.substr(pos_, token_length());
                if (last)
                    return fail(malformed_item, line_,
                                "key " + std::string(last->name) + " takes one value, but " + quoted(tok) +
                                    " follows it");
                return fail(malformed_item, line_, quoted(tok) + " stands where a key is expected");
            }
            std::size_t start = pos_;
            while (!at_end() && is_name_char(s_[pos_])) ++pos_;
            std::string_view name = s_.substr(start, pos_ - start);
            // The "=" may stand on a later line, and skipping to it moves line_, so the line of
            // the key is kept for the messages.
            long name_line = line_;
            // A comma is not skipped here: "a , = 1" is a malformed item.
            skip_separators(false);
            if (at_end() || s_[pos_] != '=')
                return fail(malformed_item, name_line, "\"=\" expected after " + quoted(name));
            ++pos_;
            // The name is looked up only once "=" has been seen, so a stray word is reported as
            // malformed and not as an unknown key.
            const Key* key = find_key(name);
            if (!key)
                return fail(unknown_key, name_line,
                            "unknown key " + quoted(name) + " in group " + std::string(group_));
            if (!read_value(*key)) return;
            last = key;
        }
    }

    // Measures the unquoted token at pos_ without moving; gives 0 at the end of the text or on an
    // ending character.
    std::size_t token_length() const {
        std::size_t n = 0;
        while (pos_ + n < s_.size() && !ends_value(s_[pos_ + n])) ++n;
        return n;
    }

    // Reads the value after "key =" and stores it; false after a fault.
    bool read_value(const Key& key) {
        // The value may follow on a later line, but a comma must stay visible because it means an
        // empty value.
        skip_separators(false);
        if (at_end()) {
            fail_not_closed("the end of the file");
            return false;
        }
        char c = s_[pos_];
        // An empty value leaves the variable unchanged.
        if (c == ',') {
            ++pos_;
            return true;
        }
        // The character is left in place for read_items, which closes the group on "/" and reports
        // it as not closed on "&".
        if (c == '/' || c == '&') return true;

        long value_line = line_;
        // Records the fault and gives false, so that a caller can report and leave in one
        // statement.
        auto bad = [&](std::string_view shown, const char* want) {
            fail(unreadable_value, value_line,
                 "value " + quoted(shown) + " of key " + std::string(key.name) + " is not " + want);
            return false;
        };

        if (c == '\'' || c == '"') {
            // Starts at the opening quote, so that a message shows the text as it was written,
            // quotes included.
            std::size_t start = pos_;
            std::string text;
            ++pos_;
            for (;;) {
                if (at_end() || s_[pos_] == '\n') {
                    fail(unreadable_value, value_line,
                         "the text of key " + std::string(key.name) + " has no closing quote on its line");
                    return false;
                }
                if (s_[pos_] == c) {
                    // Only the quote that opened the text counts when doubled: 'it''s' gives it's,
                    // while a double quote inside apostrophes is an ordinary character.
                    if (pos_ + 1 < s_.size() && s_[pos_ + 1] == c) {
                        text += c;
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                text += s_[pos_++];
            }
            std::string_view shown = s_.substr(start, pos_ - start);
            // The closing quote must be followed by a separator, a comment, "/" or the end of the
            // text, so 'abc'def is a fault.
            if (!at_end() && !ends_value(s_[pos_])) {
                fail(malformed_item, value_line,
                     "unexpected " + quoted(s_.substr(pos_, token_length())) + " after the text of key " +
                         std::string(key.name));
                return false;
            }
            auto* target = std::get_if<std::string*>(&key.target);
            if (!target) return bad(shown, type_name(key));
            // The length is compared before trailing blanks are dropped. With a declared length of
            // 10, a text of 12 characters keeps its first 10 and its key is listed, even if the
            // last 2 were blanks.
            if (key.text_length > 0 && text.size() > key.text_length) {
                text.resize(key.text_length);
                result_.cut_texts.emplace_back(key.name);
            }
            while (!text.empty() && text.back() == ' ') text.pop_back();
            **target = std::move(text);
            return true;
        }

        // Blanks, commas, comments, "/" and quotes have been dealt with above, so the token has at
        // least one character.
        std::string_view tok = s_.substr(pos_, token_length());
        pos_ += tok.size();
        // Each branch parses into a local first and stores only on success, which leaves the
        // variable untouched by an unreadable value.
        if (auto* t = std::get_if<std::int32_t*>(&key.target)) {
            auto v = parse_integer(tok);
            if (!v) return bad(tok, type_name(key));
            **t = *v;
        } else if (auto* t = std::get_if<double*>(&key.target)) {
            auto v = parse_real(tok);
            if (!v) return bad(tok, type_name(key));
            **t = *v;
        } else if (auto* t = std::get_if<bool*>(&key.target)) {
            auto v = parse_logical(tok);
            if (!v) return bad(tok, type_name(key));
            **t = *v;
        } else {
            // What remains is a text key, and a text is accepted only in quotes.
            return bad(tok, type_name(key));
        }
        return true;
    }

    static const char* type_name(const Key& key) {
        // The numbers follow the order of the alternatives in Key::target and must change with it.
        switch (key.target.index()) {
            case 0: return "an integer of at most 32 bits";
            case 1: return "a real number";
            case 2: return "a logical (T or F)";
            default: return "a text in quotes";
        }
    }

    std::string_view s_;
    std::string_view source_;
    std::string_view group_;
    std::span<const Key> keys_;
    std::size_t pos_ = 0;
    // Line that holds pos_, counted from 1; 0 until the group is found.
    long line_ = 0;
    long group_line_ = 0;
    Result result_;
};

}  // namespace

// Without a source name the messages begin at the line number.
Result read_group(std::string_view text, std::string_view group, std::span<const Key> keys) {
    return GroupReader(text, {}, group, keys).read();
}

Result read_group(const TextReader& file, std::string_view group, std::span<const Key> keys) {
    return GroupReader(file.text(), file.name(), group, keys).read();
}

Result read_group_file(const std::string& path, std::string_view group, std::span<const Key> keys) {
    // The loaded file must live until the read is over, because the reader only views its text.
    // The Result owns its strings and may outlast it.
    std::optional<TextReader> file = TextReader::from_file(path);
    if (!file) {
        Result r;
        r.status = unreadable_file;
        r.message = "cannot read the file " + quoted(path);
        return r;
    }
    return read_group(*file, group, keys);
}

}  // namespace io::namelist
