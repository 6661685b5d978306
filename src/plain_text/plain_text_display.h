#pragma once
// Plain text mode, for standard output that is not a terminal: nothing is
// drawn; a row is written when it scrolls off the top, and the whole screen
// is written before each clearing and when the program ends, followed by a
// line holding a form feed. A screen with nothing on it is not written.
//
// A write that fails (the reader gone, a full disk, a closed descriptor) is
// the last one: nothing more is written, and the keys end there.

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
