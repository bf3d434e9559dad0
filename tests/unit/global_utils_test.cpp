// The text and number routines of module global: the lenient conversions and
// the station-line splitter on the texts users write, case conversion, the
// scaled norm, packed versions, the format word table and the great-circle
// distance.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "global/utils.hpp"
#include "io/units.hpp"

namespace {

// Expected fields go through this because parse and compact return fixed-width, blank-filled text.
// It also cuts text longer than n, so an expected value must fit its field.
std::string pad(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

TEST(GlobalUtils, A2iTakesDigitsAndAnyMinus) {
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // Digits are gathered and other characters skipped, so "1.5" reads as 15. A minus anywhere
    // makes the result negative: "1-2" gives -12, and the second minus of "--5" does not turn the
    // sign back. Values beyond 32 bits stop at the nearest limit instead of wrapping.
    const Case cases[] = {
        {"", 0},
        {"      ", 0},
        {"12a3", 123},
        {"1-2", -12},
        {"+7", 7},
        {"1.5", 15},
        {"--5", -5},
        {"  42  ", 42},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"99999999999999999999999", std::numeric_limits<std::int32_t>::max()},
        {"-99999999999999999999999", std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases) EXPECT_EQ(global::a2i(c.text), c.value) << '"' << c.text << '"';
}

TEST(GlobalUtils, A2fReadsStationCoordinates) {
    struct Case {
        const char* text;
        float value;
    };
    const Case cases[] = {
        {"1E5", 15.0f},  // no point: read as an integer
        {"1.5E-3", 0.0015f},
        {"1.5e2", 150.0f},
        {"12.", 12.0f},
        {".25", 0.25f},
        {"-0.5", -0.5f},
        {"  -70.25    ", -70.25f},
        {"42.5", 42.5f},
        {"-1.25E+2", -125.0f},
        {"", 0.0f},
        {"12345678901.5", 12345678901.5f},  // integer part wider than 32 bits
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(global::a2f(c.text), c.value) << '"' << c.text << '"';
}

TEST(GlobalUtils, A2dUsesDoublesButASinglePrecisionPowerOfTen) {
    EXPECT_DOUBLE_EQ(global::a2d("-70.25"), -70.25);
    EXPECT_DOUBLE_EQ(global::a2d("3.14159"), 3.14159);
    EXPECT_EQ(global::a2d("0.5"), 0.5);
    EXPECT_EQ(global::a2d("1E5"), 15.0);
    // The power of ten is a float widened to double, about 0.1000000015, so the result is about
    // 0.2500000037 and not 0.25. The exact comparison would fail if the power were computed in
    // double.
    EXPECT_EQ(global::a2d("2.5E-1"), static_cast<double>(0.1f) * 2.5);
}

TEST(GlobalUtils, ParseSplitsStationLines) {
    struct Case {
        std::string line;
        const char* x;
        const char* y;
        std::string comment;
    };
    // Blanks, tabs and commas separate the two coordinates, and the comment needs no "!" before
    // it. A second "!" ends the comment, and a run of blanks inside it becomes one. In the last
    // case the "!" is character 129, so "f" and "a" fall on 131 and 132 and the "r" is lost.
    const Case cases[] = {
        {"   -70.25     42.5     ! Boston Harbor", "-70.25", "42.5", "Boston Harbor"},
        {"1.0,2.0 buoy", "1.0", "2.0", "buoy"},
        {"1.0, 2.0", "1.0", "2.0", ""},
        {"3 4 ! a ! b", "3", "4", "a"},
        {"\t1.5\t\t2.5\tpier   end", "1.5", "2.5", "pier end"},
        {"", "", "", ""},
        {"7 8 ! " + std::string(60, 'n'), "7", "8", std::string(50, 'n')},
        // The line is cut at 132 characters.
        {"1 2 " + std::string(124, ' ') + "! far", "1", "2", "fa"},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        auto fields = global::parse(cases[k].line);
        // The comparison includes the trailing blanks, so a field of any width other than 50 fails
        // even when its text is right.
        EXPECT_EQ(fields[0], pad(cases[k].x, 50)) << "case " << k;
        EXPECT_EQ(fields[1], pad(cases[k].y, 50)) << "case " << k;
        EXPECT_EQ(fields[2], pad(cases[k].comment, 50)) << "case " << k;
    }
}

TEST(GlobalUtils, CompactKeepsLengthAndSqueezesWhitespace) {
    const std::string text = "\tabc  \t def\x01 g\x7f ";
    // The ten characters left are filled back up to the input's 16. The control character 0x01
    // disappears, while 0x7f is kept.
    EXPECT_EQ(global::compact(text), pad("abc def g\x7f", text.size()));
    EXPECT_EQ(global::compact("  a\r\n"), pad("a", 5));
    EXPECT_EQ(global::compact(""), "");
}

TEST(GlobalUtils, CaseConversionChangesOnlyAsciiLetters) {
    const std::string text = "Powell_2 \xc3\xa9Z  ";
    // The bytes 0xc3 0xa9 form one UTF-8 letter and must pass through both conversions unchanged,
    // as must the trailing blanks.
    EXPECT_EQ(global::touppercase(text), "POWELL_2 \xc3\xa9Z  ");
    EXPECT_EQ(global::tolowercase(text), "powell_2 \xc3\xa9z  ");
}

TEST(GlobalUtils, Norm2NeitherOverflowsNorUnderflows) {
    struct Case {
        std::vector<double> x;
        double norm;
    };
    // Squaring 1e200 directly would give infinity, and squaring 1e-200 would give zero, so a plain
    // sum of squares fails these rows. An empty vector has norm zero.
    const Case cases[] = {
        {{3.0, 4.0}, 5.0},
        {{-3.0, 0.0, 4.0}, 5.0},
        {{1e200, 1e200}, std::numbers::sqrt2 * 1e200},
        {{1e-200, -1e-200}, std::numbers::sqrt2 * 1e-200},
        {{0.0, 0.0, 0.0}, 0.0},
        {{}, 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(global::hyloma_norm2(c.x), c.norm);
    // Below a magnitude of 1 the scale stays 1: the friction isotropy check
    // relies on this exact sum of squares.
    const std::vector<double> tkm = {0.0025, 0.0025, 0.0};
    EXPECT_EQ(global::hyloma_norm2(tkm), std::sqrt(0.0025 * 0.0025 + 0.0025 * 0.0025));
}

TEST(GlobalUtils, VersionsPackAndCompareByMajorAndMinor) {
    // The patch takes the low ten bits, the minor number the next ten and the major number those
    // above: 1 * 1048576 + 2 * 1024 + 0 = 1050624. A patch of 1023 is therefore the largest that
    // fits.
    EXPECT_EQ(global::version_number(1, 2, 0), 1050624);
    EXPECT_EQ(global::version_number(0, 0, 1023), 1023);
    const std::int32_t v120 = global::version_number(1, 2, 0);
    // A different patch still matches; a different minor or major number does not.
    EXPECT_TRUE(global::cmp_version_numbers(v120, global::version_number(1, 2, 7)));
    EXPECT_FALSE(global::cmp_version_numbers(v120, global::version_number(1, 3, 0)));
    EXPECT_FALSE(global::cmp_version_numbers(v120, global::version_number(2, 2, 0)));
}

TEST(GlobalUtils, FormatWordsGiveTheirCodes) {
    struct Case {
        const char* word;
        std::int32_t code;
    };
    const Case cases[] = {
        {"OFF", 0},         {"ASCII", 1},        {"BINARY", 2}, {"NETCDF3", 3},
        {"SPARSE_ASCII    ", 4}, {"NETCDF4", 5}, {"XDMF", 7},
    };
    for (const Case& c : cases) {
        // No word in the table has the code -1, so a call that leaves the argument untouched is
        // caught.
        std::int32_t code = -1;
        global::getformatinteger(c.word, code);
        EXPECT_EQ(code, c.code) << c.word;
    }

    testing::internal::CaptureStdout();
    std::int32_t code = 42;
    // Matching is case-sensitive and leading blanks count, whereas trailing blanks are dropped,
    // also from the warning text.
    global::getformatinteger("ascii   ", code);
    global::getformatinteger("  XDMF", code);
    // The warnings go through the screen unit, so they are flushed before the captured output is
    // read.
    io::units::flush(io::units::screen_unit);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: Unrecognized format ascii.\nWARNING: Unrecognized format   XDMF.\n");
    // An unrecognized word leaves the caller's value as it was.
    EXPECT_EQ(code, 42);
}

TEST(GlobalUtils, SphericalDistanceOnTheEarthRadius) {
    constexpr double R = 6378206.4;
    constexpr double pi = std::numbers::pi;
    // The first two arguments are the longitude and latitude differences in radians, the last two
    // the latitudes in degrees. A quarter turn along the equator is about 10,018,863 m.
    EXPECT_NEAR(global::sphericaldistance(pi / 2, 0.0, 0.0, 0.0), R * pi / 2, 1e-6);
    EXPECT_EQ(global::sphericaldistance(0.0, 0.0, 10.0, 10.0), 0.0);
    EXPECT_NEAR(global::sphericaldistance(0.0, pi, -90.0, 90.0), R * pi, 1e-6);
    // One degree of latitude.
    EXPECT_NEAR(global::sphericaldistance(0.0, pi / 180, 30.0, 31.0), R * pi / 180, 1e-6);
    // Antipodal points off the equator: rounding must not turn the distance
    // into NaN.
    // (2.5N, 0E) and (2.5S, 180E) give a haversine term just above 1.
    EXPECT_NEAR(global::sphericaldistance(pi, -5.0 * 0.017453292519943295, 2.5, -2.5), R * pi, 1e-3);
}

}  // namespace
