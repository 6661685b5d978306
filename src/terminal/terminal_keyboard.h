#pragma once
// Keys from a real terminal in raw mode: the bytes waiting are read at once,
// in one read, and decoded by the terminal's own key strings. The terminal's
// suspend character (stty's susp, Ctrl+Z) suspends the program, as a shell
// with job control suspends a program by it, once the keys typed before it
// are taken; the bytes of the same read after it go, as a terminal throws
// away what was typed after a signal from the keyboard. Where the program
// cannot be suspended (started with SIGTSTP ignored) it is a key that cannot
// be taken. The suspend stops the program's whole process group, as the
// terminal's own suspend character stops its foreground process group, once
// the terminal is given back.

#include <deque>

#include "console/keyboard.h"
#include "console/printer.h"
#include "terminal/terminal_key_decoder.h"
#include "terminal/terminal_session.h"

namespace spiraldo {

class TerminalKeyboard : public Keyboard, public WaitWatch {
public:
    // A lone Escape is told from the start of a key's sequence this quickly.
    static constexpr int escape_delay_milliseconds = 100;
    // A read of this many bytes is more than anyone types at once: a paste,
    // whose next part is waited for this long before the screen is drawn.
    static constexpr long paste_bytes = 64;
    static constexpr int paste_wait_milliseconds = 10;

    explicit TerminalKeyboard(TerminalSession& session);

    // Waits for a key. A change of window size, or the return from a stop,
    // gives the redraw key, so that the screen is shown again (the display
    // then draws all of it); a request to end, or a terminal that is gone,
    // gives the end of input.
    Key read_key() override;
    // Whether a key can be had without waiting; one found is kept for
    // read_key. The terminal itself is looked at only after a pause, and
    // in a paste: keys typed one at a time are read one at a time.
    bool key_ready() override;
    void discard_typeahead() override;
    // While the printer waits it watches the terminal too: the keys typed
    // meanwhile are read and kept, but a break key; a request to end, or a
    // terminal gone, ends the input.
    int keys_descriptor() const override { return session_.keys_descriptor(); }
    void look_meanwhile() override;

private:
    // Reads the bytes waiting; false when the terminal is gone.
    bool fill(bool after_wait);
    // count bytes were read into bytes, the decoder's room.
    void added(const unsigned char* bytes, long count, bool after_wait);
    // More bytes of a paste, or typed during a pause, read without drawing
    // the screen first.
    bool fill_ahead();

    TerminalSession& session_;
    TerminalKeyDecoder decoder_;
    std::deque<Key> ahead_;  // found before they were asked for
    unsigned long pauses_seen_ = 0;
    bool pasting_ = false;
    bool gone_ = false;
    // The suspend key was read: the program stops once the keys before it are taken.
    bool suspend_owed_ = false;
};

}  // namespace spiraldo
