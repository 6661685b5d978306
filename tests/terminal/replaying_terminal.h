/*
 * Keeps a grid of character cells up to date from a stream of bytes, so that a test can compare
 * what a window would show with what it should show. apply hands the bytes to apply_one, which
 * stores printable ones through put, carries out a few controls itself and passes sequences to
 * control_sequence. These all work on one grid, one cursor and one pending-wrap flag. The first
 * fault stops that call, and later calls apply nothing.
 */
#pragma once
// A terminal of its own for the tests: a grid of cells and a cursor that
// take the bytes the renderer writes, for the few sequences of the ANSI
// terminals it draws on (cursor addressing and moves, clearing to the end of
// a row or of the screen, insertion, the margins and the bell). Anything else
// (a line feed, an attribute, a sequence it does not know) is a fault of the
// renderer: it is noted, and the bytes after it are not applied.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace spiraldo::testing {

// Between calls the grid holds lines_ rows of columns_ characters each, and the cursor, counted
// from 0 inside, lies on it. Every edit of a row must keep its width, since callers compare whole
// rows. Sizes must be at least 1 by 1.
class ReplayingTerminal {
public:
    // auto_margins: writing the last column goes on at the next row;
    // wrap_glitch: only with the next character.
    ReplayingTerminal(int lines, int columns, bool auto_margins, bool wrap_glitch)
        : auto_margins_(auto_margins), wrap_glitch_(wrap_glitch) {
        resize(lines, columns);
    }

    // As a terminal window does: what fits stays at the top left.
    void resize(int lines, int columns) {
        cells_.resize(static_cast<std::size_t>(lines));
        // Rows just added are still empty strings here, so this pads them as well as the old ones.
        for (std::string& row : cells_) row.resize(static_cast<std::size_t>(columns), ' ');
        lines_ = lines;
        columns_ = columns;
        // A window made smaller may leave the cursor outside: from row 23 (from 0), a change to 10
        // lines brings it to row 9.
        row_ = std::min(row_, lines - 1);
        column_ = std::min(column_, columns - 1);
        wrap_pending_ = false;
    }

    // Something else writes on the terminal (a report on the terminal itself).
    void scribble(const std::string& text) {
        // Each row starts the text afresh and repeats it to the full width; the text must not be
        // empty, as its size is the divisor.
        for (std::string& row : cells_)
            for (std::size_t i = 0; i < row.size(); ++i) row[i] = text[i % text.size()];
        row_ = lines_ / 2;
        column_ = columns_ / 3;
    }

    void apply(std::string_view bytes) {
        // apply_one gives the index of the next byte to read, so a sequence of several bytes is
        // one step.
        for (std::size_t i = 0; i < bytes.size() && fault_.empty();) i = apply_one(bytes, i);
    }

    const std::string& fault() const { return fault_; }
    // Rows count from 1, up to lines(). The copy lets a caller keep a row as it was before further
    // bytes change it.
    std::string row(int row) const { return cells_[static_cast<std::size_t>(row - 1)]; }
    int lines() const { return lines_; }
    int columns() const { return columns_; }
    // The cursor from 1.
    int cursor_row() const { return row_ + 1; }
    int cursor_column() const { return column_ + 1; }
    int bells() const { return bells_; }

private:
    std::size_t apply_one(std::string_view bytes, std::size_t i) {
        // Unsigned, so that bytes from 0x80 up fail the printable test and are reported as 128 to
        // 255, not as negative numbers.
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7f) {
            put(static_cast<char>(c));
            return i + 1;
        }
        switch (c) {
            case '\r':
                column_ = 0;
                wrap_pending_ = false;
                return i + 1;
            case '\b':
                if (column_ > 0) --column_;
                wrap_pending_ = false;
                return i + 1;
            case '\a':
                ++bells_;
                return i + 1;
            case 0x1b:
                if (i + 1 < bytes.size() && bytes[i + 1] == '[') return control_sequence(bytes, i);
                break;
            default: break;
        }
        fault_ = "unknown byte " + std::to_string(c) + " at " + std::to_string(i) + " of " + printable(bytes);
        return bytes.size();
    }

    // ESC [ parameters final: the sequences the renderer may send.
    std::size_t control_sequence(std::string_view bytes, std::size_t i) {
        std::size_t j = i + 2;
        const bool private_mode = j < bytes.size() && bytes[j] == '?';
        if (private_mode) ++j;
        std::vector<int> numbers{0};
        bool given = false;
        for (; j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';'); ++j) {
            if (bytes[j] == ';') {
                numbers.push_back(0);
            } else {
                numbers.back() = numbers.back() * 10 + (bytes[j] - '0');
                given = true;
            }
        }
        if (j == bytes.size()) {
            // Nothing is carried over to the next apply, so each call must hold its sequences
            // whole.
            fault_ = "a sequence cut off: " + printable(bytes.substr(i));
            return j;
        }
        const char final = bytes[j];
        // A parameter left out or zero takes the default given by the caller, so a move by 0 goes
        // one cell.
        const auto number = [&](std::size_t k, int otherwise) {
            return k < numbers.size() && (given || k > 0) && numbers[k] > 0 ? numbers[k] : otherwise;
        };
        const int count = number(0, 1);
        bool known = true;
        if (private_mode) {
            if (numbers.size() == 1 && numbers[0] == 7 && (final == 'h' || final == 'l')) {
                margins_on_ = final == 'h';
            } else {
                known = false;
            }
        } else {
            switch (final) {
                // Parameters count from 1 and the grid from 0: ESC [ 5 ; 10 H goes to row_ 4,
                // column_ 9, and a bare ESC [ H to 0, 0.
                case 'H': place(number(0, 1) - 1, number(1, 1) - 1); break;
                case 'd': place(count - 1, column_); break;
                case 'G':
                case '`': place(row_, count - 1); break;
                case 'A': place(row_ - count, column_); break;
                case 'B': place(row_ + count, column_); break;
                case 'C': place(row_, column_ + count); break;
                case 'D': place(row_, column_ - count); break;
                case 'K': known = clear_row(number(0, 0)); break;
                case 'J': known = clear_screen(number(0, 0)); break;
                case '@': insert(count); break;
                case 'h':
                case 'l':
                    if (numbers.size() == 1 && numbers[0] == 4) {
                        insert_mode_ = final == 'h';
                    } else {
                        known = false;
                    }
                    break;
                default: known = false;
            }
        }
        if (!known) fault_ = "unknown sequence " + printable(bytes.substr(i, j + 1 - i));
        return j + 1;
    }

    void place(int row, int column) {
        // Moves past an edge stop there: with 80 columns, 99 to the right ends at column_ 79.
        row_ = std::clamp(row, 0, lines_ - 1);
        column_ = std::clamp(column, 0, columns_ - 1);
        wrap_pending_ = false;
    }

    void put(char c) {
        // The wrap put off by the last column happens now, before the character is stored, so it
        // lands in column 1 of the next row.
        if (wrap_pending_) next_row();
        std::string& row = cells_[static_cast<std::size_t>(row_)];
        if (insert_mode_) {
            // What stands from the cursor on shifts right, and the last character drops off to
            // keep the width.
            row.insert(static_cast<std::size_t>(column_), 1, c);
            row.pop_back();
        } else {
            row[static_cast<std::size_t>(column_)] = c;
        }
        if (column_ < columns_ - 1) {
            ++column_;
        } else if (auto_margins_ && margins_on_) {
            if (wrap_glitch_) {
                // The cursor stays on the last column meanwhile; a move, carriage return or
                // backspace cancels the wrap, so filling the bottom right cell need not scroll.
                wrap_pending_ = true;
            } else {
                next_row();
            }
        }
    }

    // Column 1 of the next row; on the last row everything scrolls up.
    void next_row() {
        wrap_pending_ = false;
        column_ = 0;
        if (row_ < lines_ - 1) {
            ++row_;
            return;
        }
        // row_ stays on the last row, which is now the new blank one.
        cells_.erase(cells_.begin());
        cells_.emplace_back(static_cast<std::size_t>(columns_), ' ');
    }

    bool clear_row(int how) {
        std::string& row = cells_[static_cast<std::size_t>(row_)];
        const auto at = static_cast<std::size_t>(column_);
        switch (how) {
            case 0: row.replace(at, row.size() - at, row.size() - at, ' '); return true;
            // The cursor's own cell is cleared too: at column_ 3, four cells.
            case 1: row.replace(0, at + 1, at + 1, ' '); return true;
            case 2: row.assign(row.size(), ' '); return true;
            default: return false;
        }
    }

    bool clear_screen(int how) {
        if (how == 0) {
            clear_row(0);
            for (int r = row_ + 1; r < lines_; ++r) cells_[static_cast<std::size_t>(r)].assign(columns_, ' ');
            return true;
        }
        if (how != 2) return false;
        for (std::string& row : cells_) row.assign(static_cast<std::size_t>(columns_), ' ');
        return true;
    }

    void insert(int count) {
        std::string& row = cells_[static_cast<std::size_t>(row_)];
        row.insert(static_cast<std::size_t>(column_), static_cast<std::size_t>(count), ' ');
        // Cuts off what the blanks pushed past the right edge.
        row.resize(static_cast<std::size_t>(columns_));
    }

    static std::string printable(std::string_view bytes) {
        std::string text;
        for (char c : bytes) {
            // Tested before the other control bytes, which show as a caret and a letter: 7 becomes
            // ^G.
            if (c == 0x1b) {
                text += "\\E";
            } else if (static_cast<unsigned char>(c) < 0x20) {
                text += "^" + std::string(1, static_cast<char>(c + 64));
            } else {
                text += c;
            }
        }
        return text;
    }

    std::vector<std::string> cells_;
    int lines_ = 0;
    int columns_ = 0;
    int row_ = 0;
    int column_ = 0;
    bool wrap_pending_ = false;
    bool auto_margins_;
    bool wrap_glitch_;
    // Switched by ESC [ ? 7 h and l; it matters only on a terminal that has auto_margins_.
    bool margins_on_ = true;
    bool insert_mode_ = false;
    int bells_ = 0;
    std::string fault_;
};

}  // namespace spiraldo::testing
