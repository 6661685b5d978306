#include "terminal/terminal_keyboard.h"

#include <cstring>
#include <unistd.h>

#include "process/events.h"
#include "state/run_error.h"
#include "terminal/terminfo.h"

namespace spiraldo {

TerminalKeyboard::TerminalKeyboard(TerminalSession& session)
    : session_(session), decoder_(terminfo_key_strings(), session.erase_character()) {}

bool TerminalKeyboard::fill(bool after_wait) {
    std::size_t room = 0;
    unsigned char* into = decoder_.room(room);
    const long got = session_.read_input(into, room);
    if (got < 0) {
        gone_ = true;
        return false;
    }
    added(into, got, after_wait);
    return true;
}

void TerminalKeyboard::added(const unsigned char* bytes, long count, bool after_wait) {
    if (const int suspend = session_.suspend_character(); suspend >= 0 && count > 0) {
        if (const void* at = std::memchr(bytes, suspend, static_cast<std::size_t>(count))) {
            count = static_cast<const unsigned char*>(at) - bytes;
            suspend_owed_ = true;
        }
    }
    decoder_.added(static_cast<std::size_t>(count), after_wait);
    pasting_ = count >= paste_bytes;
}

bool TerminalKeyboard::fill_ahead() {
    if (decoder_.holds_partial() || suspend_owed_) return false;
    if (pasting_) {
        // No wait for keys between the parts of a paste: a carriage return
        // at the end of one and a line feed at the start of the next are one
        // Enter.
        pasting_ = false;
        // A change of size meanwhile is drawn by the next showing.
        return session_.wait(paste_wait_milliseconds, true) == TerminalSession::Wake::input && fill(false);
    }
    if (session_.pauses() == pauses_seen_) return false;
    pauses_seen_ = session_.pauses();
    return session_.input_waiting() && fill(false);
}

Key TerminalKeyboard::read_key() {
    for (;;) {
        if (gone_ || session_.ending() || !session_.active()) return Key::of(Key::Kind::end_of_input);
        if (!ahead_.empty()) {
            const Key key = ahead_.front();
            ahead_.pop_front();
            return key;
        }
        Key key;
        if (decoder_.next(key)) return key;
        if (suspend_owed_) {
            // Nothing more of the key begun before the suspend key will come.
            if (decoder_.holds_partial()) {
                decoder_.expire();
                continue;
            }
            // The screen shows the keys before it: now the stop. The next
            // wait finds the terminal taken again, and the screen is drawn.
            suspend_owed_ = false;
            session_.suspend();
            continue;
        }
        // A key begun waits for the rest of it only so long.
        const bool begun = decoder_.holds_partial();
        TerminalSession::Wake woken = TerminalSession::Wake::input;
        if (begun) {
            woken = session_.wait(escape_delay_milliseconds, true);
            if (woken == TerminalSession::Wake::input && !fill(true)) return Key::of(Key::Kind::end_of_input);
        } else {
            std::size_t room = 0;
            unsigned char* into = decoder_.room(room);
            long got = 0;
            woken = session_.read_keys(into, room, got);
            if (woken == TerminalSession::Wake::input) added(into, got, true);
        }
        switch (woken) {
            case TerminalSession::Wake::input: break;
            case TerminalSession::Wake::resized:
                // The screen is shown again, all of it; a key begun waits on.
                return Key::of(Key::Kind::redraw);
            case TerminalSession::Wake::ending:
            case TerminalSession::Wake::hangup:
                return Key::of(Key::Kind::end_of_input);
            case TerminalSession::Wake::timeout:
                decoder_.expire();
                break;
        }
    }
}

bool TerminalKeyboard::key_ready() {
    if (!ahead_.empty()) return true;
    if (gone_ || session_.ending() || !session_.active()) return false;
    Key key;
    if (!decoder_.next(key) && !(fill_ahead() && decoder_.next(key))) return false;
    ahead_.push_back(key);
    return true;
}

void TerminalKeyboard::discard_typeahead() {
    ahead_.clear();
    suspend_owed_ = false;
    decoder_.clear();
    if (session_.active()) session_.discard_input();
}

}  // namespace spiraldo

namespace spiraldo {

void TerminalKeyboard::look_meanwhile() {
    if (gone_ || session_.ending() || !session_.active()) throw InputEnded{};
    if (session_.hung_up()) {
        gone_ = true;
        throw InputEnded{};
    }
    if (session_.input_waiting() && !fill(true)) throw InputEnded{};
    for (Key key; decoder_.next(key);) {
        if (key.kind == Key::Kind::brk) throw BreakKeyPressed{};
        ahead_.push_back(key);
    }
}

}  // namespace spiraldo
