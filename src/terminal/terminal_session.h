#pragma once
// The terminal taken over for the whole program: its terminfo entry, keys in
// raw mode, the terminal's second screen where it has one, and the way back
// to the terminal as it was found (modes, cursor, screen) on every way out.
// The program writes and reads the terminal itself: the session gives it the
// terminal's capabilities, one write for each drawing, and the bytes typed.
//
// Raw mode is made from the modes found, as cfmakeraw makes it: no input or
// output processing, no echo, no signals from the keyboard; of the modes
// found only what the line itself needs is kept (character size, parity,
// speed). Reads never block (VMIN and VTIME 0). The modes found are the ones
// given back, exactly.
//
// Waits. Every wait of the session (for a key, for the rest of a key, a
// pause) is one ppoll on the terminal and on a pipe that the signal handlers
// write into. The signals that wake the program (below) are blocked from the
// look at what they may have asked for until ppoll begins, which unblocks
// them: one that comes in between is taken inside ppoll and ends it at once.
// The bytes waiting are then taken by one read that never blocks. A write
// that finds the terminal full (a descriptor left non-blocking by another
// program) waits for room with poll and goes on: nothing is dropped. The
// descriptor's own flags are never changed.
//
// Signals. SIGTERM, SIGHUP and SIGINT are turned into an orderly end: the
// handler only sets a flag and writes into the pipe, so the key reader gives
// "end of input" at once and the program leaves through its normal end,
// which gives the terminal back and exits with status 0. A second such
// signal while the first has not ended the program (it is held in a write to
// a terminal that does not read, or still on its way out) gives the terminal
// back and ends the program as that signal does (status 128 + its number),
// as in plain text mode. Every other signal whose default action ends the
// process (a crash such as SIGSEGV, SIGQUIT, SIGUSR1, SIGALRM, the real-time
// signals...) also gives the terminal back and is then raised again with its
// default action; one that was ignored stays ignored, except the crashes.
// SIGTSTP gives the terminal back before the program stops. SIGCONT takes it
// again (its modes, the second screen, the keypad) and has the whole screen
// drawn again, whether the program was stopped by SIGTSTP or from outside
// (SIGSTOP): the modes that someone else set meanwhile (the shell) become
// the ones to give back at the end. SIGWINCH also writes into the pipe, so a
// change of window size is seen at once, also during a pause. A handler only
// writes bytes prepared beforehand, waits for room to write them, and sets
// the terminal's modes.

#include <memory>
#include <string>
#include <string_view>

#include "terminal/terminal_renderer.h"

namespace spiraldo {

class TerminalSession {
public:
    // What ended a wait.
    enum class Wake {
        input,    // a key can be read
        resized,  // the window changed its size, or the terminal came back after a stop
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
    bool active() const { return active_; }

    // An end was asked for by SIGTERM, SIGHUP or SIGINT.
    bool ending() const;

    // Waits up to timeout_ms milliseconds (a negative value: no limit) for a
    // change of size or a request to end, and also for a key when keys is set.
    Wake wait(int timeout_ms, bool keys);
    // Waits for keys, with no limit, and reads what was typed, at most room
    // bytes: input and their number in got, or what else ended the wait.
    Wake read_keys(unsigned char* into, std::size_t room, long& got);
    // How many waits without keys (pauses) there have been.
    unsigned long pauses() const { return pauses_; }
    // Whether bytes typed are waiting to be read, without waiting for them.
    bool input_waiting() const;
    // Reads the bytes typed that are waiting, at most room of them: their
    // number, 0 when none is waiting, -1 when the terminal is gone.
    long read_input(unsigned char* into, std::size_t room);
    // Throws away what was typed and not yet read.
    void discard_input();
    // The erase character of the terminal's modes as they were found (what
    // stty erase shows), or -1 when it has none.
    int erase_character() const;

    // The terminal's suspend character (stty's susp, of the modes found), or
    // -1 when the program cannot be suspended: it has none, or the program
    // was started with SIGTSTP ignored (no shell with job control).
    int suspend_character() const;
    // Stops the program as SIGTSTP does: the terminal given back, and taken
    // again when the program goes on, with the whole screen to draw (the
    // next wait gives resized). False when the program cannot be suspended.
    bool suspend();

    // Writes to the terminal, all of it.
    void write(std::string_view bytes);
    const TerminalCapabilities& capabilities() const { return capabilities_; }
    // The bell, or the flash of the screen where the terminal has no bell.
    const std::string& bell() const { return bell_; }

    // Takes the window's present size from the terminal.
    void take_window_size();
    int lines() const { return lines_; }
    int columns() const { return columns_; }

private:
    TerminalSession();
    // The one wait: ppoll on the pipe, and on the terminal when keys is set.
    Wake wait_for(int timeout_ms, bool keys);

    TerminalCapabilities capabilities_;
    std::string bell_;
    bool active_ = false;
    int lines_ = 24;
    int columns_ = 80;
    unsigned long pauses_ = 0;
};

}  // namespace spiraldo
