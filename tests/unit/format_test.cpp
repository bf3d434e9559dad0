// Formatted output and input: exact texts for the layouts the model writes.
#include "io/format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/text_reader.hpp"

namespace {

using io::Format;
using io::Value;

struct WriteCase {
    const char* format;
    std::vector<Value> values;
    std::string expected;
};

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// Expected texts are worked out by hand from the edit-descriptor rules.
const std::vector<WriteCase> write_cases = {
    // Integer, then 1P scientific: blanks, the I8 field, blanks, and the E
    // field "  -9.9999000000E+004" (sign, one digit, 10 decimals, E+004).
    {"(2x, i8, 2x, 1pE20.10E3)", {7, -99999.0}, "         7    -9.9999000000E+004"},
    {"(E15.8)", {0.03}, " 0.30000000E-01"},
    {"(E9.2)", {-3.1}, "-0.31E+01"},
    // One column short: the optional leading zero goes.
    {"(E8.2)", {-3.1}, "-.31E+01"},
    {"(E15.7)", {0.0}, "  0.0000000E+00"},
    {"(1PE17.10E3)", {0.0}, "0.0000000000E+000"},
    // An exponent beyond 99 takes the place of the letter; beyond the digits
    // of Ee the whole field is asterisks.
    {"(E10.3)", {1.0e100}, " 0.100+101"},
    {"(E10.3)", {1.0e-101}, " 0.100-100"},
    {"(E10.3)", {1.0e-100}, " 0.100E-99"},
    {"(E12.4E2)", {1.0e100}, "************"},
    {"(D12.4)", {1234.56}, "  0.1235D+04"},
    // kP: k digits before the point (k > 0) or -k zeros after it (k < 0).
    {"(2PE12.4)", {1234.5678}, "  12.346E+02"},
    {"(-1PE12.4)", {1234.5678}, "  0.0123E+05"},
    // The scale factor persists to later descriptors of the same format
    // (multiplying F values by 10^k) until 0P resets it.
    {"(1PE12.4,E12.4)", {1.5, 2.5}, "  1.5000E+00  2.5000E+00"},
    {"(1PE10.2,F8.3)", {1.0, 1.234}, "  1.00E+00  12.340"},
    {"(2x,1pE16.8E3,1x,0pf11.4)", {1.5, 2.25}, "   1.50000000E+000      2.2500"},
    {"(ES12.4)", {12345.0}, "  1.2345E+04"},
    {"(EN12.3)", {12345.0}, "  12.345E+03"},
    {"(EN12.3)", {999.9999}, "   1.000E+03"},
    {"(F8.3)", {12345.0}, "********"},
    // Rounding that carries into the next power of ten.
    {"(E10.3,F5.1)", {9.9996, 9.96}, " 0.100E+02 10.0"},
    {"(F5.2,F4.2,F3.2,F4.2)", {0.5, 0.5, 0.5, -0.5}, " 0.500.50.50-.50"},
    {"(F0.3,1X,F0.1)", {-2.5, 1234.56}, "-2.500 1234.6"},
    {"(F5.0)", {3.0}, "   3."},
    // Exact decimal value of the binary number: 0.35 is 0.34999..., 2.675 is
    // 2.67499...
    {"(F4.1,F5.2)", {0.35, 2.675}, " 0.3 2.67"},
    // Negative zero and a negative value rounding to zero keep the sign.
    {"(F6.2,F6.2,E11.3)", {-0.0, -0.001, -0.0}, " -0.00 -0.00 -0.000E+00"},
    // NaN and Infinity right-aligned; the short form when w < 8.
    {"(F8.3,E12.4,F6.1,F3.1,F3.1,E10.3)", {nan, inf, -inf, -inf, inf, -inf},
     "     NaN    Infinity  -Inf***Inf -Infinity"},
    // G: fixed with d significant digits and 4 trailing blanks, or E.
    {"(1x,5g16.7)", {1.0, 0.05, 123456.7, 9999999.6, 0.0},
     "     1.000000       0.5000000E-01    123456.7       0.1000000E+08    0.000000    "},
    {"(G11.3E3)", {2.5}, "  2.50     "},
    {"(a,i0,a,I0)", {"n=", 42, ".", -7}, "n=42.-7"},
    {"(I6.4,I6.4,I4.0,I3)", {7, -7, 0, 1234}, "  0007 -0007    ***"},
    {"(I20)", {static_cast<long long>(-9223372036854775807LL - 1)}, "-9223372036854775808"},
    {"(SP,I4,F6.2,SS,I3)", {5, 1.5, 5}, "  +5 +1.50  5"},
    {"(a5)", {"M2"}, "   M2"},
    {"(A3,A,A)", {"abcdef", "x  ", ""}, "abcx  "},
    {"(1X,A32,2X,A24)", {"run description", "id"},
     " " + std::string(17, ' ') + "run description" + "  " + std::string(22, ' ') + "id"},
    {"(L3,L1,1X,a,l)", {true, false, "x=", true}, "  TF x= T"},
    {"('text'i8)", {42}, "text      42"},
    {"('it''s',\"a\"\"b\",3Habc)", {}, "it'sa\"babc"},
    {"(1X,I10,1X,I10,1X,E15.7E3,1X,I8,1X,I5,1X,      'FileFmtVersion: ',I10)",
     {1, 100, 3600.0, 10, 1, 1050624},
     "          1        100  0.3600000E+004       10     1 FileFmtVersion:    1050624"},
    {"( 2x , I3 )", {5}, "    5"},
    // Records: "/" ends one, a leading "/" gives an empty line first.
    {"(/,1X,79('_'))", {}, "\n " + std::string(79, '_')},
    {"(////,1X,'!!!!!!!!!! INPUT ERROR !!!!!!!!!',/)", {}, "\n\n\n\n !!!!!!!!!! INPUT ERROR !!!!!!!!!\n"},
    {"(10x,65('-')/)", {}, std::string(10, ' ') + std::string(65, '-') + "\n"},
    // Output stops at the first data descriptor without a value: the slash
    // after the repeated E16.8 is not reached with 4 values, but is with 3.
    {"(99E16.8,/)", {1.0, 2.0, 3.0, 4.0},
     "  0.10000000E+01  0.20000000E+01  0.30000000E+01  0.40000000E+01"},
    {"(3E16.8,/)", {1.0, 2.0, 3.0}, "  0.10000000E+01  0.20000000E+01  0.30000000E+01\n"},
    {"('a=',I2,' b=',I2)", {1}, "a= 1 b="},
    {"('a=',I2,:,' b=',I2)", {1}, "a= 1"},
    {"(A)", {}, ""},
    // Groups, nesting and reversion to the last top-level group.
    {"(1X,2(I2,'|'))", {1, 2}, "  1| 2|"},
    {"(2(I1,2(A1)))", {1, "a", "b", 2, "c", "d"}, "1ab2cd"},
    {"(2I3)", {1, 2, 3, 4, 5}, "  1  2\n  3  4\n  5"},
    {"(A,2(I2))", {"x", 1, 2, 3, 4, 5}, "x 1 2\n 3 4\n 5"},
    {"(I3,(I2))", {1, 2, 3, 4}, "  1 2\n 3\n 4"},
    // Positioning: X and T move without writing; characters written after a
    // gap fill it with blanks, a move back overwrites, a trailing move adds
    // nothing to the record.
    {"(T5,'x',TL3,'y',TR1,'z')", {}, "  y z"},
    {"(A,5X,A,3X)", {"ab", "cd"}, "ab     cd"},
};

TEST(FormatWrite, ProducesExactText) {
    for (const WriteCase& c : write_cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(io::format(Format(c.format), c.values), c.expected);
    }
}

TEST(FormatWrite, AppendsToExistingBufferAndTakesArgumentsDirectly) {
    static const Format fmt("(2x, i8, 2x, 1pE20.10E3)");
    std::string out = "head\n";
    io::format_append(out, fmt, 1, 2.0);
    out += '\n';
    io::format_append(out, fmt, 2, 0.5f);
    EXPECT_EQ(out,
              "head\n"
              "         1     2.0000000000E+000\n"
              "         2     5.0000000000E-001");
    std::string name = "abc";
    EXPECT_EQ(io::format(Format("(A,1X,A4)"), name, std::string_view("de")), "abc   de");
}

TEST(FormatWrite, RejectsMalformedFormats) {
    for (const char* bad : {"(I5", "I5)", "(Q5)", "(F8)", "('abc)", "(I5)x", "(0I5)", "(E10.3E0)", "(A0)"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Format{bad}, std::invalid_argument);
    }
}

TEST(FormatWrite, RejectsValuesThatDoNotSuitTheirDescriptor) {
    EXPECT_THROW(io::format(Format("(I5)"), 1.0), std::invalid_argument);
    EXPECT_THROW(io::format(Format("(F5.1)"), 1), std::invalid_argument);
    EXPECT_THROW(io::format(Format("(A5)"), 1), std::invalid_argument);
    EXPECT_THROW(io::format(Format("(L2)"), 1), std::invalid_argument);
    // Values left over with nothing to take them would loop for ever.
    EXPECT_THROW(io::format(Format("('x')"), 1), std::invalid_argument);
    EXPECT_THROW(io::format(Format("(I3,(1X))"), 1, 2), std::invalid_argument);
}

// ---------------------------------------------------------------------------
// Input

TEST(FormatRead, ReadsFieldsByColumn) {
    std::int32_t i = -1, j = -1;
    std::int64_t big = 0;
    double x = -1, y = -1, z = -1;
    float f = -1;
    std::string a, b;

    // Implied decimals when the field has no point; an explicit point wins;
    // a short record reads as blank-padded.
    ASSERT_EQ(io::read_format(Format("(F6.2,F6.2)"), "  1234   1.5", {&x, &y}), 0);
    EXPECT_EQ(x, 12.34);
    EXPECT_EQ(y, 1.5);
    ASSERT_EQ(io::read_format(Format("(F6.2)"), "1.5", {&f}), 0);
    EXPECT_EQ(f, 1.5f);

    ASSERT_EQ(io::read_format(Format("(I5,I3,I12)"), "  42 -7 12345678901", {&i, &j, &big}), 0);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(j, -7);
    EXPECT_EQ(big, 12345678901);

    // Exponent letters E and D, and a sign alone before the exponent.
    ASSERT_EQ(io::read_format(Format("(E10.3,E10.3,F8.2)"), " 1.25E+02    1.5d-1 12345-2", {&x, &y, &z}), 0);
    EXPECT_EQ(x, 125.0);
    EXPECT_EQ(y, 0.15);
    EXPECT_EQ(z, 1.2345);

    // Texts keep their blanks and are padded to the width.
    ASSERT_EQ(io::read_format(Format("(A4,1X,A8)"), "abcd ef", {&a, &b}), 0);
    EXPECT_EQ(a, "abcd");
    EXPECT_EQ(b, "ef      ");

    // Skips and tabs position the fields.
    ASSERT_EQ(io::read_format(Format("(t6,i4,t16,i4,2X,I2)"), "xxxxx  12xxxxxx  34xx 5", {&i, &j, &big}), 0);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(j, 34);
    EXPECT_EQ(big, 5);
    ASSERT_EQ(io::read_format(Format("(8f10.0)"), "      12.5      1234", {&x, &y}), 0);
    EXPECT_EQ(x, 12.5);
    EXPECT_EQ(y, 1234.0);
}

TEST(FormatRead, BlankFieldsReadAsZeroAndModesApply) {
    std::int32_t i = -1, j = -1;
    double x = -1;
    ASSERT_EQ(io::read_format(Format("(I5,F5.1,I5)"), "        ", {&i, &x, &j}), 0);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(j, 0);
    // BZ: blanks after the first digit are zeros; BN (the default) drops them.
    ASSERT_EQ(io::read_format(Format("(BZ,I4,BN,I4)"), "1 2 1 2 ", {&i, &j}), 0);
    EXPECT_EQ(i, 1020);
    EXPECT_EQ(j, 12);
    // A scale factor divides a field without exponent only.
    double y = -1;
    ASSERT_EQ(io::read_format(Format("(1P,F6.2,F8.2)"), "  1234   1.5E2", {&x, &y}), 0);
    EXPECT_EQ(x, 1.234);
    EXPECT_EQ(y, 150.0);
}

TEST(FormatRead, ReportsTheFirstUnreadableField) {
    std::int32_t i = 5, j = 6;
    double x = 7;
    EXPECT_EQ(io::read_format(Format("(I5)"), "  1x3", {&i}), 1);
    EXPECT_EQ(i, 5);  // keeps its value
    EXPECT_EQ(io::read_format(Format("(I3,F6.2)"), " 12 1.2.3", {&i, &x}), 2);
    EXPECT_EQ(x, 7.0);
    EXPECT_EQ(io::read_format(Format("(I3,I3)"), "  1  -", {&i, &j}), 2);
    EXPECT_EQ(io::read_format(Format("(F6.2)"), "  1.5E", {&x}), 1);
    EXPECT_EQ(io::read_format(Format("(E8.1)"), "1.0E9999", {&x}), 1);
    // Out of range for a 4-byte integer.
    EXPECT_EQ(io::read_format(Format("(I12)"), "  3000000000", {&i}), 1);
    // A format that wants a second record of a single one.
    EXPECT_EQ(io::read_format(Format("(I3,/,I3)"), "  1", {&i, &j}), -1);
    // A descriptor that does not suit its variable is a programming error.
    EXPECT_THROW(io::read_format(Format("(I5)"), "1", {&x}), std::invalid_argument);
    EXPECT_THROW(io::read_format(Format("(F5.1)"), "1", {&i}), std::invalid_argument);
}

TEST(FormatRead, TakesAsManyLinesAsTheFormatUses) {
    auto reader = io::TextReader::from_text("skip 1\nskip 2\nskip 3\nskip 4\n  42\n  1  2\n  3\n", "t.txt");
    std::int32_t i = 0, j = 0, k = 0;
    // "(///)" passes over the current line and three more.
    ASSERT_EQ(io::read_format(Format("(///)"), reader, {}), 0);
    EXPECT_EQ(reader.line_number(), 4);
    ASSERT_EQ(io::read_format(Format("(I4)"), reader, {&i}), 0);
    EXPECT_EQ(i, 42);
    // Reversion starts a new line.
    ASSERT_EQ(io::read_format(Format("(2I3)"), reader, {&i, &j, &k}), 0);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(j, 2);
    EXPECT_EQ(k, 3);
    EXPECT_EQ(io::read_format(Format("(I3)"), reader, {&i}), -1);
}

}  // namespace
