// Writing a whole text at once must leave the screen exactly as writing its
// characters one by one: the same cells, cursor, pending wrap and scrolling,
// and the same rows handed to the listener.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"

namespace spiraldo {
namespace {

class RowLog : public ScreenListener {
public:
    // The row arrives as a view, so the log keeps its own copy: the rows are compared after the
    // whole text is out, when the cells behind the view may hold something else.
    void row_scrolled_off(std::string_view row_text) override { rows.emplace_back(row_text); }
    void before_clear(const ScreenModel&) override {}
    std::vector<std::string> rows;
};

struct Start {
    int row;
    int column;
    bool wrap_pending;
};

TEST(ScreenWrite, IsTheSameAsPuttingEachCharacter) {
    // The two starts at 3,80 differ in the wrap alone: without it the first character fills column
    // 80, with it that character goes to 4,1.
    const Start starts[] = {{1, 1, false}, {3, 75, false}, {3, 80, false}, {3, 80, true},
                            {24, 1, false}, {24, 79, false}, {24, 80, true}, {25, 70, false}};
    for (const Start& start : starts) {
        // From column 1 the lengths 79, 80 and 81 stop short of the edge, reach it and pass it by
        // one; 6 reaches it from column 75. From 24,1 a text of 2100 needs 27 rows, so its own
        // first rows scroll off during the call.
        for (std::size_t length : {0, 1, 6, 79, 80, 81, 200, 2100}) {
            std::string text;
            // The 90 characters repeat out of step with the 80 columns, so neighbouring full rows
            // differ and a misplaced one shows.
            for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('!' + i % 90);

            ScreenModel by_character;
            ScreenModel at_once;
            RowLog character_rows;
            RowLog written_rows;
            by_character.set_listener(&character_rows);
            at_once.set_listener(&written_rows);
            for (ScreenModel* screen : {&by_character, &at_once}) {
                for (int row = 1; row <= ScreenModel::rows; ++row) screen->set_cell(row, 1, static_cast<char>('a' + row));
                screen->move_cursor(start.row, start.column, start.wrap_pending);
            }
            for (char c : text) by_character.put(c);
            at_once.write(text);

            SCOPED_TRACE(std::to_string(length) + " characters from " + std::to_string(start.row) + "," +
                         std::to_string(start.column) + (start.wrap_pending ? " with a wrap pending" : ""));
            for (int row = 1; row <= ScreenModel::rows; ++row) ASSERT_EQ(at_once.row_text(row), by_character.row_text(row)) << "row " << row;
            EXPECT_EQ(at_once.row(), by_character.row());
            EXPECT_EQ(at_once.column(), by_character.column());
            EXPECT_EQ(at_once.wrap_pending(), by_character.wrap_pending());
            EXPECT_EQ(at_once.scroll_count(), by_character.scroll_count());
            EXPECT_EQ(at_once.change_count(), by_character.change_count());
            EXPECT_EQ(written_rows.rows, character_rows.rows);
        }
    }
}

}  // namespace
}  // namespace spiraldo
