#include "plain_text/teletype_display.h"

#include <algorithm>

namespace spiraldo {

bool TeletypeDisplay::changed(int row) const {
    const auto index = static_cast<std::size_t>(row);
    return !known_[index] || shown_[index] != screen_.trimmed_view(row);
}

void TeletypeDisplay::write_row(int row) {
    const std::string_view text = screen_.trimmed_view(row);
    write(text);
    write("\n");
    shown_[static_cast<std::size_t>(row)] = text;
    known_[static_cast<std::size_t>(row)] = true;
}

void TeletypeDisplay::write_changed_rows(int skip) {
    // Rows above the one answered come out even when empty, as the layout has
    // them; below it, only down to the last one with something new on it.
    int last = skip > 0 ? skip - 1 : 0;
    for (int row = ScreenModel::rows; row > last; --row) {
        if (row != skip && changed(row) && !screen_.trimmed_view(row).empty()) {
            last = row;
            break;
        }
    }
    for (int row = 1; row <= last; ++row) {
        if (row == skip) continue;
        if (row == line_row_) {
            close_line();
        } else if (changed(row)) {
            close_line();
            write_row(row);
        }
    }
}

void TeletypeDisplay::close_line() {
    if (line_row_ == 0) return;
    const int row = line_row_;
    line_row_ = 0;
    const std::string_view text = screen_.trimmed_view(row);
    if (echoes_keys_) {
        // Blanks typed at the end of the line are not erased.
        const std::string shown = screen_.row_text(row);
        bring_line_to(text.size() >= line_text_.size() ? text : std::string_view(shown).substr(0, line_text_.size()));
    } else if (text.size() > line_cells_) {
        write(text.substr(line_cells_));
    }
    write("\n");
    shown_[static_cast<std::size_t>(row)] = text;
    known_[static_cast<std::size_t>(row)] = true;
}

std::size_t TeletypeDisplay::cells_before_cursor() const {
    // With a wrap pending the cursor stays on column 80, which is written.
    return static_cast<std::size_t>(screen_.wrap_pending() ? screen_.column() : screen_.column() - 1);
}

void TeletypeDisplay::shown_up_to_cursor() {
    for (int row = line_row_; row < screen_.row(); ++row) {
        shown_[static_cast<std::size_t>(row)] = screen_.trimmed_view(row);
        known_[static_cast<std::size_t>(row)] = true;
    }
    line_row_ = screen_.row();
    line_cells_ = cells_before_cursor();
}

void TeletypeDisplay::open_line() {
    const int row = screen_.row();
    write_changed_rows(row);
    const std::string text = screen_.row_text(row);
    line_row_ = row;
    line_cells_ = cells_before_cursor();
    line_text_ = text.substr(0, line_cells_);
    write(line_text_);
}

void TeletypeDisplay::bring_line_to(std::string_view text) {
    std::size_t same = 0;
    while (same < line_text_.size() && same < text.size() && line_text_[same] == text[same]) ++same;
    for (std::size_t erased = same; erased < line_text_.size(); ++erased) write("\b \b");
    write(text.substr(same));
    line_text_ = text;
    line_cells_ = line_text_.size();
}

void TeletypeDisplay::echo_typed() {
    // An answer that reached the end of its row goes on to the next: the row
    // is completed on the terminal's line, which runs on.
    while (line_row_ < screen_.row()) {
        bring_line_to(screen_.row_text(line_row_));
        shown_[static_cast<std::size_t>(line_row_)] = screen_.trimmed_view(line_row_);
        known_[static_cast<std::size_t>(line_row_)] = true;
        ++line_row_;
        line_text_.clear();
        line_cells_ = 0;
    }
    // Erased back into the row above, which the terminal's line cannot go
    // back to. What the answer no longer holds is erased from the line; the
    // row above, when it changed too, is written again on it, and the line
    // goes on from there.
    if (line_row_ > screen_.row()) {
        std::string_view below = std::string_view(screen_.row_view(line_row_)).substr(0, line_text_.size());
        below = below.substr(0, below.find_last_not_of(' ') + 1);
        bring_line_to(below);
        const int row = screen_.row();
        const auto index = static_cast<std::size_t>(row);
        // At the end of an unchanged row the line already stands where the answer goes on.
        if (below.empty() && screen_.wrap_pending() && known_[index] && shown_[index] == screen_.trimmed_view(row))
            return;
        line_row_ = row;
        bring_line_to(std::string_view(screen_.row_text(row)).substr(0, cells_before_cursor()));
        return;
    }
    bring_line_to(std::string_view(screen_.row_text(line_row_)).substr(0, cells_before_cursor()));
}

void TeletypeDisplay::before_wait() {
    if (line_row_ == 0) {
        open_line();
    } else if (echoes_keys_) {
        echo_typed();
    } else {
        // Between two waits with no Enter only typing moves the cursor, and
        // the terminal has shown what was typed.
        shown_up_to_cursor();
    }
    flush();
}

void TeletypeDisplay::enter_read() {
    if (echoes_keys_) {
        // Typed ahead, the question was not written before its answer came.
        if (line_row_ == 0) open_line();
        echo_typed();
        write("\n");
        // The answer stands on the terminal before the program goes on.
        flush();
    }
    // The terminal has shown the answer and gone to the next line.
    if (line_row_ == 0) line_row_ = screen_.row();
    for (int row = line_row_; row <= screen_.row(); ++row) {
        shown_[static_cast<std::size_t>(row)] = screen_.trimmed_view(row);
        known_[static_cast<std::size_t>(row)] = true;
    }
    line_row_ = 0;
}

void TeletypeDisplay::row_scrolled_off(std::string_view row_text) {
    if (line_row_ == 1) {
        close_line();
    } else if (changed(1)) {
        close_line();
        write(row_text);
        write("\n");
    }
    std::move(shown_.begin() + 2, shown_.begin() + ScreenModel::scroll_bottom + 1, shown_.begin() + 1);
    std::move(known_.begin() + 2, known_.begin() + ScreenModel::scroll_bottom + 1, known_.begin() + 1);
    shown_[ScreenModel::scroll_bottom].clear();
    known_[ScreenModel::scroll_bottom] = false;
    if (line_row_ > 1) --line_row_;
    flush();
}

void TeletypeDisplay::end_screen() {
    write_changed_rows(0);
    close_line();
    if (!screen_.empty()) write("\f\n");
    shown_.fill({});
    known_.fill(false);
}

void TeletypeDisplay::before_clear(const ScreenModel&) {
    end_screen();
    flush();
}

void TeletypeDisplay::finish(const ScreenModel&) {
    end_screen();
    flush();
}

}  // namespace spiraldo
