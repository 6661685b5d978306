#include "terminal/terminal_renderer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "terminal/terminfo.h"

namespace spiraldo {

namespace {

constexpr int columns = ScreenModel::columns;

}  // namespace

TerminalCapabilities TerminalCapabilities::from_terminfo() {
    TerminalCapabilities c;
    c.cursor_address = terminfo_pattern("cup");
    c.column_address = terminfo_pattern("hpa");
    c.row_address = terminfo_pattern("vpa");
    c.parm_left = terminfo_pattern("cub");
    c.parm_right = terminfo_pattern("cuf");
    c.parm_up = terminfo_pattern("cuu");
    c.parm_down = terminfo_pattern("cud");
    c.parm_insert = terminfo_pattern("ich");
    c.cursor_left = terminfo_string("cub1");
    c.carriage_return = terminfo_string("cr");
    c.clear_screen = terminfo_string("clear");
    c.clear_to_end_of_line = terminfo_string("el");
    c.clear_to_end_of_screen = terminfo_string("ed");
    c.insert_character = terminfo_string("ich1");
    c.enter_insert_mode = terminfo_string("smir");
    c.exit_insert_mode = terminfo_string("rmir");
    c.margins_off = terminfo_string("rmam");
    c.margins_on = terminfo_string("smam");
    c.auto_margins = terminfo_flag("am");
    c.wrap_glitch = terminfo_flag("xenl");
    return c;
}

TerminalRenderer::TerminalRenderer(TerminalCapabilities capabilities)
    : capabilities_(std::move(capabilities)),
      cursor_moves_(ScreenModel::rows * ScreenModel::columns),
      moves_(static_cast<std::size_t>(Parm::count)) {
    for (auto& row : terminal_.cells) row.fill(' ');
    // A move that does not take its row or column would go to the same place
    // whatever it is asked for.
    TerminalCapabilities& c = capabilities_;
    const std::pair<std::string*, int> patterns[] = {
        {&c.cursor_address, 2}, {&c.column_address, 1}, {&c.row_address, 1}, {&c.parm_left, 1},
        {&c.parm_right, 1},     {&c.parm_up, 1},        {&c.parm_down, 1},   {&c.parm_insert, 1},
    };
    for (const auto& [pattern, count] : patterns)
        if (!takes_parameters(*pattern, count)) pattern->clear();
}

void TerminalRenderer::forget() {
    known_ = false;
    notice_shown_ = {};
    terminal_.cursor_known = false;
}

void TerminalRenderer::draw(const ScreenModel* model, int lines, int columns_now, std::string& out) {
    if (lines != lines_ || columns_now != columns_) {
        forget();
        lines_ = lines;
        columns_ = columns_now;
    }
    // Rows 1 to 24 always; row 25 where the window has it.
    shown_rows_ = std::min(lines, ScreenModel::rows);
    if (lines < minimum_rows || columns_now < minimum_columns) {
        draw_notice(out);
        return;
    }
    if (model != nullptr) draw_model(*model, out);
}

void TerminalRenderer::draw_notice(std::string& out) {
    const std::string_view notice =
        static_cast<int>(too_small_notice.size()) < columns_ ? too_small_notice : too_small_short_notice;
    // Cut to leave the cursor on the notice's line.
    const std::size_t length = static_cast<std::size_t>(std::clamp(columns_ - 1, 0, static_cast<int>(notice.size())));
    const std::string_view text = notice.substr(0, length);
    if (notice_shown_.data() == text.data() && notice_shown_.size() == text.size()) return;
    clear_screen(terminal_, out);
    out += text;
    // The model is not on the terminal: the next drawing of it starts afresh.
    known_ = false;
    terminal_.cursor_known = false;
    notice_shown_ = text;
}

void TerminalRenderer::draw_model(const ScreenModel& model, std::string& out) {
    const bool every_row = model_ != &model;
    if (!known_) {
        clear_and_draw(terminal_, model, out);
        known_ = true;
    } else {
        // The rows changed since the last drawing; of most drawings (a key
        // typed) one.
        int changed = 0;
        int first_changed = 0;
        for (int row = 1; row <= shown_rows_; ++row) {
            if (!every_row && model.row_change_count(row) <= drawn_changes_) continue;
            if (changed++ == 0) first_changed = row;
        }
        if (changed == 1) {
            update_row(terminal_, model, first_changed, out);
        } else if (changed >= 3) {
            // Many rows at once (a clearing, a scroll): the changes, or all
            // of it again on a cleared screen, whichever is shorter.
            Terminal changes = terminal_;
            std::string change_bytes;
            update(changes, model, every_row, change_bytes);
            Terminal fresh = terminal_;
            std::string fresh_bytes;
            clear_and_draw(fresh, model, fresh_bytes);
            const bool use_fresh = fresh_bytes.size() < change_bytes.size();
            terminal_ = use_fresh ? fresh : changes;
            out += use_fresh ? fresh_bytes : change_bytes;
        } else if (changed > 0) {
            update(terminal_, model, every_row, out);
        }
    }
    // With a wrap pending the model's cursor stays on column 80.
    move(terminal_, std::min(model.row(), shown_rows_), model.column(), out);
    model_ = &model;
    drawn_changes_ = model.change_count();
}

void TerminalRenderer::update(Terminal& terminal, const ScreenModel& model, bool every_row, std::string& out) {
    for (int row = 1; row <= shown_rows_; ++row)
        if (every_row || model.row_change_count(row) > drawn_changes_) update_row(terminal, model, row, out);
}

void TerminalRenderer::clear_and_draw(Terminal& terminal, const ScreenModel& model, std::string& out) {
    clear_screen(terminal, out);
    for (int row = 1; row <= shown_rows_; ++row) update_row(terminal, model, row, out);
}

void TerminalRenderer::update_row(Terminal& terminal, const ScreenModel& model, int row, std::string& out) {
    const char* cells = model.row_view(row).data();
    auto& shown = terminal.cells[row - 1];
    // The cells from first to last (columns) differ, those around them not.
    int first = 1;
    while (first <= columns && shown[first - 1] == cells[first - 1]) ++first;
    if (first > columns) return;
    int last = columns;
    while (shown[last - 1] == cells[last - 1]) --last;
    // Columns 1 to text hold the row's text; the rest of it is blank.
    const int text = cells[last - 1] != ' ' ? last : static_cast<int>(model.trimmed_view(row).size());
    for (int column = first; column <= std::min(last, text);) {
        if (shown[column - 1] == cells[column - 1]) {
            ++column;
            continue;
        }
        int end = column;
        while (end < text && shown[end] != cells[end]) ++end;
        write_cells(terminal, row, column, end, cells, out);
        column = end + 1;
    }
    if (last <= text) return;

    // After the text, what the terminal still shows up to last goes: blanks
    // written over it, or a clearing to the end of the row.
    const int first_shown = std::max(first, text + 1);
    // A clearing from the cursor, when it already stands between the text
    // and what is to go; else from the first cell to go.
    const bool from_cursor =
        terminal.cursor_known && terminal.row == row && terminal.column > text && terminal.column < first_shown;
    const std::string& clearing = capabilities_.clear_to_end_of_line;
    // No clearing from there is shorter than the blanks over so few cells.
    if (clearing.empty() || (!from_cursor && last - first_shown < static_cast<int>(clearing.size()))) {
        write_blanks(terminal, row, first_shown, last, out);
        return;
    }
    // Each way is tried from the same start, the shorter kept.
    const RowState start = row_state(terminal, row);
    std::string& blank_bytes = blank_bytes_;
    blank_bytes.clear();
    write_blanks(terminal, row, first_shown, last, blank_bytes);
    const RowState with_blanks = row_state(terminal, row);
    set_row_state(terminal, row, start);
    const int from = from_cursor ? terminal.column : first_shown;
    std::string& clear_bytes = clear_bytes_;
    clear_bytes.clear();
    move(terminal, row, from, clear_bytes);
    clear_bytes += clearing;
    if (clear_bytes.size() < blank_bytes.size()) {
        std::fill(shown.begin() + (from - 1), shown.end(), ' ');
        out += clear_bytes;
    } else {
        set_row_state(terminal, row, with_blanks);
        out += blank_bytes;
    }
}

void TerminalRenderer::write_blanks(Terminal& terminal, int row, int first, int last, std::string& out) {
    static constexpr char blanks[columns + 1] =
        "                                                                                ";
    const auto& shown = terminal.cells[row - 1];
    for (int column = first; column <= last;) {
        if (shown[column - 1] == ' ') {
            ++column;
            continue;
        }
        int end = column;
        while (end < last && shown[end] != ' ') ++end;
        write_cells(terminal, row, column, end, blanks, out);
        column = end + 1;
    }
}

TerminalRenderer::RowState TerminalRenderer::row_state(const Terminal& terminal, int row) {
    return {terminal.cells[row - 1], terminal.row, terminal.column, terminal.cursor_known};
}

void TerminalRenderer::set_row_state(Terminal& terminal, int row, const RowState& state) {
    terminal.cells[row - 1] = state.cells;
    terminal.row = state.cursor_row;
    terminal.column = state.cursor_column;
    terminal.cursor_known = state.cursor_known;
}

void TerminalRenderer::write_cells(Terminal& terminal, int row, int first, int last, const char* cells,
                                   std::string& out) {
    // The bottom right cell of a window that scrolls as soon as it is
    // written needs a way of its own.
    const bool corner = last == columns && row == lines_ && columns_ == columns && capabilities_.auto_margins &&
                        !capabilities_.wrap_glitch;
    const int end = corner ? last - 1 : last;
    if (first <= end) {
        move(terminal, row, first, out);
        const auto length = static_cast<std::size_t>(end - first + 1);
        out.append(cells + first - 1, length);
        std::memcpy(terminal.cells[row - 1].data() + first - 1, cells + first - 1, length);
        terminal.column = end + 1;
        // After the last column the cursor is where the terminal's margins
        // put it (or will put it): the next move does not count on it.
        if (end == columns) terminal.cursor_known = false;
    }
    if (corner) write_corner(terminal, cells[columns - 1], out);
}

void TerminalRenderer::write_corner(Terminal& terminal, char c, std::string& out) {
    const int row = lines_;
    auto& shown = terminal.cells[row - 1];
    if (!capabilities_.margins_off.empty() && !capabilities_.margins_on.empty()) {
        move(terminal, row, columns, out);
        out += capabilities_.margins_off;
        out += c;
        out += capabilities_.margins_on;
        shown[columns - 1] = c;
        terminal.cursor_known = false;
        return;
    }
    const bool insert = !capabilities_.insert_character.empty() || !capabilities_.parm_insert.empty() ||
                        (!capabilities_.enter_insert_mode.empty() && !capabilities_.exit_insert_mode.empty());
    // Without either the cell cannot be written without scrolling the
    // screen: it keeps what it shows.
    if (!insert) return;
    // The corner's character goes to the column before it, and the
    // character of that column is inserted in front of it.
    const char before = shown[columns - 2];
    move(terminal, row, columns - 1, out);
    out += c;
    shown[columns - 2] = c;
    terminal.column = columns;
    move(terminal, row, columns - 1, out);
    if (!capabilities_.insert_character.empty()) {
        out += capabilities_.insert_character;
        out += before;
    } else if (!capabilities_.parm_insert.empty()) {
        out += terminfo_format(capabilities_.parm_insert, 1);
        out += before;
    } else {
        out += capabilities_.enter_insert_mode;
        out += before;
        out += capabilities_.exit_insert_mode;
    }
    shown[columns - 2] = before;
    shown[columns - 1] = c;
    terminal.cursor_known = false;
}

void TerminalRenderer::clear_screen(Terminal& terminal, std::string& out) {
    for (auto& row : terminal.cells) row.fill(' ');
    if (!capabilities_.clear_screen.empty()) {
        out += capabilities_.clear_screen;
    } else if (!capabilities_.clear_to_end_of_screen.empty()) {
        out += parm(Parm::cursor, 0, 0);
        out += capabilities_.clear_to_end_of_screen;
    } else {
        // Row by row, every row and column of the window (what it shows
        // beyond the model's 80x25 goes too), then home as a clearing leaves it.
        for (int row = 0; row < lines_; ++row) blank_window_row(row, out);
        out += parm(Parm::cursor, 0, 0);
    }
    terminal.row = 1;
    terminal.column = 1;
    terminal.cursor_known = true;
}

void TerminalRenderer::blank_window_row(int row, std::string& out) {
    out += parm(Parm::cursor, row, 0);
    if (!capabilities_.clear_to_end_of_line.empty()) {
        out += capabilities_.clear_to_end_of_line;
        return;
    }
    // The last column of the last row scrolls the window when written, on a
    // terminal with margins that wrap at once: that cell is blanked with the
    // margins off, or by a blank inserted before it; without either it stays.
    const bool corner = row == lines_ - 1 && capabilities_.auto_margins && !capabilities_.wrap_glitch;
    if (!corner) {
        out.append(static_cast<std::size_t>(columns_), ' ');
        return;
    }
    out.append(static_cast<std::size_t>(columns_ - 1), ' ');
    if (!capabilities_.margins_off.empty() && !capabilities_.margins_on.empty()) {
        out += capabilities_.margins_off;
        out += ' ';
        out += capabilities_.margins_on;
    } else if (columns_ > 1) {
        std::string insert;
        if (!capabilities_.insert_character.empty()) {
            insert = capabilities_.insert_character + ' ';
        } else if (!capabilities_.parm_insert.empty()) {
            insert = terminfo_format(capabilities_.parm_insert, 1) + ' ';
        } else if (!capabilities_.enter_insert_mode.empty() && !capabilities_.exit_insert_mode.empty()) {
            insert = capabilities_.enter_insert_mode + ' ' + capabilities_.exit_insert_mode;
        }
        if (!insert.empty()) {
            // The blank before the corner pushed into it.
            out += parm(Parm::cursor, row, columns_ - 2);
            out += insert;
        }
    }
}

void TerminalRenderer::move(Terminal& terminal, int row, int column, std::string& out) {
    if (terminal.cursor_known && terminal.row == row && terminal.column == column) return;
    // The moves of an echo: a few cells on, written again (every move
    // sequence is longer), or one back.
    if (terminal.cursor_known && terminal.row == row) {
        const int steps = column - terminal.column;
        if (steps > 0 && steps <= 3) {
            out.append(terminal.cells[row - 1].data() + terminal.column - 1, static_cast<std::size_t>(steps));
            terminal.column = column;
            return;
        }
        if (steps == -1 && capabilities_.cursor_left.size() == 1) {
            out += capabilities_.cursor_left;
            terminal.column = column;
            return;
        }
    }
    std::string& best = scratch_;
    best = parm(Parm::cursor, row - 1, column - 1);
    if (terminal.cursor_known) {
        std::string& candidate = candidate_;
        const auto consider = [&best, &candidate](bool made) {
            if (made && candidate.size() < best.size()) best = candidate;
        };
        if (row == terminal.row) {
            candidate.clear();
            consider(add_horizontal(terminal, row, terminal.column, column, candidate));
        } else {
            // Up or down, then along the row; or to its start first.
            candidate.clear();
            consider(add_vertical(terminal.row, row, candidate) &&
                     add_horizontal(terminal, row, terminal.column, column, candidate));
            if (!capabilities_.carriage_return.empty()) {
                candidate = capabilities_.carriage_return;
                consider(add_vertical(terminal.row, row, candidate) &&
                         add_horizontal(terminal, row, 1, column, candidate));
            }
        }
    }
    out += best;
    terminal.row = row;
    terminal.column = column;
    terminal.cursor_known = true;
}

bool TerminalRenderer::add_horizontal(const Terminal& terminal, int row, int from, int to, std::string& out) {
    if (from == to) return true;
    const auto& shown = terminal.cells[row - 1];
    const std::string* best = &parm(Parm::column, to - 1);
    const auto shorter = [&best](std::size_t size) { return best->empty() || size < best->size(); };
    const auto consider = [&best, &shorter](const std::string& candidate) {
        if (!candidate.empty() && shorter(candidate.size())) best = &candidate;
    };
    // Written out here when shorter than the moves.
    std::string& written = written_;
    written.clear();
    if (to > from) {
        consider(parm(Parm::right, to - from));
        // The cells in between written again as the terminal shows them.
        const auto count = static_cast<std::size_t>(to - from);
        if (shorter(count)) {
            written.assign(shown.data() + from - 1, count);
            best = &written;
        }
    } else {
        const auto steps = static_cast<std::size_t>(from - to);
        consider(parm(Parm::left, static_cast<int>(steps)));
        const std::string& left = capabilities_.cursor_left;
        if (!left.empty() && shorter(steps * left.size())) {
            for (std::size_t i = 0; i < steps; ++i) written += left;
            best = &written;
        }
        const std::string& start = capabilities_.carriage_return;
        const auto before = static_cast<std::size_t>(to - 1);
        if (!start.empty() && shorter(start.size() + before)) {
            written = start;
            written.append(shown.data(), before);
            best = &written;
        }
    }
    if (best->empty()) return false;
    out += *best;
    return true;
}

bool TerminalRenderer::add_vertical(int from, int to, std::string& out) {
    const std::string* best = &parm(Parm::row, to - 1);
    // Never a line feed down, nor the one-row move up where it is a reverse
    // index: at the edge of a scrolling region either would scroll.
    const std::string& steps = to < from ? parm(Parm::up, from - to) : parm(Parm::down, to - from);
    if (!steps.empty() && (best->empty() || steps.size() < best->size())) best = &steps;
    if (best->empty()) return false;
    out += *best;
    return true;
}

const std::string& TerminalRenderer::parm(Parm which, int first, int second) {
    static const std::string none;
    const std::string* pattern = nullptr;
    switch (which) {
        case Parm::cursor: pattern = &capabilities_.cursor_address; break;
        case Parm::column: pattern = &capabilities_.column_address; break;
        case Parm::row: pattern = &capabilities_.row_address; break;
        case Parm::left: pattern = &capabilities_.parm_left; break;
        case Parm::right: pattern = &capabilities_.parm_right; break;
        case Parm::up: pattern = &capabilities_.parm_up; break;
        case Parm::down: pattern = &capabilities_.parm_down; break;
        case Parm::count: return none;
    }
    if (pattern->empty()) return none;
    // Beyond the model's 80x25 (a clearing of a larger window), made each time.
    if (which == Parm::cursor && (first >= ScreenModel::rows || second >= columns)) {
        uncached_move_ = terminfo_format(*pattern, first, second);
        return uncached_move_;
    }
    std::string* slot = nullptr;
    if (which == Parm::cursor) {
        slot = &cursor_moves_[static_cast<std::size_t>(first * columns + second)];
    } else {
        slot = &moves_[static_cast<std::size_t>(which)][static_cast<std::size_t>(first)];
    }
    if (slot->empty()) *slot = terminfo_format(*pattern, first, second);
    return *slot;
}

}  // namespace spiraldo
