/*
 * Keeps the cells, the cursor and the change counts of the text screen. put and write store
 * characters and leave a wrap pending after column 80; the next character resolves it through
 * new_line, which scrolls at the bottom. Each change of cells stamps its rows with the running
 * count, and the listener hears of text before it is lost.
 */
#include "console/screen.h"

#include <cstdint>
#include <cstring>

namespace spiraldo {

ScreenModel::ScreenModel() {
    for (auto& line : cells_) line.fill(' ');
}

std::string ScreenModel::row_text(int row) const {
    return std::string(cells_[row - 1].data(), columns);
}

std::string ScreenModel::trimmed_row(int row) const { return std::string(trimmed_view(row)); }

std::string_view ScreenModel::trimmed_view(int row) const {
    const auto& line = cells_[row - 1];
    std::size_t length = columns;
    // Eight blank cells at a time first: most rows are short or empty.
    constexpr std::uint64_t eight_blanks = 0x2020202020202020u;
    // With only "AB" in the row, the length drops from 80 to 8 here, and the loop below takes it
    // to 2.
    while (length >= 8) {
        std::uint64_t eight;
        std::memcpy(&eight, line.data() + length - 8, sizeof eight);
        if (eight != eight_blanks) break;
        length -= 8;
    }
    while (length > 0 && line[length - 1] == ' ') --length;
    return std::string_view(line.data(), length);
}

bool ScreenModel::empty() const {
    for (const auto& line : cells_)
        for (char c : line)
            if (c != ' ') return false;
    return true;
}

void ScreenModel::clear() {
    // The listener reads the model itself, so it is called while the cells still hold their text.
    if (listener_ != nullptr) listener_->before_clear(*this);
    for (auto& line : cells_) line.fill(' ');
    row_ = 1;
    column_ = 1;
    wrap_pending_ = false;
    ++changes_;
    rows_changed(1, rows);
}

void ScreenModel::put(char c) {
    if (wrap_pending_) new_line();
    cells_[row_ - 1][column_ - 1] = c;
    row_changed(row_, ++changes_);
    if (column_ == columns) {
        wrap_pending_ = true;
    } else {
        ++column_;
    }
}

void ScreenModel::write(std::string_view text) {
    // A stretch at a time: as much as fits from the cursor to column 80.
    while (!text.empty()) {
        if (wrap_pending_) new_line();
        // From column 71 there is room for 10: ten characters leave the cursor at column 80 with
        // the wrap pending, nine leave it there without.
        const std::size_t room = static_cast<std::size_t>(columns - column_ + 1);
        const std::size_t length = text.size() < room ? text.size() : room;
        std::memcpy(&cells_[row_ - 1][column_ - 1], text.data(), length);
        changes_ += length;
        row_changed(row_, changes_);
        text.remove_prefix(length);
        if (length == room) {
            column_ = columns;
            wrap_pending_ = true;
        } else {
            column_ += static_cast<int>(length);
        }
    }
}

void ScreenModel::new_line() {
    wrap_pending_ = false;
    column_ = 1;
    if (row_ < scroll_bottom) {
        ++row_;
    } else {
        // Row 25 is outside the scrolling area; from there, as from row 24,
        // the text scrolls and the cursor stays on the last scrolling row.
        scroll_up();
        row_ = scroll_bottom;
    }
    ++changes_;
}

void ScreenModel::scroll_up() {
    // The view points into row 1, which the loop below overwrites, so a listener must copy what it
    // keeps.
    if (listener_ != nullptr) listener_->row_scrolled_off(trimmed_view(1));
    for (int r = 1; r < scroll_bottom; ++r) cells_[r - 1] = cells_[r];
    cells_[scroll_bottom - 1].fill(' ');
    ++scrolls_;
    ++changes_;
    rows_changed(1, scroll_bottom);
}

void ScreenModel::rows_changed(int first, int last) {
    for (int row = first; row <= last; ++row) row_changed(row, changes_);
}

void ScreenModel::move_cursor(int row, int column, bool wrap_pending) {
    row_ = row;
    column_ = column;
    wrap_pending_ = wrap_pending;
    // Only the total count rises: no row is stamped, as no cell changed.
    ++changes_;
}

}  // namespace spiraldo
