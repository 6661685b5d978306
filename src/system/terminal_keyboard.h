#pragma once
// Keys from a real terminal in raw mode, read through curses.

#include <optional>

#include "console/keyboard.h"
#include "system/terminal_display.h"
#include "system/terminal_session.h"

namespace spiraldo {

// The key a curses key code stands for (KEY_LEFT, KEY_BACKSPACE, ...).
Key key_of_terminal_code(int code);

class TerminalKeyboard : public Keyboard {
public:
    TerminalKeyboard(TerminalSession& session, TerminalDisplay& display) : session_(session), display_(display) {}

    // Waits for a key. A change of window size is drawn while waiting; a
    // request to end, or a terminal that is gone, gives the end of input.
    Key read_key() override;
    // Looks for a key without waiting; one found is kept for read_key.
    bool key_ready() override;
    void discard_typeahead() override;

private:
    // A key that can be had without waiting, if there is one.
    bool take_key(Key& key);

    TerminalSession& session_;
    TerminalDisplay& display_;
    std::optional<Key> ahead_;
    // Enter came as a carriage return: a line feed right behind it, with no
    // wait between them, is the same Enter.
    bool after_carriage_return_ = false;
};

}  // namespace spiraldo
