// A test fixture that sends the log (unit 16) and the screen to files of a
// temporary directory, so tests can compare the exact lines a routine
// reports; on the fresh shared state of FreshState.
#pragma once

#include <gtest/gtest.h>

#include "global/global.hpp"
#include "io/units.hpp"
#include "support/fresh_state.hpp"
#include "support/run.hpp"

namespace testing_support {

class LogCapture : public FreshState {
protected:
    static constexpr int test_screen_unit = 998;
    void SetUp() override {
        FreshState::SetUp();
        global::initlogging();
        global::NABOUT = 0;
        global::NSCREEN = 1;
        global::screenunit = test_screen_unit;
        ASSERT_EQ(io::units::open(16, (dir / "log").string(), io::units::Status::Replace, io::units::Action::Write), 0);
        ASSERT_EQ(io::units::open(test_screen_unit, (dir / "screen").string(), io::units::Status::Replace,
                                  io::units::Action::Write),
                  0);
        global::setmessagesource("caller");
    }
    void TearDown() override {
        io::units::close(16);
        io::units::close(test_screen_unit);
        global::screenunit = 6;
        global::NABOUT = 0;
        global::NSCREEN = 1;
        global::initlogging();
        FreshState::TearDown();
    }
    std::string log() {
        io::units::flush(16);
        return read_file(dir / "log");
    }
    std::string screen() {
        io::units::flush(test_screen_unit);
        return read_file(dir / "screen");
    }
    TempDir dir;
};

}  // namespace testing_support
