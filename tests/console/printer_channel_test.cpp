/*
 * Checks printing on the printer against a device in memory that records the bytes and counts
 * opens, jobs and closes. Text, numbers and blanks go through the same console calls as for the
 * screen, but the printer has its own column count and ends its own lines. The first character
 * opens the device; end_printer_report hands the job over and close_printer abandons it. After
 * either of them, or after a fault, the column count is 0 and the next character opens the device
 * again.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialogue/console_fixture.h"
#include "dialogue/run_error_expectation.h"

namespace spiraldo {
namespace {

using testing::ConsoleFixture;
constexpr ReportDevice printer = ReportDevice::printer;

TEST(Printer, IsOpenedByTheFirstCharacterAndEndsLinesWithCarriageReturnLineFeed) {
    ConsoleFixture f;
    EXPECT_EQ(f.printer.opens(), 0);
    f.console.print_text("V =", printer);
    EXPECT_EQ(f.printer.opens(), 1);
    f.console.print_number(12, printer);
    f.console.print_text(" V", printer);
    f.console.print_spaces(5, printer);
    f.console.end_line(printer);
    f.console.end_line(printer);
    // The number brings a blank on each side, so 12 and the text after it, which has a blank of
    // its own, stand two blanks apart.
    EXPECT_EQ(f.printer.bytes(), "V = 12  V     \r\n\r\n");
    // The screen is not touched.
    EXPECT_TRUE(f.screen.empty());
    EXPECT_EQ(f.printer.opens(), 1);
}

TEST(Printer, ALineIsEndedAtItsEightiethCharacter) {
    ConsoleFixture f;
    f.console.print_text(std::string(80, 'a'), printer);
    f.console.end_line(printer);
    // The eightieth character has already ended the line, so end_line adds an empty one. On the
    // screen a full row waits instead, and end_line only completes it.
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
    // 77 and 3 make exactly 80, so the line end follows the number's last blank at once.
    EXPECT_EQ(g.printer.bytes(), std::string(77, '-') + " 5 \r\n");
    // The screen's cursor plays no part.
    EXPECT_EQ(g.cursor(), "1,1");

    ConsoleFixture h;
    h.console.print_text(std::string(77, '-'), printer);
    h.console.print_number(12, printer);  // four characters are one too many
    EXPECT_EQ(h.printer.bytes(), std::string(77, '-') + "\r\n 12 ");
    EXPECT_EQ(h.console.printer().column_count(), 4);
}

TEST(Printer, PrintSpacesIsModuloEightyOnThePrinterToo) {
    ConsoleFixture f;
    // 85 modulo 80 leaves 5 blanks, so no line is ended.
    f.console.print_spaces(85, printer);
    EXPECT_EQ(f.printer.bytes(), "     ");
}

TEST(Printer, IsClosedWhenTheNextRunBeginsAndOpenedAgainByTheNextCharacter) {
    ConsoleFixture f;
    f.console.print_text("A", printer);
    EXPECT_EQ(f.console.printer().column_count(), 1);
    f.console.close_printer();
    EXPECT_FALSE(f.printer.is_open());
    EXPECT_EQ(f.console.printer().column_count(), 0);
    EXPECT_EQ(f.printer.closes(), 1);
    f.console.close_printer();  // closing a closed printer does nothing
    EXPECT_EQ(f.printer.closes(), 1);
    f.console.print_text("B", printer);
    EXPECT_EQ(f.printer.opens(), 2);
    EXPECT_EQ(f.printer.bytes(), "AB");
}

TEST(Printer, AFaultIsARunErrorAndTheNextCharacterOpensTheDeviceAfresh) {
    ConsoleFixture f;
    f.printer.fail_next_open("Periferica non disponibile");
    EXPECT_RUN_ERROR(f.console.print_text("X", printer), "Periferica non disponibile");
    // The device takes three more characters and then fails: ABC goes through, and the fault comes
    // with the line end.
    f.printer.fail_after(3, "Carta esaurita");
    f.console.print_text("ABC", printer);
    EXPECT_EQ(f.console.printer().column_count(), 3);
    EXPECT_RUN_ERROR(f.console.end_line(printer), "Carta esaurita");
    EXPECT_FALSE(f.printer.is_open());
    EXPECT_EQ(f.console.printer().column_count(), 0);
    f.console.print_text("D", printer);
    EXPECT_TRUE(f.printer.is_open());
    // Neither the X of the failed open nor the failed line end is among the bytes.
    EXPECT_EQ(f.printer.bytes(), "ABCD");
    EXPECT_EQ(f.console.printer().column_count(), 1);
}

TEST(Printer, EachReportIsOneJobHandedOverAtItsEnd) {
    ConsoleFixture f;
    f.console.print_text("AREA", printer);
    f.console.end_printer_report();
    EXPECT_EQ(f.printer.jobs(), 1);
    EXPECT_FALSE(f.printer.is_open());
    EXPECT_EQ(f.console.printer().column_count(), 0);
    // Nothing printed since: no job to hand over, and closing has nothing to abandon.
    f.console.end_printer_report();
    f.console.close_printer();
    EXPECT_EQ(f.printer.jobs(), 1);
    // Handing a job over is not counted as a close, so the count is still 0 although the device is
    // no longer open.
    EXPECT_EQ(f.printer.closes(), 0);

    // The next report opens the device again; a job that fails is a run error
    // that leaves the printer closed, ready for the report after it.
    f.console.print_text("V =", printer);
    EXPECT_EQ(f.printer.opens(), 2);
    f.printer.fail_next_job("Periferica non disponibile");
    EXPECT_THROW(f.console.end_printer_report(), RunError);
    EXPECT_FALSE(f.printer.is_open());
    EXPECT_EQ(f.console.printer().column_count(), 0);
    f.console.print_text("B", printer);
    EXPECT_EQ(f.printer.opens(), 3);
    // The bytes of earlier jobs stay in the record, those of the failed job included, so this
    // shows what was sent and not what was handed over.
    EXPECT_EQ(f.printer.bytes(), "AREAV =B");
}

}  // namespace
}  // namespace spiraldo
