// The meteorological module's start-up and calendar: the two time levels
// and the background pressure, the choice of the wind drag law, and the
// seconds since the start of the year.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "global/global.hpp"
#include "runtime/arrays.hpp"
#include "mesh/mesh.hpp"
#include "support/log_capture.hpp"
#include "wind/wind.hpp"

namespace {

using WindState = testing_support::LogCapture;

// Every day of 1901 to 2099, where every fourth year is a leap year in the
// calendar too, against the calendar of the standard library; the time of
// day moves with the day so that each part is counted.
TEST_F(WindState, TimeConvAgreesWithTheCalendar) {
    using namespace std::chrono;
    int checked = 0;
    for (int y = 1901; y <= 2099; ++y) {
        const sys_days new_year{year{y} / January / 1};
        for (sys_days d = new_year; d < sys_days{year{y + 1} / January / 1}; d += days{1}) {
            const year_month_day ymd{d};
            const int month = static_cast<int>(static_cast<unsigned>(ymd.month()));
            const int day = static_cast<int>(static_cast<unsigned>(ymd.day()));
            const int n = static_cast<int>((d - new_year).count());
            const int hour = n % 24, minute = n % 60;
            const double second = (n % 61) + 0.25;
            double result = -1.0;
            wind::timeConv(y, month, day, hour, minute, second, result);
            const double expected = n * 86400.0 + hour * 3600.0 + minute * 60.0 + second;
            ASSERT_EQ(result, expected) << y << "-" << month << "-" << day;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 72684);  // 199 years, 49 of them leap years
    EXPECT_EQ(log(), "");
}

// Months of 1 and below add no month lengths; day 0 is the day before the
// first of the month.
TEST_F(WindState, TimeConvTakesMonthsAndDaysAsGiven) {
    struct Case {
        int year, month, day, hour;
        double expected;
    };
    const Case cases[] = {
        {2001, 0, 2, 3, 86400.0 + 3 * 3600.0},
        {2001, -4, 2, 3, 86400.0 + 3 * 3600.0},
        {2001, 1, 0, 6, -86400.0 + 6 * 3600.0},
        {2001, 3, 0, 0, 58 * 86400.0},  // 28 February
        {2004, 3, 0, 0, 59 * 86400.0},  // 29 February
        {2100, 3, 1, 0, 60 * 86400.0},  // every fourth year, also a century
        {2001, 12, 1, 0, 334 * 86400.0},
        {2004, 12, 1, 0, 335 * 86400.0},
    };
    for (const Case& c : cases) {
        double result = 0.0;
        wind::timeConv(c.year, c.month, c.day, c.hour, 0, 0.0, result);
        EXPECT_EQ(result, c.expected) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST_F(WindState, StartUpFillsTheLevelsWithTheBackgroundPressure) {
    global::g = 9.81;
    mesh::NP = 3;
    wind::initWindModule();
    const double background = 101300.0 / (1000.0 * 9.81);
    EXPECT_EQ(wind::prbckgrnd_mh2o, background);
    for (hyloma::Array1<double>* level : {&wind::prn1, &wind::prn2}) {
        ASSERT_EQ(level->size(), 3u);
        for (int i = 1; i <= 3; ++i) EXPECT_EQ((*level)(i), background);
    }
    for (hyloma::Array1<double>* level : {&wind::wvnx1, &wind::wvny1, &wind::wvnx2, &wind::wvny2}) {
        EXPECT_EQ(level->size(), 3u);
    }
    EXPECT_EQ(log(), "");

    // A mesh without nodes gives empty levels.
    hyloma::release_arrays();
    mesh::NP = 0;
    wind::initWindModule();
    EXPECT_TRUE(wind::prn2.allocated());
    EXPECT_EQ(wind::prn2.size(), 0u);
}

// The wind drag law named by DragLawString, in any letter case: Powell, the
// wave-coupled law (not available: Garratt with a WARNING), Garratt for
// every other name.
TEST_F(WindState, StartUpSelectsTheDragLawByName) {
    struct Case {
        const char* name;
        int type;
        wind::WindDragLaw law;
        bool warned;
    };
    const Case cases[] = {
        {"default", wind::garratt_drag, wind::cappedGarrattWindDrag, false},
        {"garratt", wind::garratt_drag, wind::cappedGarrattWindDrag, false},
        {"GARRATT", wind::garratt_drag, wind::cappedGarrattWindDrag, false},
        {"powell", wind::powell_drag, wind::powellWindDrag, false},
        {"Powell", wind::powell_drag, wind::powellWindDrag, false},
        {"POWELL   ", wind::powell_drag, wind::powellWindDrag, false},
        {"swell", wind::wave_coupled_drag, wind::cappedGarrattWindDrag, true},
        {"SWell", wind::wave_coupled_drag, wind::cappedGarrattWindDrag, true},
        {"IceCube", wind::garratt_drag, wind::cappedGarrattWindDrag, false},
        {"powel", wind::garratt_drag, wind::cappedGarrattWindDrag, false},
        {"", wind::garratt_drag, wind::cappedGarrattWindDrag, false},
    };
    mesh::NP = 1;
    mark_state();
    for (const Case& c : cases) {
        back_to_mark();
        const std::size_t log_before = log().size(), screen_before = screen().size();
        wind::draglawstring = c.name;
        wind::initWindModule();
        EXPECT_EQ(wind::draglawtype, c.type) << c.name;
        EXPECT_EQ(wind::f_computewinddrag, c.law) << c.name;
        const std::string warning =
            c.warned ? "WARNING: initWindModule: SWAN Model not enabled. Drag formulation will be Garratt.\n" : "";
        EXPECT_EQ(log().substr(log_before), warning) << c.name;
        EXPECT_EQ(screen().substr(screen_before), warning) << c.name;
    }
}

}  // namespace
