#pragma once
// Capability sets made up for the renderer, for the tests and the fuzzer
// alike: an ANSI terminal with every capability the renderer uses, and the
// sparse terminals that lack some of them, down to cursor addressing alone.

#include <ostream>
#include <string>
#include <vector>

#include "terminal/terminal_renderer.h"

namespace spiraldo::testing {

// An ANSI terminal with every capability the renderer uses, margins that
// wrap at once (no xenl), and the sets that leave some of them out.
inline TerminalCapabilities ansi_capabilities() {
    TerminalCapabilities c;
    c.cursor_address = "\x1b[%i%p1%d;%p2%dH";
    c.column_address = "\x1b[%i%p1%dG";
    c.row_address = "\x1b[%i%p1%dd";
    c.parm_left = "\x1b[%p1%dD";
    c.parm_right = "\x1b[%p1%dC";
    c.parm_up = "\x1b[%p1%dA";
    c.parm_down = "\x1b[%p1%dB";
    c.parm_insert = "\x1b[%p1%d@";
    c.cursor_left = "\b";
    c.carriage_return = "\r";
    c.clear_screen = "\x1b[H\x1b[2J";
    c.clear_to_end_of_line = "\x1b[K";
    c.clear_to_end_of_screen = "\x1b[J";
    c.insert_character = "\x1b[@";
    c.enter_insert_mode = "\x1b[4h";
    c.exit_insert_mode = "\x1b[4l";
    c.margins_off = "\x1b[?7l";
    c.margins_on = "\x1b[?7h";
    c.auto_margins = true;
    c.wrap_glitch = false;
    return c;
}

struct SparseCase {
    const char* label;
    TerminalCapabilities capabilities;
};

inline std::ostream& operator<<(std::ostream& out, const SparseCase& c) { return out << c.label; }

template <typename Change>
SparseCase sparse(const char* label, Change change) {
    SparseCase c{label, ansi_capabilities()};
    change(c.capabilities);
    return c;
}

inline const std::vector<SparseCase> sparse_cases = {
    sparse("all", [](TerminalCapabilities&) {}),
    // cup alone, on margins that wrap at the next character (as xterm's).
    sparse("cup_only",
           [](TerminalCapabilities& c) {
               c = TerminalCapabilities{};
               c.cursor_address = "\x1b[%i%p1%d;%p2%dH";
               c.auto_margins = true;
               c.wrap_glitch = true;
           }),
    // cup alone, on margins that wrap at once: the last cell of the last
    // row cannot be written, everything else must still be right.
    sparse("cup_only_wrapping_at_once",
           [](TerminalCapabilities& c) {
               c = TerminalCapabilities{};
               c.cursor_address = "\x1b[%i%p1%d;%p2%dH";
               c.auto_margins = true;
           }),
    sparse("cup_only_without_margins",
           [](TerminalCapabilities& c) {
               c = TerminalCapabilities{};
               c.cursor_address = "\x1b[%i%p1%d;%p2%dH";
           }),
    sparse("no_el", [](TerminalCapabilities& c) { c.clear_to_end_of_line.clear(); }),
    sparse("no_cub1", [](TerminalCapabilities& c) { c.cursor_left.clear(); }),
    sparse("no_hpa_or_vpa",
           [](TerminalCapabilities& c) {
               c.column_address.clear();
               c.row_address.clear();
           }),
    // The corner written by inserting before it, the clearing too.
    sparse("no_rmam_or_smam",
           [](TerminalCapabilities& c) {
               c.margins_off.clear();
               c.margins_on.clear();
           }),
    sparse("no_rmam_smam_or_ich1",
           [](TerminalCapabilities& c) {
               c.margins_off.clear();
               c.margins_on.clear();
               c.insert_character.clear();
               c.parm_insert.clear();
           }),
    sparse("no_clear", [](TerminalCapabilities& c) { c.clear_screen.clear(); }),
    // Every move to the start of a row made some other way.
    sparse("no_cr", [](TerminalCapabilities& c) { c.carriage_return.clear(); }),
    sparse("no_ed", [](TerminalCapabilities& c) { c.clear_to_end_of_screen.clear(); }),
    sparse("no_clear_ed_or_el",
           [](TerminalCapabilities& c) {
               c.clear_screen.clear();
               c.clear_to_end_of_screen.clear();
               c.clear_to_end_of_line.clear();
           }),
    // Moves that do not take their parameter, as apollo's vpa=\EO+\s: they
    // would go to the same place whatever they are asked for.
    sparse("vpa_and_hpa_without_their_parameter",
           [](TerminalCapabilities& c) {
               c.row_address = "\x1b[5d";
               c.column_address = "\x1b[3G";
           }),
};

// Clearing by writing blanks, the last cell of the window by inserting a
// blank before it: for windows of at least two columns (in a window of one
// column the last cell has no column before it, and keeps what it shows).
inline const std::vector<SparseCase> corner_blanked_by_insertion = {
    sparse("no_clear_ed_el_rmam_or_smam",
           [](TerminalCapabilities& c) {
               c.clear_screen.clear();
               c.clear_to_end_of_screen.clear();
               c.clear_to_end_of_line.clear();
               c.margins_off.clear();
               c.margins_on.clear();
           }),
};

// The last cell of the window can be written without scrolling it.
inline bool corner_writable(const TerminalCapabilities& c) {
    return !c.margins_off.empty() || !c.insert_character.empty() || !c.parm_insert.empty() ||
           !c.enter_insert_mode.empty() || !c.auto_margins || c.wrap_glitch;
}

}  // namespace spiraldo::testing
