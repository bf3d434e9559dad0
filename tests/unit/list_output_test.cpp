// Free-form output lines, column by column.
#include "io/list_output.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using io::Value;

struct ListCase {
    std::vector<Value> values;
    std::string expected;
};

std::string blanks(std::size_t n) { return std::string(n, ' '); }

TEST(ListOutput, LaysOutEachKindInItsColumns) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<ListCase> cases = {
        // The separating blank comes before every item, so the first item's
        // field starts in column 2: the integer 5 ends in column 12, and each
        // 25-column real starts one column after the previous field.
        // 1.15 has the 17 significant digits 1.1499999999999999; 0.0035 is
        // below 0.1 and takes the exponent form; 0 is fixed-point with 16
        // decimals; the two texts are joined without a blank.
        {{5, 1.15, 0.0035, 0.0, true, "ab", "cd"},
         " " + blanks(10) + "5" +
             " " + blanks(2) + "1.1499999999999999" + blanks(5) +
             " " + blanks(2) + "3.5000000000000001E-003" +
             " " + blanks(2) + "0.0000000000000000" + blanks(5) +
             " T" +
             " ab" + "cd"},
        // A number after a text is separated again; an 8-byte integer takes 20.
        {{"a", -12, "b", static_cast<std::int64_t>(-1234567890123LL)},
         " a " + blanks(8) + "-12" + " b" + " " + blanks(6) + "-1234567890123"},
        // Fixed-point from 0.1 (17 decimals) up to below 1e17 (no decimals);
        // 0.09 and 1e17 fall outside.
        {{0.1, -0.5, 1.0e16},
         " " + blanks(1) + "0.10000000000000001" + blanks(5) +
             " " + "-0.50000000000000000" + blanks(5) +
             " " + blanks(2) + "10000000000000000." + blanks(5)},
        {{0.09, -1.0e17, 1.0e-300},
         " " + blanks(2) + "8.9999999999999997E-002" +
             " " + blanks(1) + "-1.0000000000000000E+017" +
             " " + blanks(2) + "1.0000000000000000E-300"},
        // 4-byte reals: 9 significant digits in 16 columns (12 + 4 blanks).
        {{1.5f, 0.0035f, 0.0f},
         " " + blanks(2) + "1.50000000" + blanks(4) +
             " " + blanks(2) + "3.50000011E-03" +
             " " + blanks(2) + "0.00000000" + blanks(4)},
        {{false, inf}, " F " + blanks(17) + "Infinity"},
        {{}, ""},
    };
    for (const ListCase& c : cases) EXPECT_EQ(io::list_line(c.values), c.expected);
}

TEST(ListOutput, TakesArgumentsDirectly) {
    std::string dir = "/tmp/run";
    EXPECT_EQ(io::list_line("INFO: The INPUTDIR is '", dir, "'."), " INFO: The INPUTDIR is '/tmp/run'.");
}

}  // namespace
