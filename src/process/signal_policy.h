#pragma once
// The program's signals, written once: the policy table says, for each mode
// of the program, what each signal it handles does, and one set of handlers
// carries it out. Every handler is async-signal-safe and ends in the events
// and the self-pipe (events.h), or in the program's end.
//
//   end      an orderly end: the waits give "end of input" at once, and the
//            program leaves through its normal end, then ends by the signal
//            (end_as_a_signal_asked), so that its parent sees 128 + its number
//   brk      the break key, as Ctrl+C at a question, then the same end by
//            the signal
//   suspend  the terminal given back, then the stop (SIGTSTP), as a shell
//            with job control expects
//   resume   the terminal taken again after a stop, however it came (SIGTSTP,
//            SIGSTOP), and the whole screen drawn again
//   resize   the window's size taken again and the screen drawn again
//   deadly   the print command killed and the terminal given back at once,
//            then the signal's own default course; one ignored at the start
//            stays ignored
//   crash    the same, also where it was ignored (a fault of the program)
//   ignore   ignored: a reader of standard output that goes away, a file
//            grown past the size limit; their writes fail instead
//   usual    at its default, whatever the program was started with (a
//            SIGCHLD ignored would reap the print command unseen)
//
// An end or a break that comes while an earlier one has not ended the
// program (it is held in a write to a terminal that does not read, or still
// on its way out) ends it at once as that signal does: the print command
// killed, the terminal given back without waiting, status 128 + its number.
// An end signal ignored at the start (as under nohup) stays ignored, and so
// does SIGTSTP (a shell without job control): the program then cannot be
// suspended.

#include <cstddef>

#include "process/signals_blocked.h"

namespace spiraldo {

enum class SignalMode {
    terminal,        // the terminal drawn and read in raw mode
    plain_text,      // standard input not a terminal
    quiet_terminal,  // keys typed at a terminal, the output elsewhere (tee)
};

enum class SignalAction { none, end, brk, suspend, resume, resize, deadly, crash, ignore, usual };

struct SignalPolicy {
    int signal;  // real_time_signals: every one from SIGRTMIN to SIGRTMAX
    SignalAction terminal;
    SignalAction plain_text;
    SignalAction quiet_terminal;
};
constexpr int real_time_signals = -1;

// The table, in the order the handlers are installed.
const SignalPolicy* signal_policies(std::size_t& count);
SignalAction signal_action(int signal, SignalMode mode);

// Installs the handlers of the mode, and sets the mask the program needs:
// every signal of the table unblocked, whatever mask it was started with.
// The terminal's mode has a self-pipe; false when it cannot be made (the
// waits still end, cut short by the signal).
bool install_signal_policy(SignalMode mode);
// Every signal back as it was before the install (the fall back from a
// terminal that cannot be drawn on to plain text mode).
void uninstall_signal_policy();

// After the orderly end, once the terminal is back and the output written:
// when a signal asked for the end or stood for the break key, the program
// ends by that signal's default action, as a handler that cleans up should,
// so that a shell's loop stops at it. Otherwise it returns (a Ctrl+C typed
// at a raw terminal is a key, not a signal).
void end_as_a_signal_asked();

// The program can be suspended: SIGTSTP is handled, not ignored at the start.
bool program_can_suspend();
// What the terminal's suspend character does to its foreground process
// group: the terminal given back, then SIGTSTP to the program's whole
// process group (a parent in the same group,
// such as make or sh -c, stops too, and the shell takes the terminal). Comes
// back when the program goes on, the terminal taken again. False when the
// program cannot be suspended.
bool suspend_job();

// A stop and the return from one held off for as long as it lives, so that
// the terminal's modes are never changed half way.
class StopsHeld {
public:
    StopsHeld();

private:
    SignalsBlocked blocked_;
};

// A signal that the program itself ignores, not whoever started it: a child
// it starts has it at its default again.
bool ignored_by_the_program(int signal);
// In a child after fork, before exec: every signal the program handles or
// ignores itself at its default, the others as they were, none blocked.
// Async-signal-safe.
void reset_signals_for_child();

}  // namespace spiraldo
