#pragma once
// Every test program starts with each signal at its default action and none
// blocked, whatever the process that started it left behind, as ctest starts
// its tests. A non-interactive shell starts a background job (`cmd &`) with
// SIGINT and SIGQUIT ignored, and a script run from such a job, with no
// terminal, passes that on to everything below it: the program keeps a
// signal ignored at its start ignored, as a program should, so a test that
// sends it SIGINT would see nothing. The programs the tests start inherit
// the defaults from here; a test that wants a signal ignored or blocked sets
// that itself.

#include <csignal>

namespace spiraldo::testing {

inline bool signals_set_to_their_defaults() {
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction action {};
        if (::sigaction(number, nullptr, &action) != 0 || action.sa_handler != SIG_IGN) continue;
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        ::sigaction(number, &action, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    return ::sigprocmask(SIG_SETMASK, &none, nullptr) == 0;
}

// Before main, in every test program that includes the harness's processes.
inline const bool signals_at_their_defaults = signals_set_to_their_defaults();

}  // namespace spiraldo::testing
