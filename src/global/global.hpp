// Module global: the constants, run control parameters, time-stepping state
// and the shared two-dimensional model state (global_state), the run control
// settings and formulation flags (global_control), the message
// layer (global_messages) and the small text and number utilities
// (global_utils).
//
// Every subsystem includes this header and reads and writes these variables
// directly; the run is one thread of control.
#pragma once

#include "global/control.hpp"
#include "global/messages.hpp"
#include "global/records_3d.hpp"
#include "global/state.hpp"
#include "global/utils.hpp"
