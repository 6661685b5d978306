#pragma once
// Plain text mode, for standard output that is not a terminal: nothing is
// drawn; a row is written when it scrolls off the top, and the whole screen
// is written before each clearing and when the program ends, followed by a
// line holding a form feed. A screen with nothing on it is not written.
//
// Each row and each screen is flushed as it is written, as a line-buffered
// stream would, and so is whatever is written before a wait for keys or a
// print: a write that fails (the reader gone, a full disk, a closed
// descriptor) is seen at once and is the last one. Nothing more is written,
// and the program ends there.

#include <cstdio>
#include <string>
#include <string_view>

#include "console/display.h"
#include "plain_text/stream_keyboard.h"

namespace spiraldo {

class PlainTextDisplay : public Display, public ScreenListener, public KeyWatcher {
public:
    // Writes to the stream; the display registers itself with the screen.
    PlainTextDisplay(ScreenModel& screen, std::FILE* out);
    ~PlainTextDisplay() override;

    // Writes out what is held: the screen is shown as far as plain text shows it.
    void show(const ScreenModel& screen) override;
    void finish(const ScreenModel& screen) override;
    void row_scrolled_off(std::string_view row_text) override;
    void before_clear(const ScreenModel& screen) override;
    bool gone() const override { return error_ != 0; }

    // The errno of the write that failed, 0 while none has.
    int error() const { return error_; }

    // The text of the whole screen as it would be written.
    static std::string screen_text(const ScreenModel& screen);

protected:
    void write(std::string_view text);
    void flush();

    ScreenModel& screen_;

private:
    std::FILE* out_;
    int error_ = 0;
};

}  // namespace spiraldo
