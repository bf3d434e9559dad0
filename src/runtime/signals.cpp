// The signal handler and its note; see signals.hpp.
#include "runtime/signals.hpp"

#include <csignal>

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
    // A write past the file-size limit then fails with EFBIG and is
    // reported as a write error naming the file.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

int noted_stop_signal() { return noted_signal; }

}  // namespace hyloma
