// The NWS line's value split into the ice, wave radiation stress and
// meteorological selectors, with the edges that whole runs do not reach: the
// extreme 32-bit values and a negative value whose type part is 0.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "read_input/steps.hpp"

namespace {

using read_input_steps::decode_forcing_selectors;

struct Expected {
    int raw;
    int NCICE;
    int remainder;
    int NRS;
    int NWS;
    bool accepted;
};

}  // namespace

TEST(ForcingSelectors, SplitsTheValueIntoItsThreeParts) {
    const std::vector<Expected> cases = {
        {0, 0, 0, 0, 0, true},
        {-12312, 12, -312, 3, -12, true},
        {430, 0, 430, 4, 30, true},
        // The sign belongs to the whole value: -100 is wave stress 1 without wind.
        {-100, 0, -100, 1, 0, true},
        {12029, 12, 29, 0, 29, true},
        {530, 0, 530, 0, 0, false},
        {9, 0, 9, 0, 0, false},
        {-10, 0, -10, 0, 0, false},
        {10, 0, 10, 0, 10, true},
        // The extremes of the line's 32-bit value.
        {INT_MAX, 2147483, 647, 0, 0, false},
        {INT_MIN, 2147483, -648, 0, 0, false},
        {-2147483630, 2147483, -630, 0, 0, false},
        {2147482030, 2147482, 30, 0, 30, true},
    };
    for (const Expected& e : cases) {
        const auto s = decode_forcing_selectors(e.raw);
        EXPECT_EQ(s.NCICE, e.NCICE) << e.raw;
        EXPECT_EQ(s.remainder, e.remainder) << e.raw;
        EXPECT_EQ(s.accepted, e.accepted) << e.raw;
        if (e.accepted) {
            EXPECT_EQ(s.NRS, e.NRS) << e.raw;
            EXPECT_EQ(s.NWS, e.NWS) << e.raw;
        }
    }
}
