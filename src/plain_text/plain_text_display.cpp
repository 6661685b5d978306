/*
 * Text leaving the screen model goes through write to a stdio stream, where it may stay buffered
 * until flush. Both share error_: the first failure sets it, and from then on neither touches the
 * stream.
 */
#include "plain_text/plain_text_display.h"

#include <cerrno>
#include <cstring>

namespace spiraldo {

PlainTextDisplay::PlainTextDisplay(ScreenModel& screen, std::FILE* out) : screen_(screen), out_(out) {
    screen_.set_listener(this);
}

// The screen must outlive the display, since it is used here.
PlainTextDisplay::~PlainTextDisplay() { screen_.set_listener(nullptr); }

void PlainTextDisplay::write_screen(const ScreenModel& screen) {
    // At most 25 * 81 + 2 = 2027 bytes: full rows with their line feeds, then the form feed line.
    char text[ScreenModel::rows * (ScreenModel::columns + 1) + 2];
    std::size_t length = 0;
    std::size_t end = 0;  // after the last row with something on it
    for (int row = 1; row <= ScreenModel::rows; ++row) {
        const std::string_view line = screen.trimmed_view(row);
        std::memcpy(text + length, line.data(), line.size());
        length += line.size();
        text[length++] = '\n';
        // Blank rows above this one stay as empty lines; those below the last filled row are cut.
        if (!line.empty()) end = length;
    }
    if (end == 0) return;
    text[end++] = '\f';
    text[end++] = '\n';
    write(std::string_view(text, end));
}

void PlainTextDisplay::write(std::string_view text) {
    if (text.empty() || error_ != 0) return;
    errno = 0;
    // EIO stands in when errno stayed 0, so a failure never leaves error_ at 0.
    if (std::fwrite(text.data(), 1, text.size(), out_) != text.size()) error_ = errno != 0 ? errno : EIO;
}

void PlainTextDisplay::flush() {
    if (error_ != 0) return;
    errno = 0;
    if (std::fflush(out_) != 0) error_ = errno != 0 ? errno : EIO;
}

void PlainTextDisplay::row_scrolled_off(std::string_view row_text) {
    write(row_text);
    write("\n");
}

void PlainTextDisplay::before_clear(const ScreenModel& screen) { write_screen(screen); }

void PlainTextDisplay::before_wait() { flush(); }

void PlainTextDisplay::before_report() { flush(); }

void PlainTextDisplay::finish(const ScreenModel& screen) {
    write_screen(screen);
    flush();
}

}  // namespace spiraldo
