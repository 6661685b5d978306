// Printing on the screen through the console: cursor positioning, numbers
// as items, the fit rule and the column jump.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dialogue/console_fixture.h"
#include "dialogue/run_error_expectation.h"

namespace spiraldo {
namespace {

using testing::ConsoleFixture;

TEST(SetCursor, TakesRowAndColumnRowAloneOrColumnAlone) {
    ConsoleFixture f;
    f.console.set_cursor(5, 8);
    EXPECT_EQ(f.cursor(), "5,8");
    f.console.set_cursor_row(14);
    EXPECT_EQ(f.cursor(), "14,8");
    f.console.set_cursor_column(56);
    EXPECT_EQ(f.cursor(), "14,56");
    f.console.set_cursor(25, 80);
    EXPECT_EQ(f.cursor(), "25,80");
}

TEST(SetCursor, OutsideTheScreenIsARunError) {
    ConsoleFixture f;
    const std::vector<std::pair<int, int>> outside = {{0, 1}, {26, 1}, {1, 0}, {1, 81}, {-3, 5}};
    for (const auto& [row, column] : outside) {
        const int r = row, c = column;  // a lambda of the check takes them, which some compilers refuse of a binding
        EXPECT_RUN_ERROR(f.console.set_cursor(r, c), "Chiamata di funzione non lecita") << r << "," << c;
    }
    EXPECT_RUN_ERROR(f.console.set_cursor_row(26), "Chiamata di funzione non lecita");
    EXPECT_RUN_ERROR(f.console.set_cursor_column(81), "Chiamata di funzione non lecita");
    EXPECT_EQ(f.cursor(), "1,1");
}

TEST(PrintNumber, WritesTheFormatAndOneBlank) {
    ConsoleFixture f;
    f.console.print_number(5);
    EXPECT_EQ(f.cursor(), "1,4");
    f.console.print_number(-1);
    EXPECT_EQ(f.screen.row_text(1).substr(0, 7), " 5 -1  ");
    EXPECT_EQ(f.cursor(), "1,7");
}

TEST(FitRule, AnItemThatDoesNotFitStartsOnTheNextLine) {
    ConsoleFixture f;
    f.console.set_cursor(3, 78);
    f.console.print_number(1234);  // " 1234 " is 6 characters: 81 - 78 = 3
    EXPECT_EQ(f.row(3), "");
    EXPECT_EQ(f.row(4), " 1234");
    EXPECT_EQ(f.cursor(), "4,7");

    f.console.set_cursor(6, 78);
    f.console.print_number(5);  // three characters fit and end at column 80
    EXPECT_EQ(f.screen.row_text(6).substr(77), " 5 ");
    EXPECT_EQ(f.cursor(), "6,80");
    EXPECT_TRUE(f.screen.wrap_pending());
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

TEST(PrintSpaces, OneBlankOnTheScreenAndOnThePrinter) {
    ConsoleFixture f;
    f.console.print_text("ABC");
    f.console.set_cursor_column(2);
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
