// A clean stop on an interrupt or termination request.
//
// HYLOMA_Init installs the handlers once. The handler only notes the signal
// and puts the default action back, so that a second signal ends the process
// at once. The time-step loop (hyloma/hyloma.cpp) asks after every step whose
// output is written; the run then stops there with an ERROR naming the signal
// and the step and the exit status 128 + the signal number, and main flushes
// and closes every file, so every data set on disk is whole.
#pragma once

namespace hyloma {

// Handlers for SIGINT and SIGTERM; the note of an earlier signal is cleared.
void install_stop_signals();

// The signal noted since the handlers were installed, 0 when none was.
int noted_stop_signal();

}  // namespace hyloma
