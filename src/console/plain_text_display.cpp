/*
 * Copies the text that leaves a screen model to a C stream. As the model's listener it writes rows
 * as they scroll off and the screen before a clear; finish writes the rest and flushes. The
 * destructor detaches it, so the model must outlive it.
 */
#include "console/plain_text_display.h"

namespace spiraldo {

PlainTextDisplay::PlainTextDisplay(ScreenModel& screen, std::FILE* out) : screen_(screen), out_(out) {
    screen_.set_listener(this);
}

PlainTextDisplay::~PlainTextDisplay() { screen_.set_listener(nullptr); }

std::string PlainTextDisplay::screen_text(const ScreenModel& screen) {
    int last = ScreenModel::rows;
    while (last > 0 && screen.trimmed_row(last).empty()) --last;
    // A blank screen gives no form feed either.
    if (last == 0) return {};
    std::string text;
    for (int row = 1; row <= last; ++row) {
        text += screen.trimmed_row(row);
        text += '\n';
    }
    text += "\f\n";
    return text;
}

void PlainTextDisplay::write(const std::string& text) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), out_);
}

void PlainTextDisplay::row_scrolled_off(std::string_view row_text) {
    std::string line(row_text);
    line += '\n';
    write(line);
}

void PlainTextDisplay::before_clear(const ScreenModel& screen) { write(screen_text(screen)); }

void PlainTextDisplay::finish(const ScreenModel& screen) {
    write(screen_text(screen));
    std::fflush(out_);
}

}  // namespace spiraldo
