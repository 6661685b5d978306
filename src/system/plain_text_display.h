#pragma once
// Plain text mode, for standard output that is not a terminal: nothing is
// drawn; a row is written when it scrolls off the top, and the whole screen
// is written before each clearing and when the program ends, followed by a
// line holding a form feed. A screen with nothing on it is not written.

#include <cstdio>
#include <string>

#include "console/display.h"

namespace spiraldo {

class PlainTextDisplay : public Display, public ScreenListener {
public:
    // Writes to the stream; the display registers itself with the screen.
    PlainTextDisplay(ScreenModel& screen, std::FILE* out);
    ~PlainTextDisplay() override;

    void finish(const ScreenModel& screen) override;
    void row_scrolled_off(std::string_view row_text) override;
    void before_clear(const ScreenModel& screen) override;

    // The text of the whole screen as it would be written.
    static std::string screen_text(const ScreenModel& screen);

private:
    void write(const std::string& text);

    ScreenModel& screen_;
    std::FILE* out_;
};

}  // namespace spiraldo
