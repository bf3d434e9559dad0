// Free-form reads: the value forms of every target type, separators, nulls,
// repeats and "/", reads that cross lines, fixed-width text lines, and the
// report and exit status of a failed unguarded read.
#include "io/list_input.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "runtime/stop.hpp"

namespace {

using Value = std::variant<int32_t, int64_t, double, float, bool, std::string>;
using Values = std::vector<Value>;

// What every target holds before the read, so a kept value shows.
constexpr int32_t KI = -7;
constexpr int64_t KL = -7;
constexpr double KD = -7.5;
constexpr float KF = -7.5F;
const std::string KS = "old";

// A logical target starts opposite to the value a good read gives it, and at
// the expected value in a failing read, whose values are mostly kept ones.
Value start_value(const Value& v, int status) {
    // The case numbers are positions in Value's list of types, so that list and this switch must
    // change together; the default case is the text type.
    switch (v.index()) {
        case 0: return KI;
        case 1: return KL;
        case 2: return KD;
        case 3: return KF;
        // The branch depends only on whether status is 0, so the end-of-text status -1 counts as a
        // failing read just as 1 does. The row "T" starts at false and has to flip; the row "1"
        // with status 1 starts at false and has to stay there.
        case 4: return status == 0 ? !std::get<bool>(v) : std::get<bool>(v);
        default: return KS;
    }
}

// Entries of different types are unequal whatever their values. Doubles need their own test
// because == says NaN differs from itself and 0.0 equals -0.0: without it the "NaN" row could not
// pass, and "-1e-400" would pass even if the sign of the zero were lost. The other types use the
// variant's own comparison.
bool same(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (auto x = std::get_if<double>(&a)) {
        double y = std::get<double>(b);
        return (std::isnan(*x) && std::isnan(y)) || (*x == y && std::signbit(*x) == std::signbit(y));
    }
    return a == b;
}

std::string show(const Value& v) {
    return std::visit(
        [](const auto& x) {
            // The choice must be made at compile time: std::to_string takes no std::string, so an
            // ordinary if would not compile for the text alternative.
            if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::string>)
                return "\"" + x + "\"";
            else
                return std::to_string(x);
        },
        v);
}

// The length of expect fixes how many targets the read gets, which may be fewer than the text has
// values for, or more. The offending value is compared only when status is positive.
struct TokenCase {
    std::string text;
    Values expect;        // one target per entry, of the entry's type
    // 0 is a completed read, 1 a value that cannot be taken, and -1 a text that ends before the
    // targets are served.
    int status = 0;
    std::string bad = {};  // the offending value reported
};

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Every row is one read of a one-line text. For a null or a fault the
// expected entry is the target's old value (KI, KL, KD, KF, KS).
std::vector<TokenCase> token_cases() {
    const bool T = true, F = false;
    // The C++ type of an entry picks the target, so one text can have several outcomes: 2147483648
    // overflows an int32_t but fits an int64_t, and "1" is a good real but a bad logical. In "5*1
    // junk" two targets take two of the five repeats and the junk is not looked at. In "1 2/ 3"
    // the slash ends the read with status 0 and the third target stays old. In "2*'x' 5" the
    // second repeat falls on an integer target, so the quoted text is the fault and 5 is not
    // reached.
    return {
        // integers
        {"42", {int32_t{42}}},
        {"+42", {int32_t{42}}},
        {"  -2147483648  ", {int32_t{-2147483647 - 1}}},
        {"2147483647", {int32_t{2147483647}}},
        {"2147483648", {KI}, 1, "2147483648"},
        {"2147483648", {int64_t{2147483648LL}}},
        {"-9223372036854775808", {std::numeric_limits<int64_t>::min()}},
        {"9223372036854775808", {KL}, 1, "9223372036854775808"},
        {"1.0", {KI}, 1, "1.0"},
        {"1e3", {KI}, 1, "1e3"},
        {"1.", {KI}, 1, "1."},
        {"abc", {KI}, 1, "abc"},
        {"12abc", {KI}, 1, "12abc"},
        {"+", {KI}, 1, "+"},
        {"1 descriptive text", {int32_t{1}}},
        {"'7'", {KI}, 1, "'7'"},
        // reals in all spellings
        {"1", {1.0}},
        {"1.", {1.0}},
        {".5", {0.5}},
        {"-.5", {-0.5}},
        {"+2.25", {2.25}},
        {"0.1", {0.1}},
        {"1e3", {1000.0}},
        {"1E+3", {1000.0}},
        {"1.0D+02", {100.0}},
        {"2.5d-1", {0.25}},
        {"-3.5E-1", {-0.35}},
        {"1.5+3", {1500.0}},
        {"1.5-1", {0.15}},
        {"Infinity", {inf}},
        {"-INF", {-inf}},
        {"NaN", {nan}},
        {"nan", {nan}},
        {"1e-400", {0.0}},
        {"-1e-400", {-0.0}},
        {"4.9e-324", {std::numeric_limits<double>::denorm_min()}},
        {"1e400", {KD}, 1, "1e400"},
        {"-1e99999999999999999999", {KD}, 1, "-1e99999999999999999999"},
        {"1.5.2", {KD}, 1, "1.5.2"},
        {".", {KD}, 1, "."},
        {"e5", {KD}, 1, "e5"},
        {"1e", {KD}, 1, "1e"},
        {"1e+", {KD}, 1, "1e+"},
        {"Infinit", {KD}, 1, "Infinit"},
        {"0.1", {0.1F}},
        {"1e39", {KF}, 1, "1e39"},
        // separators, nulls, repeats and "/"
        {"1,2 3\t4", {int32_t{1}, int32_t{2}, int32_t{3}, int32_t{4}}},
        {"1 , 2", {int32_t{1}, int32_t{2}}},
        {"1,,3", {int32_t{1}, KI, int32_t{3}}},
        {"1, ,3", {int32_t{1}, KI, int32_t{3}}},
        {",2,3", {KI, int32_t{2}, int32_t{3}}},
        {"1,2,", {int32_t{1}, int32_t{2}}},
        {"3*5", {int32_t{5}, int32_t{5}, int32_t{5}}},
        {"2*5 9", {int32_t{5}, int32_t{5}, int32_t{9}}},
        {"5*1 junk", {int32_t{1}, int32_t{1}}},
        {"2*,7", {KI, KI, int32_t{7}}},
        {"2* 7", {KI, KI, int32_t{7}}},
        {"2*1.5d0", {1.5, 1.5}},
        {"0*5", {KI}, 1, "0*5"},
        {"1 2/ 3", {int32_t{1}, int32_t{2}, KI}},
        {"1 2/3", {int32_t{1}, int32_t{2}, KI}},
        {"/ 1 2", {KI, KI}},
        {"1,/", {int32_t{1}, KI}},
        {"1 x", {int32_t{1}, KI}, 1, "x"},
        {"1", {int32_t{1}, KI}, -1},
        {"", {KI}, -1},
        // logicals
        {"T", {T}},
        {"f", {F}},
        {".TRUE.", {T}},
        {".false.", {F}},
        {"true", {T}},
        {"Tomato", {T}},
        {"T,F", {T, F}},
        {"2*F", {F, F}},
        {"1", {F}, 1, "1"},
        {".", {F}, 1, "."},
        // texts
        {"abc def", {std::string("abc")}},
        {"abc,,def", {std::string("abc"), KS, std::string("def")}},
        {"'a b, c/d'", {std::string("a b, c/d")}},
        {"\"it's\"", {std::string("it's")}},
        {"'it''s'", {std::string("it's")}},
        {"''", {std::string()}},
        {"2*'x y'", {std::string("x y"), std::string("x y")}},
        {"'ab'cd", {KS}, 1, "'ab'cd"},
        {"'open", {KS}, -1},
        {"'x' 5", {std::string("x"), int32_t{5}}},
        {"2*'x' 5", {std::string("x"), KI}, 1, "'x'"},
    };
}

// Each row fills vals with start values, points one target at each of them, reads once and then
// checks both the result and what vals holds.
TEST(ListInput, TokenTable) {
    for (const TokenCase& c : token_cases()) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        Values vals;
        for (const Value& e : c.expect) vals.push_back(start_value(e, c.status));
        std::vector<io::ListTarget> targets;
        // The targets point into the variants themselves, so vals must be complete before the
        // first address is taken; a later push_back could move its storage and leave them
        // dangling. The visit hands over a pointer of the held type, which tells the read what
        // form to accept.
        for (Value& v : vals) std::visit([&](auto& x) { targets.emplace_back(&x); }, v);

        io::ReadResult r = io::try_read_string(c.text, targets);

        EXPECT_EQ(r.status, c.status) << r.what;
        if (c.status > 0) {
            EXPECT_EQ(r.value, c.bad);
            EXPECT_EQ(r.line, 1);
            // The message puts its own quotes around the value as it was written, so the bad text
            // '7' appears in it as ''7''.
            EXPECT_NE(r.what.find("'" + c.bad + "'"), std::string::npos) << r.what;
        }
        // Targets are checked after failed reads too: "1 x" must leave 1 in the first target and
        // the old value in the second.
        for (std::size_t k = 0; k < vals.size(); ++k)
            EXPECT_TRUE(same(vals[k], c.expect[k]))
                << "target " << k << ": got " << show(vals[k]) << ", expected " << show(c.expect[k]);
    }
}

TEST(ListInput, OverflowAndPointAreNamedInTheMessage) {
    int32_t n = 0;
    // 2147483648 is one more than the largest int32_t. It is a well-formed integer, so the message
    // adds the reason.
    EXPECT_EQ(io::try_read_string_values("2147483648", n).what,
              "cannot read '2147483648' as an integer: out of range");
    // Here the form is wrong, not the size, so the message ends without a reason.
    EXPECT_EQ(io::try_read_string_values("1.0", n).what, "cannot read '1.0' as an integer");
    double x = 0;
    EXPECT_EQ(io::try_read_string_values("1e400", x).what, "cannot read '1e400' as a real: out of range");
}

// Reads from a file of several lines: each read starts on a new line, crosses
// line ends as far as it needs and skips the rest of its last line.
struct LinesCase {
    std::string text;
    std::vector<int32_t> first;  // the values of a first read of this many
    int32_t next;                // what a second one-value read then gets
};

TEST(ListInput, ReadsCrossLinesAndSkipTheRest) {
    // A line end next to a comma belongs to the same separator: "1 2,\n3 4" has no null, and
    // "1\n,3 4 9" gives 1, 3, 4, 9. Two commas still enclose a null across the line end, so in
    // "1,\n,3 4" the second target keeps KI. In the last row 2*3 and 3*4 serve five targets, 99 is
    // dropped with its line, and the next read gets 5.
    const std::vector<LinesCase> cases = {
        {"1 descriptive text\n2 more text\n", {1}, 2},
        {"1 2\n3 4 trailing\n5\n", {1, 2, 3, 4}, 5},
        {"\n\n  1\n\n2 3 4\n5\n", {1, 2, 3, 4}, 5},
        {"1 2,\n3 4\n5\n", {1, 2, 3, 4}, 5},
        {"1,\n,3 4\n5\n", {1, KI, 3, 4}, 5},
        {"1\n,3 4 9\n5\n", {1, 3, 4, 9}, 5},
        {"7 / 8 9\n10\n", {7, KI, KI}, 10},
        {"1 2\n/\n10\n", {1, 2, KI}, 10},
        {"2*3\n3*4 99\n5\n", {3, 3, 4, 4, 4}, 5},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        io::TextReader in = io::TextReader::from_text(c.text, "in/fort.15");
        // The vector has its full size before addresses are taken, and starts at KI so that nulls
        // and targets after a slash can be recognised.
        std::vector<int32_t> got(c.first.size(), KI);
        std::vector<io::ListTarget> targets;
        for (int32_t& v : got) targets.emplace_back(&v);
        io::read_list(in, targets);
        EXPECT_EQ(got, c.first);
        int32_t next = KI;
        // This second read shows where the first one left the file: it must begin on the line
        // after the last one used.
        io::read_values(in, next);
        EXPECT_EQ(next, c.next);
    }
}

TEST(ListInput, MixedTargetsAndTextOverLines) {
    // The quoted text runs over the line end, which adds no character; the blank in "first part"
    // is the first column of the second line. All four targets are served before the slash, and
    // "rest" goes with the line.
    io::TextReader in = io::TextReader::from_text("'first\n part' 3 2.5d0 T / rest\n8\n", "f");
    std::string s;
    int32_t i = 0;
    double d = 0;
    bool b = false;
    io::read_values(in, s, i, d, b);
    EXPECT_EQ(s, "first part");
    EXPECT_EQ(i, 3);
    EXPECT_EQ(d, 2.5);
    EXPECT_TRUE(b);
    int64_t n = 0;
    io::read_values(in, n);
    EXPECT_EQ(n, 8);
}

// An unguarded read that fails writes one report naming file, line and value
// on the error stream and stops with status 2.
struct FailCase {
    std::string text;
    int reads;  // one-integer reads that succeed before the failing one
    std::string report;
};

TEST(ListInput, FailedReadReportsAndStopsWithTwo) {
    const std::vector<FailCase> cases = {
        {"1\n1.0 descriptive\n", 1, "At line 2 of file in/fort.15: cannot read '1.0' as an integer\n"},
        {"1\n2\n", 2, "At line 2 of file in/fort.15: end of file reached while reading values\n"},
        {"1\n\n\n", 1, "At line 3 of file in/fort.15: end of file reached while reading values\n"},
        {"", 0, "In file in/fort.15: end of file reached while reading values\n"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        io::TextReader in = io::TextReader::from_text(c.text, "in/fort.15");
        int32_t n = 0;
        for (int k = 0; k < c.reads; ++k) io::read_values(in, n);
        // Capture starts after the good reads, so the text compared comes from the failing read
        // alone. Status starts at -1, so a read that returns normally is caught by the last check.
        testing::internal::CaptureStderr();
        int status = -1;
        try {
            io::read_values(in, n);
        } catch (const hyloma::ProgramStop& stop) {
            status = stop.status;
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.report);
        EXPECT_EQ(status, 2);
    }
}

// The read takes 1 and 2 from the first line, goes on to the second and fails at x; the 4 after it
// is not stored, so d keeps its old value like c.
TEST(ListInput, GuardedReadReportsLineOfFaultAndKeepsEarlierValues) {
    io::TextReader in = io::TextReader::from_text("1 2\nx 4\n", "f");
    int32_t a = KI, b = KI, c = KI, d = KI;
    io::ReadResult r = io::try_read_values(in, a, b, c, d);
    EXPECT_EQ(r.status, io::read_bad_value);
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(r.value, "x");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, KI);
    EXPECT_EQ(d, KI);
}

TEST(ListInput, FixedWidthTextLines) {
    io::TextReader in = io::TextReader::from_text("short\r\n0123456789abc\n\n", "in/fort.15");
    // Five characters are padded with five blanks, and the carriage return is not part of the
    // text.
    EXPECT_EQ(io::read_text(in, 10), "short     ");
    EXPECT_EQ(io::read_text(in, 10), "0123456789");
    // The "abc" beyond column 10 went with its line, so this read gets the empty third line, as
    // blanks of the width asked for.
    EXPECT_EQ(io::read_text(in, 3), "   ");
    std::string out = "kept";
    io::ReadResult r = io::try_read_text(in, 10, out);
    EXPECT_EQ(r.status, io::read_end_of_file);
    EXPECT_EQ(out, "kept");

    // The guarded read has already met the end of the file, and the unguarded one meets it again;
    // the line reported is still 3, the last that exists.
    testing::internal::CaptureStderr();
    int status = -1;
    try {
        io::read_text(in, 80);
    } catch (const hyloma::ProgramStop& stop) {
        status = stop.status;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "At line 3 of file in/fort.15: end of file reached while reading a line of text\n");
    EXPECT_EQ(status, 2);
}

}  // namespace
