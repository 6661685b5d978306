#pragma once
// The 80x25 text screen as a model in memory: the one truth of what the user
// sees. Rows and columns count from 1. Ordinary output scrolls rows 1 to 24.

#include <array>
#include <string>
#include <string_view>

namespace spiraldo {

class ScreenModel;

// Told about the text that leaves the model: a row scrolled off the top,
// and the whole screen just before it is cleared.
class ScreenListener {
public:
    virtual ~ScreenListener() = default;
    virtual void row_scrolled_off(std::string_view row_text) = 0;
    virtual void before_clear(const ScreenModel& screen) = 0;
};

class ScreenModel {
public:
    static constexpr int rows = 25;
    static constexpr int columns = 80;
    static constexpr int scroll_bottom = 24;  // the last row of the scrolling area

    ScreenModel();

    char cell(int row, int column) const { return cells_[row - 1][column - 1]; }
    std::string row_text(int row) const;           // all 80 cells
    std::string_view row_view(int row) const { return {cells_[row - 1].data(), columns}; }  // the same, without a copy
    std::string trimmed_row(int row) const;        // trailing blanks removed
    std::string_view trimmed_view(int row) const;  // the same, without a copy
    bool empty() const;

    int row() const { return row_; }
    int column() const { return column_; }
    bool wrap_pending() const { return wrap_pending_; }

    // Blanks every cell and puts the cursor at row 1, column 1.
    void clear();
    // Writes a character at the cursor. At column 80 the cursor stays with a
    // wrap pending; the next character first moves to column 1 of the next row.
    void put(char c);
    // Writes the characters one after another, as put does each of them.
    void write(std::string_view text);
    // Column 1 of the next row, scrolling rows 1 to 24 when on row 24.
    void new_line();
    // Moves rows 2 to 24 up and blanks row 24; the cursor does not move.
    void scroll_up();
    // Places the cursor; the position must be on the screen.
    void move_cursor(int row, int column, bool wrap_pending = false);
    // Writes one cell without moving the cursor.
    void set_cell(int row, int column, char c) {
        cells_[row - 1][column - 1] = c;
        row_changed(row, ++changes_);
    }

    unsigned long scroll_count() const { return scrolls_; }
    // Counts every change: cells written, rows scrolled, the cursor moved.
    unsigned long change_count() const { return changes_; }
    // The change count when the row's cells last changed (clearing and
    // scrolling included). A display that drew the screen when change_count
    // was n need only draw again the rows whose count is above n.
    unsigned long row_change_count(int row) const { return row_changes_[row - 1]; }
    void set_listener(ScreenListener* listener) { listener_ = listener; }

private:
    void row_changed(int row, unsigned long count) { row_changes_[row - 1] = count; }
    void rows_changed(int first, int last);

    std::array<std::array<char, columns>, rows> cells_;
    std::array<unsigned long, rows> row_changes_{};
    int row_ = 1;
    int column_ = 1;
    bool wrap_pending_ = false;
    unsigned long scrolls_ = 0;
    unsigned long changes_ = 0;
    ScreenListener* listener_ = nullptr;
};

}  // namespace spiraldo
