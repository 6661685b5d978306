/*
 * Turns what curses reads into keys and handles resizes met on the way. read_key tries take_key
 * before it waits in the session, because curses may already hold input that a poll of the
 * descriptor would not see. key_ready parks one key in ahead_, and read_key hands that out before
 * reading further.
 */
#include "system/terminal_keyboard.h"

#include "system/curses_api.h"

namespace spiraldo {

Key key_of_terminal_code(int code) {
    switch (code) {
        case KEY_ENTER: return Key::of(Key::Kind::enter);
        case KEY_BACKSPACE: return Key::of(Key::Kind::backspace);
        case KEY_BREAK: return Key::of(Key::Kind::brk);
        case KEY_LEFT: return Key::of(Key::Kind::left);
        case KEY_RIGHT: return Key::of(Key::Kind::right);
        // Home and End as the keypad and the older editing keypads send them.
        case KEY_HOME:
        case KEY_A1:
        case KEY_FIND: return Key::of(Key::Kind::home);
        case KEY_END:
        case KEY_C1:
        case KEY_SELECT: return Key::of(Key::Kind::end);
        case KEY_DC: return Key::of(Key::Kind::del);
        default: return Key::of(Key::Kind::other);
    }
}

bool TerminalKeyboard::take_key(Key& key) {
    for (;;) {
        wint_t typed = 0;
        const int got = wget_wch(stdscr, &typed);
        if (got == KEY_CODE_YES) {
            after_carriage_return_ = false;
            // A resize is not a key: it is dealt with here and the search goes on.
            if (typed == KEY_RESIZE) {
                session_.take_window_size();
                display_.redraw();
                continue;
            }
            key = key_of_terminal_code(static_cast<int>(typed));
            return true;
        }
        if (got != OK) return false;
        // A carriage return and line feed back to back give one Enter, while two line feeds alone
        // give two keys.
        if (typed == '\n' && after_carriage_return_) {
            after_carriage_return_ = false;
            continue;
        }
        after_carriage_return_ = typed == '\r';
        key = key_of_character(static_cast<unsigned long>(typed));
        return true;
    }
}

Key TerminalKeyboard::read_key() {
    // Set when the terminal said a key was there and curses gave none: after
    // a few of those in a row the terminal has nothing more to give.
    int empty_reads = 0;
    for (;;) {
        // Tested before the kept key, so a request to end wins over it.
        if (session_.ending() || !session_.active()) return Key::of(Key::Kind::end_of_input);
        if (ahead_) {
            const Key key = *ahead_;
            ahead_.reset();
            return key;
        }
        Key key;
        if (take_key(key)) return key;

        // A line feed after a wait is an Enter of its own.
        after_carriage_return_ = false;
        // Waits without a time limit, with the keyboard watched as well as the signals.
        switch (session_.wait(-1, true)) {
            case TerminalSession::Wake::input:
                // Three empty wakes are tolerated within one call, and the fourth gives the end of
                // input.
                if (++empty_reads > 3) return Key::of(Key::Kind::end_of_input);
                break;
            case TerminalSession::Wake::resized:
                session_.take_window_size();
                display_.redraw();
                break;
            case TerminalSession::Wake::ending:
            case TerminalSession::Wake::hangup:
                return Key::of(Key::Kind::end_of_input);
            case TerminalSession::Wake::timeout: break;
        }
    }
}

bool TerminalKeyboard::key_ready() {
    // A kept key is never overwritten, so repeated calls lose nothing.
    if (ahead_) return true;
    if (session_.ending() || !session_.active()) return false;
    Key key;
    if (!take_key(key)) return false;
    ahead_ = key;
    return true;
}

void TerminalKeyboard::discard_typeahead() {
    // Typed keys can sit in two places, the kept key and the input queues behind curses, and both
    // must be emptied.
    ahead_.reset();
    if (session_.active()) flushinp();
}

}  // namespace spiraldo
