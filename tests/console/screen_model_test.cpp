// The 80x25 screen in memory: the pending wrap, scrolling, clearing.

#include <gtest/gtest.h>

#include "console/screen.h"

namespace spiraldo {
namespace {

TEST(ScreenModel, WritingAtColumnEightyLeavesAWrapPending) {
    ScreenModel screen;
    screen.move_cursor(3, 79);
    screen.put('a');
    screen.put('b');
    EXPECT_EQ(screen.row(), 3);
    EXPECT_EQ(screen.column(), 80);
    EXPECT_TRUE(screen.wrap_pending());
    // An end of line moves once: no empty row.
    screen.new_line();
    EXPECT_EQ(screen.row(), 4);
    EXPECT_EQ(screen.column(), 1);
    // The next printable character after a pending wrap goes to the next row.
    screen.move_cursor(5, 80);
    screen.put('c');
    screen.put('d');
    EXPECT_EQ(screen.cell(5, 80), 'c');
    EXPECT_EQ(screen.cell(6, 1), 'd');
    EXPECT_EQ(screen.column(), 2);
}

TEST(ScreenModel, EndingALineOnRowTwentyFourScrollsRowsOneToTwentyFour) {
    ScreenModel screen;
    for (int row = 1; row <= 25; ++row) screen.set_cell(row, 1, static_cast<char>('A' + row - 1));
    screen.move_cursor(24, 10);
    screen.new_line();
    EXPECT_EQ(screen.cell(1, 1), 'B');
    EXPECT_EQ(screen.cell(23, 1), 'X');
    EXPECT_EQ(screen.cell(24, 1), ' ');
    EXPECT_EQ(screen.cell(25, 1), 'Y');  // row 25 is outside the scrolling area
    EXPECT_EQ(screen.row(), 24);
    EXPECT_EQ(screen.column(), 1);
    EXPECT_EQ(screen.scroll_count(), 1u);
}

TEST(ScreenModel, ClearBlanksEverythingAndHomesTheCursor) {
    ScreenModel screen;
    screen.move_cursor(10, 80);
    screen.put('x');
    screen.clear();
    EXPECT_TRUE(screen.empty());
    EXPECT_EQ(screen.row(), 1);
    EXPECT_EQ(screen.column(), 1);
    EXPECT_FALSE(screen.wrap_pending());
}

TEST(ScreenModel, OneCharacterAnywhereMakesItNotEmpty) {
    for (const auto& [row, column] : std::vector<std::pair<int, int>>{{1, 1}, {12, 40}, {25, 80}}) {
        ScreenModel screen;
        ASSERT_TRUE(screen.empty());
        screen.set_cell(row, column, '.');
        EXPECT_FALSE(screen.empty()) << row << "," << column;
    }
}

}  // namespace
}  // namespace spiraldo
