#include <gtest/gtest.h>

#include <source_location>
#include <string>

#include "app/main_sequence.h"
#include "console/error_location.h"
#include "state/run_error.h"
#include "dialogue/console_fixture.h"

namespace spiraldo {
namespace {

using testing::ConsoleFixture;

TEST(FatalReport, NamesTheErrorAndItsPlaceAfterTheTextOnTheScreen) {
    ConsoleFixture f;
    f.console.print_text("QUALE ?");
    const auto here = std::source_location::current();
    f.console.report_fatal_error(RunError("Divisione per zero", here));
    EXPECT_EQ(f.row(1), "QUALE ?");
    const std::string line = std::to_string(here.line());
    const std::string start = "Divisione per zero nel riga " + line + " del modulo PROGRAM_ all'indirizzo ";
    const std::string report = f.row(2);
    ASSERT_EQ(report.substr(0, start.size()), start);
    const std::string address = report.substr(start.size());
    ASSERT_EQ(address.size(), 9u) << address;
    EXPECT_EQ(address[4], ':');
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 7, 8}) {
        EXPECT_NE(std::string("0123456789ABCDEF").find(address[i]), std::string::npos) << address;
    }
    EXPECT_EQ(f.cursor(), "3,1");
    // Not on the console: no key wait.
    EXPECT_EQ(f.keyboard.keys_read(), 0u);
}

TEST(FatalReport, OnTheConsoleWaitsForOneUnseenKeyAfterTheLastWords) {
    ConsoleFixture f;
    f.display.interactive_mode = true;
    f.type("ab");
    f.console.print_text("X", ReportDevice::printer);
    f.console.report_fatal_error(RunError("Overflow", std::source_location::current()));
    EXPECT_EQ(f.row(3), "");
    EXPECT_EQ(f.row(4), "Premere un tasto per tornare al sistema");
    EXPECT_EQ(f.cursor(), "5,1");
    EXPECT_FALSE(f.printer.is_open());
    // The keys typed ahead were discarded, then one key was waited for.
    EXPECT_EQ(f.keyboard.keys_left(), 0u);
    EXPECT_EQ(f.keyboard.keys_read(), 1u);
}

TEST(ModuleName, IsTheFileNameInEightCharacters) {
    EXPECT_EQ(location_module(std::source_location::current()), "PROGRAM_");
}

TEST(BreakKey, PrintsInterruzioneAtTheCursorAndEndsTheProgram) {
    ConsoleFixture f;
    f.type("12\x03" "3\n");
    EXPECT_EQ(run_program(f.state, f.console), 0);
    // The break came while the menu question waited, after the 12 typed.
    EXPECT_EQ(f.row(14), "          QUALE ?    12*Interruzione*");
    EXPECT_EQ(f.row(15), "");
    // The key typed ahead was discarded.
    EXPECT_EQ(f.keyboard.keys_left(), 0u);
}

TEST(EndOfInput, EndsTheProgramLeavingTheScreen) {
    ConsoleFixture f;
    f.type("4\n");
    EXPECT_EQ(run_program(f.state, f.console), 0);
    // The refused 4 stands as the default, the blank after it, and no answer.
    EXPECT_EQ(f.row(14), "          QUALE ?   4");
    EXPECT_EQ(f.cursor(), "14,23");
}

}  // namespace
}  // namespace spiraldo

namespace spiraldo {

// A place in a module whose name has three characters (defined at the end of this file).
std::source_location in_a_short_module();

namespace {

TEST(FatalReport, PadsAShortModuleNameWithBlanksToEightCharacters) {
    ConsoleFixture f;
    const std::source_location where = in_a_short_module();
    ASSERT_STREQ(where.file_name(), "tap.cpp");
    EXPECT_EQ(location_module(where), "TAP     ");
    f.console.report_fatal_error(RunError("Overflow", where));
    EXPECT_EQ(f.row(2), "Overflow nel riga 1 del modulo TAP      all'indirizzo " + location_address(where));
}

}  // namespace
}  // namespace spiraldo

// Last in the file: from here on the compiler counts the lines of "tap.cpp".
#line 1 "tap.cpp"
std::source_location spiraldo::in_a_short_module() { return std::source_location::current(); }
