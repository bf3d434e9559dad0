// A test fixture that gives every case the shared state a run starts from:
// every registered array released and every control value back at its start
// value, before the case and again after it, so cases pass alone and in any
// order. Fixtures that touch module state derive from it. A StateMark lets a
// table of cases start each case from the state the set-up left.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"

namespace testing_support {

// Releases every registered array and puts every control value back at its
// start value.
inline void reset_shared_state() {
    hyloma::release_arrays();
    hyloma::restore_control_start_values();
}

// The shared state at one moment of a case: the arrays then live and the
// control values then held. back() releases every array allocated since and
// puts the control values back as they were.
class StateMark {
public:
    StateMark() : live_(hyloma::array_names()) {}
    void back() const {
        hyloma::release_arrays(live_);
        controls_.restore();
    }

private:
    std::vector<std::string> live_;
    hyloma::ControlSnapshot controls_;
};

class FreshState : public ::testing::Test {
protected:
    void SetUp() override { reset_shared_state(); }
    void TearDown() override { reset_shared_state(); }

    // Marks the state as it is now; back_to_mark() returns to it, so each
    // case of a table starts from what the set-up left.
    void mark_state() { mark_.emplace(); }
    void back_to_mark() const { mark_->back(); }

private:
    std::optional<StateMark> mark_;
};

}  // namespace testing_support
