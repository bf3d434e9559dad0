// Running an action that may stop the program: the stop's status and what
// the action wrote on the error stream.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "runtime/stop.hpp"

namespace testing_support {

// The status of the stop the action ended with, or -1 when it returned.
int stop_status(auto&& action) {
    try {
        action();
    } catch (const hyloma::ProgramStop& stop) {
        return stop.status;
    }
    return -1;
}

// The stop status (-1 when none) and the text written on the error stream.
std::pair<int, std::string> stop_and_stderr(auto&& action) {
    testing::internal::CaptureStderr();
    int status = stop_status(action);
    return {status, testing::internal::GetCapturedStderr()};
}

}  // namespace testing_support
