#pragma once
// Plain text mode, for standard output that is not a terminal: nothing is
// drawn; a row is written when it scrolls off the top, and the whole screen
// is written before each clearing and when the program ends, followed by a
// line holding a form feed. A screen with nothing on it is not written.
//
// What is written is handed on to the reader before each report and before
// each read of keys that may have to wait for them, the keys read so far
// being used up: one who types each answer, or reads through a pipe, sees
// every screen before the program waits, and keys read ahead from a file
// bring the screens out a report at a time. A write that fails (the reader
// gone, a full disk, a closed descriptor), whether there or when the
// stream's buffer fills, is seen at once and is the last one: nothing more
// is written, no report is computed or printed after it, and the program
// ends there.

#include <cstdio>
#include <string_view>

#include "console/display.h"
#include "plain_text/stream_keyboard.h"

namespace spiraldo {

class PlainTextDisplay : public Display, public ScreenListener, public KeyWatcher {
public:
    // Writes to the stream; the display registers itself with the screen.
    PlainTextDisplay(ScreenModel& screen, std::FILE* out);
    ~PlainTextDisplay() override;

    void before_report() override;
    void finish(const ScreenModel& screen) override;
    void row_scrolled_off(std::string_view row_text) override;
    void before_clear(const ScreenModel& screen) override;
    bool gone() const override { return error_ != 0; }
    void before_wait() override;

    // The errno of the write that failed, 0 while none has.
    int error() const { return error_; }

protected:
    void write(std::string_view text);
    void flush();

    ScreenModel& screen_;

private:
    std::FILE* out_;
    int error_ = 0;

    // The whole screen, as plain text writes it, straight from the rows.
    void write_screen(const ScreenModel& screen);
};

}  // namespace spiraldo
