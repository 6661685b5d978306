/*
 * Types keys into a ConsoleFixture, calls start_run and checks the state, the screen rows and the
 * cursor it leaves. Choices 1 and 2 make start_run return and choice 3 throws ProgramEnd. A
 * refused answer is asked again, so the call ends in InputEnded once the typed keys run out, and
 * that exception tells a refusal from an accepted choice.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/start_run.h"
#include "state/run_error.h"
#include "dialogue/console_fixture.h"
#include "dialogue/start_up_screen.h"

namespace spiraldo {
namespace {

using testing::ConsoleFixture;

using testing::start_up_rows;

TEST(StartRun, ShowsTheTitleAndTheMenuAndWaitsAtColumnTwentyTwo) {
    ConsoleFixture f;
    EXPECT_THROW(start_run(f.state, f.console), InputEnded);
    for (int row = 1; row <= 14; ++row) EXPECT_EQ(f.row(row), start_up_rows[row - 1]) << "row " << row;
    for (int row = 15; row <= 25; ++row) EXPECT_EQ(f.row(row), "") << "row " << row;
    // Read with row_text because the trailing blanks count: ten blanks and these eleven characters
    // fill columns 1 to 21.
    EXPECT_EQ(f.screen.row_text(14).substr(10, 11), "QUALE ?    ");
    EXPECT_EQ(f.cursor(), "14,22");
}

TEST(StartRun, ChoiceOneIsSinglePhaseAndTwoThreePhaseWhateverTheRunBefore) {
    ConsoleFixture f;
    f.type("  2  \n");
    start_run(f.state, f.console);
    EXPECT_EQ(f.state.three_phase, 1);
    EXPECT_EQ(f.state.answer_text, "2");
    // Leftovers of the first run, a calculated value and an open printer, which the second
    // start_run has to clear.
    f.state.copper_area = 100;
    f.console.print_text("X", ReportDevice::printer);

    f.type("1\n");
    start_run(f.state, f.console);
    EXPECT_EQ(f.state.three_phase, 0);
    EXPECT_EQ(f.state.copper_area, 0);
    EXPECT_FALSE(f.printer.is_open());
    EXPECT_EQ(f.state.efficiency_table.va[17], 2100);
    // The new run's menu starts with an empty default on a cleared screen.
    EXPECT_EQ(f.row(14), "          QUALE ?    1");
    EXPECT_EQ(f.row(15), "");
}

TEST(StartRun, AnInvalidChoiceWritesTheMenuAgainWithTheRefusedAnswerAsDefault) {
    ConsoleFixture f;
    f.type("4\n");
    EXPECT_THROW(start_run(f.state, f.console), InputEnded);
    // The 4 was typed in column 22. As default it stands in column 21, and the blank after it
    // wipes the typed one, so the cursor waits in column 23.
    EXPECT_EQ(f.row(14), "          QUALE ?   4");
    EXPECT_EQ(f.cursor(), "14,23");
    for (int row = 1; row <= 13; ++row) EXPECT_EQ(f.row(row), start_up_rows[row - 1]) << "row " << row;

    // An empty answer submits the refused answer again: the menu once more.
    f.type("\n");
    EXPECT_THROW(start_run(f.state, f.console), InputEnded);

    ConsoleFixture g;
    g.type("4\n\n1\n");
    start_run(g.state, g.console);
    EXPECT_EQ(g.state.answer_text, "1");
    EXPECT_EQ(g.row(14), "          QUALE ?   4 1");
    EXPECT_EQ(g.row(15), "");
}

TEST(StartRun, NearMissesAreNotChoices) {
    // Blanks around a bare answer are dropped, as the padded 2 above shows, but quotes keep the
    // blank in the last case, so it differs from 3.
    for (const char* typed : {"1.0", "01", "a", "3 3", "\"3 \""}) {
        ConsoleFixture f;
        f.type(std::string(typed) + "\n");
        EXPECT_THROW(start_run(f.state, f.console), InputEnded) << typed;
        EXPECT_EQ(f.row(5), "                 M E N U") << typed;
    }
}

TEST(StartRun, ACommaIsRefusedByTheQuestionWithoutTheMenu) {
    ConsoleFixture f;
    f.type("1,2\n2\n");
    start_run(f.state, f.console);
    // The refused text stays on row 14 and the new answer goes to row 17, since only the question
    // is repeated.
    EXPECT_EQ(f.row(14), "          QUALE ?    1,2");
    EXPECT_EQ(f.row(16), "Ricominciare da capo");
    EXPECT_EQ(f.row(17), " 2");
    EXPECT_EQ(f.state.three_phase, 1);
}

TEST(StartRun, ChoiceThreeClearsTheScreenAndEndsTheProgram) {
    ConsoleFixture f;
    f.type("3\n");
    EXPECT_THROW(start_run(f.state, f.console), ProgramEnd);
    EXPECT_TRUE(f.screen.empty());
}

TEST(StartRun, ALongRefusedAnswerStandsAsDefaultUnderTheFitRule) {
    ConsoleFixture f;
    const std::string answer(70, 'z');
    f.type(answer + "\n");
    EXPECT_THROW(start_run(f.state, f.console), InputEnded);
    // Seventy characters do not fit after column 21: the default starts on row 15.
    EXPECT_EQ(f.row(14), "          QUALE ?    " + std::string(59, 'z'));
    // The typed answer ran on here with its last 11 characters. The default covers them, and one
    // blank after its 70 characters puts the cursor in column 72.
    EXPECT_EQ(f.row(15), std::string(70, 'z'));
    EXPECT_EQ(f.row(16), "");
    EXPECT_EQ(f.cursor(), "15,72");
}

}  // namespace
}  // namespace spiraldo
