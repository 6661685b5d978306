/*
 * Edits an answer held in text_ and mirrors it in the screen cells from the anchor on. An edit
 * changes text_ and cursor_, then redraw_from rewrites the cells from the change onward and
 * place_cursor sets the cursor. Scrolling moves the answer up, so anchor_row_, start_row_ and
 * anchor_scrolls_ must change together.
 */
#include "console/line_editor.h"

namespace spiraldo {

// With a wrap pending the cursor still stands on the full row, but the next character belongs at
// column 1 of the following one. The anchor goes there, while the start fields keep the cursor as
// it was.
LineEditor::LineEditor(ScreenModel& screen)
    : screen_(screen),
      anchor_row_(screen.wrap_pending() ? screen.row() + 1 : screen.row()),
      anchor_column_(screen.wrap_pending() ? 1 : screen.column()),
      anchor_scrolls_(screen.scroll_count()),
      start_row_(screen.row()),
      start_column_(screen.column()),
      start_wrap_pending_(screen.wrap_pending()) {}

void LineEditor::follow_scrolling() {
    // Rows that scrolled since the answer began moved it up.
    const unsigned long scrolled = screen_.scroll_count() - anchor_scrolls_;
    anchor_row_ -= static_cast<int>(scrolled);
    start_row_ -= static_cast<int>(scrolled);
    anchor_scrolls_ = screen_.scroll_count();
}

LineEditor::Cell LineEditor::cell_of(std::size_t index) {
    follow_scrolling();

    // From anchor column 70, index 15 gives 84: one row down, column 5.
    const std::size_t linear = static_cast<std::size_t>(anchor_column_ - 1) + index;
    int row = anchor_row_ + static_cast<int>(linear / ScreenModel::columns);
    const int column = static_cast<int>(linear % ScreenModel::columns) + 1;
    while (row > ScreenModel::scroll_bottom) {
        screen_.scroll_up();
        --anchor_row_;
        --start_row_;
        // Counts this scroll at once, so that follow_scrolling does not subtract it a second time.
        ++anchor_scrolls_;
        --row;
    }
    return {row, column};
}

void LineEditor::redraw_from(std::size_t index, std::size_t old_length) {
    for (std::size_t i = index; i < text_.size(); ++i) {
        const Cell cell = cell_of(i);
        screen_.set_cell(cell.row, cell.column, text_[i]);
    }
    // After a removal the screen still shows the longer text; blanks cover the cells it no longer
    // reaches.
    for (std::size_t i = text_.size(); i < old_length; ++i) {
        const Cell cell = cell_of(i);
        screen_.set_cell(cell.row, cell.column, ' ');
    }
    place_cursor();
}

void LineEditor::place_cursor() {
    if (cursor_ < text_.size()) {
        const Cell cell = cell_of(cursor_);
        screen_.move_cursor(cell.row, cell.column);
        return;
    }
    // An empty text has no last cell to go by, so the cursor returns to where the question left
    // it, pending wrap included.
    if (text_.empty()) {
        follow_scrolling();
        if (start_row_ < 1) start_row_ = 1;
        screen_.move_cursor(start_row_, start_column_, start_wrap_pending_);
        return;
    }
    // After the last character: at column 80 the cursor stays there with a
    // wrap pending, as after typing.
    const Cell last = cell_of(text_.size() - 1);
    if (last.column == ScreenModel::columns) {
        screen_.move_cursor(last.row, last.column, true);
    } else {
        screen_.move_cursor(last.row, last.column + 1);
    }
}

bool LineEditor::insert(char c) {
    if (text_.size() >= max_length) return false;
    const std::size_t old_length = text_.size();
    text_.insert(cursor_, 1, c);
    const std::size_t from = cursor_++;
    redraw_from(from, old_length);
    return true;
}

bool LineEditor::backspace() {
    if (cursor_ == 0) return false;
    const std::size_t old_length = text_.size();
    text_.erase(--cursor_, 1);
    redraw_from(cursor_, old_length);
    return true;
}

bool LineEditor::remove() {
    if (cursor_ >= text_.size()) return false;
    const std::size_t old_length = text_.size();
    text_.erase(cursor_, 1);
    redraw_from(cursor_, old_length);
    return true;
}

bool LineEditor::left() {
    if (cursor_ == 0) return false;
    --cursor_;
    place_cursor();
    return true;
}

bool LineEditor::right() {
    if (cursor_ >= text_.size()) return false;
    ++cursor_;
    place_cursor();
    return true;
}

bool LineEditor::home() {
    cursor_ = 0;
    place_cursor();
    return true;
}

bool LineEditor::end() {
    cursor_ = text_.size();
    place_cursor();
    return true;
}

void LineEditor::finish() { end(); }

}  // namespace spiraldo
