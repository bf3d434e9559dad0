// A clean stop on an interrupt or termination request.
//
// HYLOMA_Init installs the handlers once. The handler only notes the signal
// and puts the default action back, so that a second signal ends the process
// at once. The run asks for the note at every phase: after each phase of the
// start-up, at every replayed step of the forcing of a hot start, and after
// every time step whose output is written; the run then stops there with an
// ERROR naming the signal and the step and the exit status 128 + the signal
// number, and main flushes and closes every file, so every data set on disk
// is whole.
//
// A file-size limit (SIGXFSZ) is ignored, so that a write beyond it fails as
// a write and the run stops with the file named, not by the signal.
#pragma once

namespace hyloma {

// Handlers for SIGINT and SIGTERM, SIGXFSZ ignored; the note of an earlier
// signal is cleared.
void install_stop_signals();

// The signal noted since the handlers were installed, 0 when none was.
int noted_stop_signal();

}  // namespace hyloma

namespace hyloma_mod {

// Ends the run when a signal was noted: the ERROR "The run was interrupted by signal N at time step IT." (IT
// the last step done, the restart step during the start-up of a hot start)
// and the stop with status 128 + N. Returns at once when no signal was
// noted, so a loop may ask at every pass. It belongs to the run phases
// (hyloma/hyloma.cpp), which define it; it is declared here, at the ground,
// so that every module's long loop can ask.
void stop_if_signalled(int it);

}  // namespace hyloma_mod
