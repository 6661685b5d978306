/*
 * Pins down the behaviour of a text screen of 25 rows by 80 columns, counted from 1, and of the
 * console that prints onto it. Some tests drive a ScreenModel directly, others print through the
 * console of a ConsoleFixture and read the cursor and rows back. No state passes from one test to
 * the next, but within a test the cursor carries over, so the order of its steps matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/run_error.h"
#include "console_fixture.h"

namespace spiraldo {
namespace {

using testing::ConsoleFixture;

TEST(ScreenModel, WritingAtColumnEightyLeavesAWrapPending) {
    ScreenModel screen;
    screen.move_cursor(3, 79);
    screen.put('a');
    // Fills column 80, so the cursor stays there and only the pending wrap records that the row is
    // full.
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
    // Row 1 gets 'A', row 24 'X' and row 25 'Y', so the letter found in a row afterwards tells
    // which row it came from.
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
    // Writing in column 80 leaves a wrap pending, which clear() has to drop along with the text;
    // otherwise the next character would start on row 2.
    screen.put('x');
    screen.clear();
    EXPECT_TRUE(screen.empty());
    EXPECT_EQ(screen.row(), 1);
    EXPECT_EQ(screen.column(), 1);
    EXPECT_FALSE(screen.wrap_pending());
}

TEST(SetCursor, TakesRowAndColumnRowAloneOrColumnAlone) {
    ConsoleFixture f;
    f.console.set_cursor(5, 8);
    EXPECT_EQ(f.cursor(), "5,8");
    // Setting one coordinate keeps the other: the column stays 8 here, and the row stays 14 in the
    // next call.
    f.console.set_cursor_row(14);
    EXPECT_EQ(f.cursor(), "14,8");
    f.console.set_cursor_column(56);
    EXPECT_EQ(f.cursor(), "14,56");
    f.console.set_cursor(25, 80);
    EXPECT_EQ(f.cursor(), "25,80");
}

TEST(SetCursor, OutsideTheScreenIsARunError) {
    ConsoleFixture f;
    // The first four pairs each lie one step past a limit: row 0 or 26, column 0 or 81.
    const std::vector<std::pair<int, int>> outside = {{0, 1}, {26, 1}, {1, 0}, {1, 81}, {-3, 5}};
    for (const auto& [row, column] : outside) {
        try {
            f.console.set_cursor(row, column);
            ADD_FAILURE() << row << "," << column << " accepted";
        } catch (const RunError& error) {
            EXPECT_EQ(error.text(), "Chiamata di funzione non lecita");
        }
    }
    EXPECT_THROW(f.console.set_cursor_row(26), RunError);
    EXPECT_THROW(f.console.set_cursor_column(81), RunError);
    // A refused position leaves the cursor where it was, here still at the start.
    EXPECT_EQ(f.cursor(), "1,1");
}

TEST(PrintNumber, WritesTheFormatAndOneBlank) {
    ConsoleFixture f;
    f.console.print_number(5);
    EXPECT_EQ(f.cursor(), "1,4");
    f.console.print_number(-1);
    // A number that is not negative has a blank in the sign's place: " 5 " fills columns 1 to 3,
    // "-1 " columns 4 to 6, and column 7 is still unwritten.
    EXPECT_EQ(f.screen.row_text(1).substr(0, 7), " 5 -1  ");
    EXPECT_EQ(f.cursor(), "1,7");
}

TEST(FitRule, AnItemThatDoesNotFitStartsOnTheNextLine) {
    ConsoleFixture f;
    f.console.set_cursor(3, 78);
    f.console.print_number(1234);  // " 1234 " is 6 characters: 81 - 78 = 3
    EXPECT_EQ(f.row(3), "");
    // row() drops the trailing blanks, while the cursor at column 7 shows that the closing blank
    // was written.
    EXPECT_EQ(f.row(4), " 1234");
    EXPECT_EQ(f.cursor(), "4,7");

    f.console.set_cursor(6, 78);
    f.console.print_number(5);  // three characters fit and end at column 80
    EXPECT_EQ(f.screen.row_text(6).substr(77), " 5 ");
    EXPECT_EQ(f.cursor(), "6,80");
    EXPECT_TRUE(f.screen.wrap_pending());
    // The wrap is still pending, so this moves to row 7 and not to row 8. It also puts the cursor
    // at column 1 for the long item below.
    f.console.end_line();
    EXPECT_EQ(f.cursor(), "7,1");

    // At column 1 an item longer than the line simply continues on the next row.
    const std::string long_item(100, 'x');
    f.console.print_text(long_item);
    EXPECT_EQ(f.row(7), std::string(80, 'x'));
    EXPECT_EQ(f.row(8), std::string(20, 'x'));

    // An empty item always fits.
    f.console.set_cursor(10, 80);
    f.console.print_text("");
    EXPECT_EQ(f.cursor(), "10,80");
}

TEST(PrintSpaces, CountsModuloEightyAndNeverNegative) {
    ConsoleFixture f;
    f.console.set_cursor(2, 8);
    f.console.print_spaces(10);
    EXPECT_EQ(f.cursor(), "2,18");
    f.console.set_cursor(3, 1);
    // 90 modulo 80 is 10, so the cursor goes from column 1 to 11. By the same rule 80 spaces move
    // nothing.
    f.console.print_spaces(90);
    EXPECT_EQ(f.cursor(), "3,11");
    f.console.print_spaces(-4);
    EXPECT_EQ(f.cursor(), "3,11");
    f.console.print_spaces(80);
    EXPECT_EQ(f.cursor(), "3,11");
    // Blanks write over what is there and ignore the fit rule.
    f.console.set_cursor(4, 1);
    f.console.print_text("ABCDEF");
    f.console.set_cursor(4, 2);
    f.console.print_spaces(3);
    EXPECT_EQ(f.row(4), "A   EF");
}

}  // namespace
}  // namespace spiraldo

namespace spiraldo {
namespace {

TEST(ScreenModel, OneCharacterAnywhereMakesItNotEmpty) {
    // The two opposite corners and a cell in the middle; row 25 counts too, although it never
    // scrolls.
    for (const auto& [row, column] : std::vector<std::pair<int, int>>{{1, 1}, {12, 40}, {25, 80}}) {
        ScreenModel screen;
        ASSERT_TRUE(screen.empty());
        screen.set_cell(row, column, '.');
        EXPECT_FALSE(screen.empty()) << row << "," << column;
    }
}

TEST(PrintSpaces, OneBlankOnTheScreenAndOnThePrinter) {
    ConsoleFixture f;
    f.console.print_text("ABC");
    f.console.set_cursor_column(2);
    // On the screen the blank replaces the B, while on the printer it is sent as a byte of its own
    // and counts as a column.
    f.console.print_spaces(1);
    EXPECT_EQ(f.row(1), "A C");
    EXPECT_EQ(f.cursor(), "1,3");
    f.console.print_text("X", ReportDevice::printer);
    f.console.print_spaces(1, ReportDevice::printer);
    f.console.print_text("Y", ReportDevice::printer);
    EXPECT_EQ(f.printer.bytes(), "X Y");
    EXPECT_EQ(f.console.printer().column_count(), 3);
}

}  // namespace
}  // namespace spiraldo
