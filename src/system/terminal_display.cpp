#include "system/terminal_display.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "system/curses_api.h"

namespace spiraldo {

void TerminalDisplay::show(const ScreenModel& screen) {
    model_ = &screen;
    draw();
}

void TerminalDisplay::redraw() { draw(); }

void TerminalDisplay::draw() {
    if (!session_.active()) return;
    ::erase();
    const int lines = session_.lines();
    const int columns = session_.columns();
    if (lines < minimum_rows || columns < minimum_columns) {
        // Cut to leave the cursor on the notice's line.
        const std::string_view notice =
            static_cast<int>(too_small_notice.size()) < columns ? too_small_notice : too_small_short_notice;
        const int length = std::min(static_cast<int>(notice.size()), std::max(columns - 1, 0));
        mvaddnstr(0, 0, notice.data(), length);
    } else if (model_ != nullptr) {
        // Rows 1 to 24 always; row 25 where the window has it.
        const int rows = std::min(lines, ScreenModel::rows);
        for (int row = 1; row <= rows; ++row) {
            const std::string text = model_->row_text(row);
            mvaddnstr(row - 1, 0, text.c_str(), ScreenModel::columns);
        }
        // With a wrap pending the model's cursor stays on column 80.
        const int cursor_row = std::min(model_->row(), rows);
        ::move(cursor_row - 1, model_->column() - 1);
    }
    ::refresh();
}

void TerminalDisplay::screen_overwritten() {
    // Curses no longer knows what the terminal shows.
    if (session_.active()) ::clearok(curscr, TRUE);
}

void TerminalDisplay::bell() {
    if (session_.active()) beep();
}

void TerminalDisplay::wait_milliseconds(long milliseconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return;
        switch (session_.wait(static_cast<int>(left), false)) {
            case TerminalSession::Wake::resized:
                session_.take_window_size();
                draw();
                break;
            case TerminalSession::Wake::ending:
            case TerminalSession::Wake::hangup:
                return;
            case TerminalSession::Wake::input:
            case TerminalSession::Wake::timeout:
                break;
        }
    }
}

void TerminalDisplay::pause_counts(long counts) {
    if (counts > 0) wait_milliseconds(counts * milliseconds_per_count);
}

void TerminalDisplay::brief_pause() { wait_milliseconds(brief_pause_milliseconds); }

void TerminalDisplay::finish(const ScreenModel&) { session_.restore(); }

}  // namespace spiraldo
