#pragma once
// The terminal taken over for the whole program: curses on standard input and
// output, keys in raw mode, and the way back to the terminal as it was found
// (modes, cursor, screen) on every way out.
//
// Signals. SIGTERM, SIGHUP and SIGINT are turned into an orderly end: the
// handler only sets a flag and writes a byte into a pipe that every wait of
// the program watches, so the key reader gives "end of input" at once and the
// program leaves through its normal end, which gives the terminal back and
// exits with status 0. Nothing in a handler touches curses, which is not safe
// to call there. Only if a second such signal comes while the first is still
// pending (the program does not get to its end) does the handler put the
// terminal back with the saved settings and leave with _exit(0). Every other
// signal whose default action ends the process (a crash such as SIGSEGV,
// SIGQUIT, SIGUSR1, SIGALRM, the real-time signals...) puts the terminal
// back the same way and is then raised again with its default action; one
// that was ignored stays ignored, except the crashes. SIGWINCH also writes
// into the pipe, so a change of window size is seen at once, also during a
// pause.

#include <memory>
#include <string>

// The curses screen, declared here so that curses' macros stay out of the
// code that includes this header.
struct screen;

namespace spiraldo {

class TerminalSession {
public:
    // What ended a wait.
    enum class Wake {
        input,    // a key can be read
        resized,  // the window changed its size
        ending,   // a signal asked the program to end
        timeout,
        hangup,   // the terminal is gone
    };

    // Takes over the terminal of standard input and output. Gives nullptr and
    // the reason when it cannot be used; everything is then left as it was.
    static std::unique_ptr<TerminalSession> open(std::string& reason);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Gives the terminal back as it was found. Does nothing the second time.
    void restore();
    bool active() const { return screen_ != nullptr; }

    // An end was asked for by SIGTERM, SIGHUP or SIGINT.
    bool ending() const;

    // Waits up to timeout_ms milliseconds (a negative value: no limit) for a
    // change of size or a request to end, and also for a key when keys is set.
    Wake wait(int timeout_ms, bool keys);

    // Takes the window's present size into curses.
    void take_window_size();

    int lines() const;
    int columns() const;

private:
    explicit TerminalSession(::screen* terminal) : screen_(terminal) {}

    ::screen* screen_;
};

}  // namespace spiraldo
