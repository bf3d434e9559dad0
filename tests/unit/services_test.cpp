// Services of later subsystems that the start-up already uses: the calendar
// conversion of the meteorological module and the check of the harmonic
// analysis output selectors.
#include <gtest/gtest.h>

#include "harm/harm.hpp"
#include "runtime/stop.hpp"
#include "support/log_capture.hpp"
#include "wind/wind.hpp"

using Services = testing_support::LogCapture;

// The expected result is the number of seconds since the start of the year, so 1 March 2000 gives
// 31 + 29 = 60 full days. The comparison is exact, which works because whole and half seconds have
// no rounding error in a double.
TEST_F(Services, TimeConvCountsDaysOfTheYear) {
    struct Case {
        int year, month, day, hour, minute;
        double second, expected;
    };
    // Month 0 counts like January: day 2 at 01:02:03.5 gives one full day plus 3723.5 s.
    const Case cases[] = {
        {2000, 3, 1, 0, 0, 0.0, 60 * 86400.0},   // leap year
        {2001, 3, 1, 0, 0, 0.0, 59 * 86400.0},
        {1900, 3, 1, 0, 0, 0.0, 60 * 86400.0},   // every fourth year is a leap year
        {2001, 1, 1, 0, 0, 0.0, 0.0},
        {2001, 0, 2, 1, 2, 3.5, 86400.0 + 3600.0 + 120.0 + 3.5},
        {2001, 12, 31, 23, 59, 59.0, 364 * 86400.0 + 86399.0},
        {2004, 12, 1, 0, 0, 0.0, 335 * 86400.0},
    };
    for (const Case& c : cases) {
        // Starting at -1 makes the 1 January case, which expects 0, fail if the call leaves its
        // output untouched.
        double result = -1.0;
        wind::timeConv(c.year, c.month, c.day, c.hour, c.minute, c.second, result);
        EXPECT_EQ(result, c.expected) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST_F(Services, TimeConvRefusesMonthThirteen) {
    double result = 0.0;
    try {
        wind::timeConv(2001, 13, 1, 0, 0, 0.0, result);
        // Reached only when the call returns normally; without it a missing stop would skip the
        // handler's check of the status.
        FAIL() << "no stop";
    } catch (const hyloma::ProgramStop& stop) {
        EXPECT_EQ(stop.status, 1);
    }
    EXPECT_EQ(log(),
              "ERROR: timeConv: Fatal error in subroutine timeconv: month > 12.\n"
              "ERROR: windTerminate: HYLOMA terminating.\n");
}

// With NFOVER at 1 a bad selector is reset to 0 with a warning and the check goes on, so 7 and -1
// become 0 while 1 and 3 stay.
TEST_F(Services, HarmonicSelectorsAreCheckedInOrder) {
    global::NFOVER = 1;
    harm::NHASE = 7;
    harm::NHASV = 1;
    harm::NHAGE = 3;
    harm::NHAGV = -1;
    harm::checkHarmonicParameters();
    EXPECT_EQ(harm::NHASE, 0);
    EXPECT_EQ(harm::NHASV, 1);
    EXPECT_EQ(harm::NHAGE, 3);
    EXPECT_EQ(harm::NHAGV, 0);
    EXPECT_EQ(log(),
              "WARNING: checkHarmonicParameters: Input value of NHASE is not valid.\n"
              "WARNING: checkHarmonicParameters: NHASE will be set to zero.\n"
              "INFO: checkHarmonicParameters: STATION VELOCITY HARMONIC ANALYSIS WILL BE WRITTEN TO UNIT 52 IN ASCII "
              "FORMAT.\n"
              "INFO: checkHarmonicParameters: FULL DOMAIN ELEVATION HARMONIC ANALYSIS WILL BE WRITTEN TO UNIT 53 IN "
              "NETCDF FORMAT.\n"
              "WARNING: checkHarmonicParameters: Input value of NHAGV is not valid.\n"
              "WARNING: checkHarmonicParameters: NHAGV will be set to zero.\n");
    // The INFO lines go to the log only.
    EXPECT_EQ(screen(),
              "WARNING: checkHarmonicParameters: Input value of NHASE is not valid.\n"
              "WARNING: checkHarmonicParameters: NHASE will be set to zero.\n"
              "WARNING: checkHarmonicParameters: Input value of NHAGV is not valid.\n"
              "WARNING: checkHarmonicParameters: NHAGV will be set to zero.\n");

    // With NFOVER at 0 a bad selector ends the run instead of being reset.
    global::NFOVER = 0;
    harm::NHASE = 6;
    EXPECT_THROW(harm::checkHarmonicParameters(), hyloma::ProgramStop);
    EXPECT_NE(log().find("ERROR: harmonicTerminate: HYLOMA terminating.\n"), std::string::npos);
    // The selectors are globals that outlive this test, so they go back to zero for later ones.
    harm::NHASE = harm::NHASV = harm::NHAGE = harm::NHAGV = 0;
}
