#pragma once
// The terminal's modes in one place, for every mode of the program: the
// modes found at the start, the program's own (raw mode for a terminal it
// draws on, quiet mode for keys typed at a terminal whose output goes
// elsewhere), given back in order (a stop, the end) or at once (a signal that
// ends the program), and taken again when the program goes on after a stop.
// Everything here that a signal handler calls is async-signal-safe.
//
// Raw mode is made from the modes found as cfmakeraw makes it: every byte as
// it is typed, no echo, no signals or editing from the keyboard, the bytes
// written as they are; only what the line itself needs is kept (character
// size, parity and its checks, speed: c_cflag), with the background writes
// of job control (TOSTOP). Reads never block (VMIN and VTIME 0).
//
// Quiet mode has the same input side: no echo, no line editing, no signals
// from the keys, and no translation of what is typed (a terminal left with
// -icrnl or igncr still gives its Enter); the output side is left as found,
// since the reader of the program's output (tee) writes on the same terminal.
// A read waits for one byte (VMIN 1).

#include <termios.h>

#include <string_view>

namespace spiraldo {

enum class TerminalModes { raw, quiet };

struct termios raw_modes_from(const struct termios& found);
struct termios quiet_modes_from(const struct termios& found);

// Finds the modes of the terminal of the keys, and of the screen's when it
// is another descriptor (-1: the screen is not the terminal's). False when
// keys is not a terminal.
bool find_terminal_modes(int keys, int screen = -1);
// A control character of the keys' modes as they were found (VSUSP, VEOF,
// VERASE), or -1 when it is disabled or no modes were found.
int found_control_character(int index);

// The bytes that enter the program's screen (the alternate screen, the keypad
// transmit mode), and those that reset the terminal at once (attributes,
// cursor, keypad, alternate screen). Raw mode only; set before it is taken.
void set_terminal_entry_bytes(std::string_view enter, std::string_view reset);
// The bytes of the way out in order (the cursor to the bottom row, the first
// screen back, the keypad as it was), made again for each window size.
void set_terminal_leave_bytes(std::string_view leave);

// Takes the terminal in the program's modes: from now on it is wanted, also
// while the program is stopped, until it is released.
bool take_terminal(TerminalModes modes);
// Gives it back in order and lets it go: not taken again after a stop.
void release_terminal();
bool terminal_wanted();
bool terminal_taken();

// Gives it back in order: the leave bytes written (waiting for room), then
// the modes found. For a stop.
void give_terminal_back();
// Gives it back at once, for a way out that never comes back: the output
// waiting dropped (tcflush), the reset bytes tried without waiting, the
// modes found put back. It never blocks, whatever the terminal does.
void give_terminal_back_at_once();
// After a continue, when the terminal is wanted: the modes that someone
// else set meanwhile (the shell, the user at its prompt) become the modes to
// give back, and the program's own are taken again with its screen.
void take_terminal_again();

}  // namespace spiraldo
