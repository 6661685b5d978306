/*
 * Keeps the curses window in step with the last model shown, through two filters: change counts
 * skip untouched rows, and a copy of the cells last given narrows a changed row to what differs.
 * Both show and redraw end in draw, which copies every row when whole_screen_ is set. The model is
 * held by pointer, so it must outlive later redraws, including those made during a pause.
 */
#include "system/terminal_display.h"

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "system/curses_api.h"

namespace spiraldo {

void TerminalDisplay::show(const ScreenModel& screen) {
    // Another model's change counts cannot be compared with drawn_changes_, so everything is
    // copied.
    if (model_ != &screen) whole_screen_ = true;
    model_ = &screen;
    draw();
}

void TerminalDisplay::redraw() {
    whole_screen_ = true;
    // Makes the next refresh repaint the whole terminal instead of trusting what curses believes
    // is there.
    if (session_.active()) clearok(curscr, TRUE);
    draw();
}

void TerminalDisplay::draw() {
    if (!session_.active()) return;
    const int lines = session_.lines();
    const int columns = session_.columns();
    if (lines < minimum_rows || columns < minimum_columns) {
        ::erase();
        // Cut to leave the cursor on the notice's line.
        const std::string_view notice =
            static_cast<int>(too_small_notice.size()) < columns ? too_small_notice : too_small_short_notice;
        // At 40 columns the 61-character notice gives way to the short one, whose 31 characters
        // fit; at 20 columns that is cut to 19.
        const int length = std::min(static_cast<int>(notice.size()), std::max(columns - 1, 0));
        mvaddnstr(0, 0, notice.data(), length);
        // The notice has replaced the rows, so all of them are needed once the window is large
        // enough.
        whole_screen_ = true;
    } else if (model_ != nullptr) {
        // Anything beyond the 80x25 screen in a larger window stays blank.
        if (whole_screen_) ::erase();
        // Rows 1 to 24 always; row 25 where the window has it.
        const int rows = std::min(lines, ScreenModel::rows);
        for (int row = 1; row <= rows; ++row) {
            if (!whole_screen_ && model_->row_change_count(row) <= drawn_changes_) continue;
            const std::string_view cells = model_->row_view(row);
            auto& drawn = drawn_cells_[row - 1];
            if (whole_screen_) {
                // On the erased window the blanks after the text are there already.
                const std::string_view text = model_->trimmed_view(row);
                mvaddnstr(row - 1, 0, text.data(), static_cast<int>(text.size()));
                // The record must follow what curses was given, or later comparisons would miss
                // changes.
                cells.copy(drawn.data(), drawn.size());
                continue;
            }
            // Finds the stretch that differs: "ABCD" drawn and "AxyD" wanted give first 1, last 2
            // and length 2, so two cells are copied.
            std::size_t first = 0;
            while (first < drawn.size() && drawn[first] == cells[first]) ++first;
            // A row rewritten with the same text needs nothing; this also guarantees the backward
            // search below a difference to stop at.
            if (first == drawn.size()) continue;
            std::size_t last = drawn.size() - 1;
            while (drawn[last] == cells[last]) --last;
            const std::size_t length = last - first + 1;
            mvaddnstr(row - 1, static_cast<int>(first), cells.data() + first, static_cast<int>(length));
            cells.substr(first, length).copy(drawn.data() + first, length);
        }
        drawn_changes_ = model_->change_count();
        whole_screen_ = false;
        // With a wrap pending the model's cursor stays on column 80.
        const int cursor_row = std::min(model_->row(), rows);
        ::move(cursor_row - 1, model_->column() - 1);
    }
    ::refresh();
    if (bell_owed_) {
        bell_owed_ = false;
        beep();
    }
}

void TerminalDisplay::screen_overwritten() {
    // Curses no longer knows what the terminal shows: the next drawing
    // gives it every row and has it repaint them all.
    whole_screen_ = true;
    if (session_.active()) ::clearok(curscr, TRUE);
}

void TerminalDisplay::bell() { bell_owed_ = true; }

void TerminalDisplay::wait_milliseconds(long milliseconds) {
    using Clock = std::chrono::steady_clock;
    // Fixed once, so that handling a resize does not lengthen the pause.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return;
        // With false the keys are not watched, so a waiting key neither ends the pause nor is
        // consumed.
        switch (session_.wait(static_cast<int>(left), false)) {
            case TerminalSession::Wake::resized:
                // The size comes first, because the drawing reads lines and columns from the
                // session.
                session_.take_window_size();
                redraw();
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

// Repeating this does no harm: restore returns at once when the screen is already gone.
void TerminalDisplay::finish(const ScreenModel&) { session_.restore(); }

}  // namespace spiraldo
