// The signal note and its check; see signals.hpp.
#include "hyloma/signals.hpp"

#include <csignal>
#include <string>

#include "global/global.hpp"
#include "hyloma/stop.hpp"

namespace hyloma {

namespace {

volatile std::sig_atomic_t noted_signal = 0;

// Only async-signal-safe work here: the note, and the default action back
// for both signals so that the next one is not caught.
extern "C" void note_signal(int signal_number) {
    noted_signal = signal_number;
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(SIGINT, &default_action, nullptr);
    sigaction(SIGTERM, &default_action, nullptr);
}

}  // namespace

void install_stop_signals() {
    noted_signal = 0;
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    // Interrupted reads and writes carry on: the stop comes at the end of
    // the step, not in the middle of a record.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void stop_if_signalled(int it) {
    const int signal_number = noted_signal;
    if (signal_number == 0) return;
    global::allmessage(global::ERROR, "The run was interrupted by signal " + std::to_string(signal_number) +
                                          " at time step " + std::to_string(it) + ".");
    throw ProgramStop{128 + signal_number};
}

}  // namespace hyloma
