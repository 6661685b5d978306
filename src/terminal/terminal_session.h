#pragma once
// The terminal taken over for the whole program: its terminfo entry, keys in
// raw mode (as process/terminal_modes.h makes it), the terminal's alternate
// screen where it has one, and the way back to the terminal as it was found
// (modes, cursor, screen) on every way out. The program writes and reads the
// terminal itself: the session gives it the terminal's capabilities, one
// write for each drawing, and the bytes typed.
//
// Waits. Every wait of the session (for a key, for the rest of a key, a
// pause) is the process's one wait (process/events.h): ppoll on the terminal
// and on the self-pipe. The bytes waiting are then taken by one read that
// never blocks. A write that finds the terminal full (a descriptor left
// non-blocking by another program) waits for room and goes on: nothing is
// dropped. The descriptor's own flags are never changed.
//
// Signals: the terminal's column of the policy table in
// process/signal_policy.cpp says what each does; the waits give ending for
// a request to end and resized for a change of size or a return from a stop.

#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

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
    // The descriptor the keys are read from.
    int keys_descriptor() const { return STDIN_FILENO; }
    // Whether bytes typed are waiting to be read, without waiting for them.
    bool input_waiting() const;
    // Whether the terminal is gone (hung up), without waiting.
    bool hung_up() const;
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

    // Takes the window's present size from the terminal; the next drawing
    // is then of every cell (take_redraw_owed).
    void take_window_size();
    // Whether the window changed or the terminal came back since asked last:
    // what the terminal shows is then not known.
    bool take_redraw_owed() { return std::exchange(redraw_owed_, false); }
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
    bool redraw_owed_ = false;
};

}  // namespace spiraldo
