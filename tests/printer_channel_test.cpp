/*
 * Drives the console with the printer as its device and compares the exact bytes that reach the
 * fixture's printer. The first character opens the device, the console counts the printer's
 * columns apart from the screen's cursor, and after a close or a fault the next character opens
 * the device again. A test that needs a second case on a fresh line takes a second fixture, since
 * bytes, openings and columns add up within one.
 */
#include <gtest/gtest.h>

#include <string>

#include "console_fixture.h"
#include "run_error_expectation.h"

namespace spiraldo {
namespace {

using testing::ConsoleFixture;
constexpr ReportDevice printer = ReportDevice::printer;

TEST(Printer, IsOpenedByTheFirstCharacterAndEndsLinesWithCarriageReturnLineFeed) {
    ConsoleFixture f;
    EXPECT_EQ(f.printer.opens(), 0);
    f.console.print_text("V =", printer);
    EXPECT_EQ(f.printer.opens(), 1);
    // A number brings its own blanks: 12 prints as " 12 ", so two blanks stand before the second
    // V.
    f.console.print_number(12, printer);
    f.console.print_text(" V", printer);
    f.console.print_spaces(5, printer);
    f.console.end_line(printer);
    f.console.end_line(printer);
    EXPECT_EQ(f.printer.bytes(), "V = 12  V     \r\n\r\n");
    // The screen is not touched.
    EXPECT_TRUE(f.screen.empty());
    EXPECT_EQ(f.printer.opens(), 1);
}

TEST(Printer, ALineIsEndedAtItsEightiethCharacter) {
    ConsoleFixture f;
    f.console.print_text(std::string(80, 'a'), printer);
    // The eightieth character has already ended the line, so this call ends an empty one and gives
    // the second CR LF.
    f.console.end_line(printer);
    EXPECT_EQ(f.printer.bytes(), std::string(80, 'a') + "\r\n\r\n");

    ConsoleFixture g;
    g.console.print_text(std::string(85, 'b'), printer);
    EXPECT_EQ(g.printer.bytes(), std::string(80, 'b') + "\r\n" + std::string(5, 'b'));
    EXPECT_EQ(g.console.printer().column_count(), 5);
}

TEST(Printer, TheFitRuleUsesThePrintersOwnColumnCount) {
    ConsoleFixture f;
    f.console.print_text(std::string(77, '-'), printer);
    f.console.print_number(1234, printer);  // six characters do not fit after 77
    EXPECT_EQ(f.printer.bytes(), std::string(77, '-') + "\r\n 1234 ");

    ConsoleFixture g;
    g.console.print_text(std::string(77, '-'), printer);
    g.console.print_number(5, printer);  // three characters fit and end the line
    EXPECT_EQ(g.printer.bytes(), std::string(77, '-') + " 5 \r\n");
    // The screen's cursor plays no part.
    EXPECT_EQ(g.cursor(), "1,1");
}

TEST(Printer, PrintSpacesIsModuloEightyOnThePrinterToo) {
    ConsoleFixture f;
    // 85 modulo 80 leaves 5 blanks, so no line end is reached.
    f.console.print_spaces(85, printer);
    EXPECT_EQ(f.printer.bytes(), "     ");
}

TEST(Printer, IsClosedWhenTheNextRunBeginsAndOpenedAgainByTheNextCharacter) {
    ConsoleFixture f;
    f.console.print_text("A", printer);
    f.console.close_printer();
    EXPECT_FALSE(f.printer.is_open());
    EXPECT_EQ(f.printer.closes(), 1);
    f.console.close_printer();  // closing a closed printer does nothing
    EXPECT_EQ(f.printer.closes(), 1);
    f.console.print_text("B", printer);
    EXPECT_EQ(f.printer.opens(), 2);
    // The bytes run on across both openings: the close itself sends nothing.
    EXPECT_EQ(f.printer.bytes(), "AB");
}

TEST(Printer, AFaultIsARunErrorAndTheNextCharacterOpensTheDeviceAfresh) {
    ConsoleFixture f;
    f.printer.fail_next_open("Periferica non disponibile");
    EXPECT_RUN_ERROR(f.console.print_text("X", printer), "Periferica non disponibile");
    // Three bytes pass and the fourth fails, so ABC prints and the line end meets the fault. The
    // count restarts with the device: after D it is 1, not 4.
    f.printer.fail_after(3, "Carta esaurita");
    f.console.print_text("ABC", printer);
    EXPECT_RUN_ERROR(f.console.end_line(printer), "Carta esaurita");
    EXPECT_FALSE(f.printer.is_open());
    f.console.print_text("D", printer);
    EXPECT_TRUE(f.printer.is_open());
    EXPECT_EQ(f.printer.bytes(), "ABCD");
    EXPECT_EQ(f.console.printer().column_count(), 1);
}

}  // namespace
}  // namespace spiraldo
