/*
 * Plays the rating dialogue from typed keys to the finished state. enter_rating asks for the
 * primary power, the secondary power and the core section in that order, stops at the first value
 * above zero, and derives the rating and the efficiency from it. A value outside the limits brings
 * a warning and a pause before the same question is asked again lower down. Text that is not a
 * number, or a result too large for a float, repeats the question without a pause. When the keys
 * run out InputEnded is thrown, which lets a test stop at a repeated question and inspect it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/console_fixture.h"
#include "rating/range_checks.h"
#include "rating/rating_entry.h"

namespace spiraldo {
namespace {

using testing::ConsoleFixture;

// The figures whose last bit matters are written in hexadecimal, with their
// decimal reading beside them.
struct RatingCase {
    const char* label;
    const char* keys;
    float three_phase;
    // The power as typed, or for a core section the power derived from it: 10 cm2 gives 76.1 VA.
    float entered_power;
    // For three-phase a typed power is shared among three columns, so 300 VA gives 100. A power
    // derived from a core section is already one column's and is not divided.
    float transformer_power;
    float efficiency;
    float lookup_power;         // exactly
    double lookup_power_shown;  // rounded to hundredths
};

std::ostream& operator<<(std::ostream& out, const RatingCase& c) { return out << c.label; }

class WorkedRatings : public ::testing::TestWithParam<RatingCase> {};

TEST_P(WorkedRatings, CompleteTheRatingAndTheEfficiency) {
    const RatingCase& c = GetParam();
    ConsoleFixture fixture;
    fixture.state.three_phase = c.three_phase;
    fixture.type(c.keys);

    enter_rating(fixture.state, fixture.console);

    EXPECT_EQ(fixture.state.entered_power, c.entered_power);
    EXPECT_EQ(fixture.state.transformer_power, c.transformer_power);
    EXPECT_EQ(fixture.state.efficiency, c.efficiency);
    EXPECT_EQ(fixture.state.lookup_power, c.lookup_power);
    // Checks the row of the table itself: a decimal reading that does not match its hexadecimal
    // figure fails here.
    EXPECT_NEAR(fixture.state.lookup_power, c.lookup_power_shown, 0.005);
    EXPECT_TRUE(fixture.display.pauses.empty());
    // A question that was skipped would leave its answer unread.
    EXPECT_EQ(fixture.keyboard.keys_left(), 0u);
}

// A primary power or a core section goes through two lookups, a secondary power through one.
// Primary 10 VA becomes 8 in the first, and 8 lies below the table's 10 VA row, so the second
// gives 0.75 and leaves 8. Secondary 100 VA gives 0.899 in its one lookup, and the rating is
// floor(1000 / 0.899 + 5) / 10 = 111.7. Of the negative answers the secondary's -2 stays in
// entered_power, but the rating is 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, WorkedRatings,
    ::testing::Values(
        RatingCase{"Primary100", "100\n", 0, 100, 100, 0.895f, 80.64f, 80.64},
        RatingCase{"Primary300ThreePhase", "300\n", 1, 300, 100, 0.895f, 80.64f, 80.64},
        // Lookups at 2000 and 1890 VA.
        RatingCase{"Primary2000", "2000\n", 0, 2000, 2000, 0.944f, 0x1.be4bc2p+10f, 1785.18},
        // Lookups at 666.67 and 624.13 VA.
        RatingCase{"Primary2000ThreePhase", "2000\n", 1, 2000, 666.6667f, 0.934f, 0x1.23c588p+9f, 583.54},
        RatingCase{"Primary10", "10\n", 0, 10, 10, 0.75f, 8, 8},
        RatingCase{"Primary12", "12\n", 0, 12, 12, 0.75f, 9.72f, 9.72},
        RatingCase{"Secondary5", "0\n5\n", 0, 5, 7.1f, 0.75f, 5, 5},
        RatingCase{"Secondary100", "0\n100\n", 0, 100, 111.7f, 0.899f, 90, 90},
        // 326.5 / 3 = 108.83333 (the float next above 108.83333f).
        RatingCase{"Secondary300ThreePhase", "0\n300\n", 1, 300, 0x1.b35556p+6f, 0.92f, 276, 276},
        // Lookups at 76.1 and 67.76 VA.
        RatingCase{"Core10", "0\n0\n10\n", 0, 76.1f, 76.1f, 0.887f, 0x1.e0e644p+5f, 60.11},
        RatingCase{"Core2point6", "0\n0\n2.6\n", 0, 5.6f, 5.6f, 0.75f, 5.6f, 5.6},
        RatingCase{"NothingGiven", "0\n0\n0\n", 0, 0, 0, 0.75f, 0, 0},
        RatingCase{"NegativeAnswers", "-1\n-2\n-3\n", 0, -2, 0, 0.75f, 0, 0}));

// The boundaries of the limits, through the whole dialogue.
const char* const primary_prompt = "POTENZA PRIMARIA =VA ";
// The closing blank belongs to the prompt: it makes 23 characters, so the answer starts in column
// 24.
const char* const secondary_prompt = "POTENZA SECONDARIO =VA ";
const char* const core_prompt = "SEZIONE NUCLEO= CMq ";
// Takes the place of core_prompt when three_phase is 1. At 32 characters it is longer, which moves
// the answer to column 33.
const char* const column_core_prompt = "SEZIONE NUCLEO DI COLONNA = CMq ";

// Text of blanks alone gives an empty string, because npos + 1 wraps round to 0.
std::string trimmed(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

struct AcceptedCase {
    const char* label;
    const char* keys;
    float three_phase;
    // Row 8 for the primary power, 10 for the secondary and 12 for the core section, as long as
    // nothing was refused.
    int answer_row;
    float transformer_power;
};

std::ostream& operator<<(std::ostream& out, const AcceptedCase& c) { return out << c.label; }

class AcceptedBoundary : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedBoundary, SettlesTheRatingWithoutAPause) {
    const AcceptedCase& c = GetParam();
    ConsoleFixture fixture;
    fixture.state.three_phase = c.three_phase;
    fixture.type(c.keys);

    enter_rating(fixture.state, fixture.console);

    EXPECT_EQ(fixture.state.transformer_power, c.transformer_power);
    EXPECT_TRUE(fixture.display.pauses.empty());
    // An accepted answer leaves the cursor at the start of the next line, with no warning line
    // between.
    EXPECT_EQ(fixture.cursor(), std::to_string(c.answer_row + 1) + ",1");
}

// The keys hold no answer for a second asking, so a value wrongly refused ends the test with
// InputEnded. Primary 12 VA three-phase passes although its 4 VA per column is below the minimum
// of 5.
INSTANTIATE_TEST_SUITE_P(
    EdgeList, AcceptedBoundary,
    ::testing::Values(
        AcceptedCase{"Primary5", "5\n", 0, 8, 5},
        AcceptedCase{"Primary2000", "2000\n", 0, 8, 2000},
        // Three-phase: the whole typed power is tested, not the power per column.
        AcceptedCase{"Primary12ThreePhase", "12\n", 1, 8, 4},
        AcceptedCase{"Primary2000ThreePhase", "2000\n", 1, 8, 666.6667f},
        // The secondary power is tested as typed, not as the rating derived from it.
        AcceptedCase{"Secondary2000", "0\n2000\n", 0, 10, 2119.1f},
        // 2119.1 / 3 = 706.3667.
        AcceptedCase{"Secondary2000ThreePhase", "0\n2000\n", 1, 10, 0x1.612efp+9f},
        AcceptedCase{"Core2point6", "0\n0\n2.6\n", 0, 12, 5.6f},
        AcceptedCase{"Core51point42", "0\n0\n51.42\n", 0, 12, 1999.7f},
        // Three-phase: the section is one column's, and so is the power tested.
        AcceptedCase{"Core51point42ThreePhase", "0\n0\n51.42\n", 1, 12, 1999.7f}));

// A refused value is followed by its warning on the line below the answer,
// the pause of its question and the same question again on the line after
// the warning, where the keys run out.
struct RefusedCase {
    const char* label;
    const char* keys;
    float three_phase;
    int answer_row;
    const char* prompt;  // the question's prompt, on the answer row
    const char* warning_line;
    // One count less for each later question: 1400 for the primary power, 1399 for the secondary,
    // 1398 for the core section.
    long pause;
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) { return out << c.label; }

class RefusedBoundary : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedBoundary, WarnsPausesAndAsksTheSameQuestionBelow) {
    const RefusedCase& c = GetParam();
    ConsoleFixture fixture;
    fixture.state.three_phase = c.three_phase;
    fixture.type(c.keys);

    // The exception comes from the second asking, after the warning and the pause, so the state
    // seen below is the one that the refusal left.
    EXPECT_THROW(enter_rating(fixture.state, fixture.console), InputEnded);

    const std::string prompt = c.prompt;
    EXPECT_EQ(fixture.display.pauses, std::vector<long>{c.pause});
    // Only the prompt's length is compared, since the refused answer stands after it on this row.
    EXPECT_EQ(fixture.row(c.answer_row).substr(0, prompt.size()), prompt);
    EXPECT_EQ(fixture.row(c.answer_row + 1), trimmed(c.warning_line));
    EXPECT_EQ(fixture.row(c.answer_row + 2), trimmed(prompt));
    // The cursor waits after the prompt's closing blank, so the column is taken from the untrimmed
    // text.
    EXPECT_EQ(fixture.cursor(), std::to_string(c.answer_row + 2) + "," + std::to_string(prompt.size() + 1));
    EXPECT_EQ(fixture.state.entered_power, 0);
    EXPECT_EQ(fixture.state.transformer_power, 0);
    EXPECT_EQ(fixture.state.core_section, 0);
}

// For a core section both limits can apply. From 51.43 to 55 cm2 the section itself is allowed,
// but its power is above 2000 VA and the power warning appears. Above 55 cm2 the section warning
// comes first, although the power is too large as well.
INSTANTIATE_TEST_SUITE_P(
    EdgeList, RefusedBoundary,
    ::testing::Values(
        RefusedCase{"Primary4point99", "4.99\n", 0, 8, primary_prompt, warning::power_too_small, 1400},
        RefusedCase{"Primary2000point01", "2000.01\n", 0, 8, primary_prompt, warning::power_too_large, 1400},
        RefusedCase{"Primary4point99ThreePhase", "4.99\n", 1, 8, primary_prompt, warning::power_too_small, 1400},
        RefusedCase{"Primary2000point01ThreePhase", "2000.01\n", 1, 8, primary_prompt, warning::power_too_large,
                    1400},
        RefusedCase{"Secondary4point99", "0\n4.99\n", 0, 10, secondary_prompt, warning::power_too_small, 1399},
        RefusedCase{"Secondary2000point01", "0\n2000.01\n", 0, 10, secondary_prompt, warning::power_too_large,
                    1399},
        RefusedCase{"Secondary2100", "0\n2100\n", 0, 10, secondary_prompt, warning::power_too_large, 1399},
        RefusedCase{"Core2point59", "0\n0\n2.59\n", 0, 12, core_prompt, warning::section_too_small, 1398},
        // 2000.5 VA: the +0.5 VA of the formula pushes it over.
        RefusedCase{"Core51point43", "0\n0\n51.43\n", 0, 12, core_prompt, warning::power_too_large, 1398},
        RefusedCase{"Core52", "0\n0\n52\n", 0, 12, core_prompt, warning::power_too_large, 1398},
        RefusedCase{"Core55", "0\n0\n55\n", 0, 12, core_prompt, warning::power_too_large, 1398},
        RefusedCase{"Core55point01", "0\n0\n55.01\n", 0, 12, core_prompt, warning::section_too_large, 1398},
        RefusedCase{"Core51point43ThreePhase", "0\n0\n51.43\n", 1, 12, column_core_prompt,
                    warning::power_too_large, 1398},
        RefusedCase{"Core55point01ThreePhase", "0\n0\n55.01\n", 1, 12, column_core_prompt,
                    warning::section_too_large, 1398}));

TEST(RatingDialogue, HeaderAndTheThreeQuestionsOnTheirRows) {
    ConsoleFixture fixture;
    // Puts something on row 1, so that the blank row expected there proves the screen was cleared.
    fixture.console.print_line("LEFT OVER FROM THE MENU");
    fixture.type("0\n0\n0\n");

    enter_rating(fixture.state, fixture.console);

    EXPECT_EQ(fixture.row(1), "");
    EXPECT_EQ(fixture.row(2), "");
    EXPECT_EQ(fixture.row(3), "DARE I VALORI < ZERO SE INCOGNITI >");
    for (int r : {4, 5, 6, 7, 9, 11}) EXPECT_EQ(fixture.row(r), "") << "row " << r;
    EXPECT_EQ(fixture.row(8), "POTENZA PRIMARIA =VA 0");
    EXPECT_EQ(fixture.row(10), "POTENZA SECONDARIO =VA 0");
    EXPECT_EQ(fixture.row(12), "SEZIONE NUCLEO= CMq 0");
    EXPECT_EQ(fixture.cursor(), "13,1");
    // The step stays at the last question asked, here the third. The pause after a refusal is
    // worked out from this same field.
    EXPECT_EQ(fixture.state.entry_step, 3);
    EXPECT_EQ(fixture.state.efficiency, 0.75f);
}

TEST(RatingDialogue, QuestionsStopAtTheFirstPowerGiven) {
    ConsoleFixture primary;
    primary.type("100\n");
    enter_rating(primary.state, primary.console);
    EXPECT_EQ(primary.row(8), "POTENZA PRIMARIA =VA 100");
    // The row of the secondary question is blank, so the question was not even printed. The same
    // is tested below for the core section.
    EXPECT_EQ(primary.row(10), "");
    EXPECT_EQ(primary.cursor(), "9,1");
    EXPECT_EQ(primary.state.entry_step, 1);

    ConsoleFixture secondary;
    secondary.type("0\n100\n");
    enter_rating(secondary.state, secondary.console);
    EXPECT_EQ(secondary.row(10), "POTENZA SECONDARIO =VA 100");
    EXPECT_EQ(secondary.row(12), "");
    EXPECT_EQ(secondary.cursor(), "11,1");
    EXPECT_EQ(secondary.state.entry_step, 2);
}

TEST(RatingDialogue, ThreePhaseCoreQuestionNamesTheColumn) {
    ConsoleFixture fixture;
    fixture.state.three_phase = 1;
    fixture.type("0\n0\n10\n");
    enter_rating(fixture.state, fixture.console);
    EXPECT_EQ(fixture.row(12), "SEZIONE NUCLEO DI COLONNA = CMq 10");
    EXPECT_EQ(fixture.state.transformer_power, 76.1f);  // no division by 3
}

TEST(RatingDialogue, EachRefusalMovesTheDialogueDownTwoLines) {
    ConsoleFixture fixture;
    // Three refusals at two lines each carry the question from row 8 to row 14, and the accepted
    // answer leaves the cursor on row 15.
    fixture.type("1\n3000\n4\n100\n");

    enter_rating(fixture.state, fixture.console);

    EXPECT_EQ(fixture.row(8), "POTENZA PRIMARIA =VA 1");
    EXPECT_EQ(fixture.row(9), "   VALORE MINIMO 5 VA (W)");
    EXPECT_EQ(fixture.row(10), "POTENZA PRIMARIA =VA 3000");
    EXPECT_EQ(fixture.row(11), "    VALORE MASSIMO  2 KVA (2KW)");
    EXPECT_EQ(fixture.row(12), "POTENZA PRIMARIA =VA 4");
    EXPECT_EQ(fixture.row(13), "   VALORE MINIMO 5 VA (W)");
    EXPECT_EQ(fixture.row(14), "POTENZA PRIMARIA =VA 100");
    EXPECT_EQ(fixture.cursor(), "15,1");
    EXPECT_EQ(fixture.display.pauses, (std::vector<long>{1400, 1400, 1400}));
    EXPECT_EQ(fixture.state.transformer_power, 100);
    // The same efficiency as for 100 VA typed at the first asking: the refused powers have no part
    // in it.
    EXPECT_EQ(fixture.state.efficiency, 0.895f);
}

TEST(RatingDialogue, RefusedCoreSectionIsAskedAgainWithItsWholeText) {
    ConsoleFixture fixture;
    fixture.state.three_phase = 1;
    // 60 is above the maximum section and 1 is below the minimum, so each kind of section warning
    // comes up once before 10 is accepted.
    fixture.type("0\n0\n60\n1\n10\n");

    enter_rating(fixture.state, fixture.console);

    EXPECT_EQ(fixture.row(12), "SEZIONE NUCLEO DI COLONNA = CMq 60");
    EXPECT_EQ(fixture.row(13), "      VALORE MASSIMO  55 CM");
    EXPECT_EQ(fixture.row(14), "SEZIONE NUCLEO DI COLONNA = CMq 1");
    EXPECT_EQ(fixture.row(15), "     VALORE MINIMO  2.6  CM");
    EXPECT_EQ(fixture.row(16), "SEZIONE NUCLEO DI COLONNA = CMq 10");
    EXPECT_EQ(fixture.display.pauses, (std::vector<long>{1398, 1398}));
    EXPECT_EQ(fixture.state.core_section, 10);
    EXPECT_EQ(fixture.state.transformer_power, 76.1f);
    EXPECT_EQ(fixture.state.efficiency, 0.887f);
}

// After a refusal the three rating fields are 0: an answer of 0 to the
// repeated question leaves nothing of the refused value behind.
TEST(RatingDialogue, ZeroAfterARefusalIsNotGiven) {
    ConsoleFixture fixture;
    // The first 0 passes over the primary power, 2500 is refused, and the next 0 answers the
    // repeated question on row 12. The core question and its answer then cover columns 1 to 21 of
    // that row, so "A 0" in columns 22 to 24 is left from the secondary question.
    fixture.type("0\n2500\n0\n0\n");

    enter_rating(fixture.state, fixture.console);

    EXPECT_EQ(fixture.row(10), "POTENZA SECONDARIO =VA 2500");
    EXPECT_EQ(fixture.row(11), "    VALORE MASSIMO  2 KVA (2KW)");
    // The core section question goes to its own row, over the repeated
    // secondary question: setting the row does not clear it.
    EXPECT_EQ(fixture.row(12), "SEZIONE NUCLEO= CMq 0A 0");
    EXPECT_EQ(fixture.display.pauses, std::vector<long>{1399});
    EXPECT_EQ(fixture.state.entered_power, 0);
    EXPECT_EQ(fixture.state.transformer_power, 0);
    EXPECT_EQ(fixture.state.core_section, 0);
    EXPECT_EQ(fixture.state.efficiency, 0.75f);
    EXPECT_EQ(fixture.state.lookup_power, 0);
    EXPECT_EQ(fixture.state.entry_step, 3);
}

TEST(RatingDialogue, SecondaryQuestionAfterARefusedPrimaryStillGoesToRowTen) {
    ConsoleFixture fixture;
    // The secondary text with its answer is 26 characters and the repeated primary text is 22, so
    // nothing of the older one shows behind it.
    fixture.type("4.99\n0\n100\n");

    enter_rating(fixture.state, fixture.console);

    EXPECT_EQ(fixture.row(9), "   VALORE MINIMO 5 VA (W)");
    // "POTENZA PRIMARIA =VA 0", repeated on row 10, is written over.
    EXPECT_EQ(fixture.row(10), "POTENZA SECONDARIO =VA 100");
    EXPECT_EQ(fixture.cursor(), "11,1");
    EXPECT_EQ(fixture.state.entered_power, 100);
    EXPECT_EQ(fixture.state.transformer_power, 111.7f);
}

TEST(RatingDialogue, TextThatIsNotANumberIsAskedAgainByTheQuestion) {
    ConsoleFixture fixture;
    fixture.type("abc\n100\n");

    enter_rating(fixture.state, fixture.console);

    EXPECT_EQ(fixture.row(8), "POTENZA PRIMARIA =VA abc");
    EXPECT_EQ(fixture.row(9), "");
    // This message comes from reading the answer, before there is a number to hold against the
    // limits. That is why there is no range warning and no pause, and why the question returns on
    // row 11 and not row 10.
    EXPECT_EQ(fixture.row(10), "Ricominciare da capo");
    EXPECT_EQ(fixture.row(11), "POTENZA PRIMARIA =VA 100");
    EXPECT_TRUE(fixture.display.pauses.empty());
    EXPECT_EQ(fixture.state.transformer_power, 100);
}

// A secondary power whose derived rating is too large for the number type:
// the question starts again on its own row, with no warning and no pause.
TEST(RatingRecovery, OverflowingSecondaryRatingStartsTheQuestionAgain) {
    ConsoleFixture fixture;
    // 3E38 fits in a float, whose largest value is about 3.4E38, but the rating takes ten times
    // the power divided by the efficiency, which does not. The error comes before the limits are
    // tested, so the maximum power warning does not appear.
    fixture.type("0\n3E38\n");

    EXPECT_THROW(enter_rating(fixture.state, fixture.console), InputEnded);

    EXPECT_EQ(fixture.row(10), "POTENZA SECONDARIO =VA 3E38");
    EXPECT_EQ(fixture.row(11), "");
    // The prompt was printed again over itself: row 10 as before, and column 24 after its 23
    // characters.
    EXPECT_EQ(fixture.cursor(), "10,24");
    EXPECT_TRUE(fixture.display.pauses.empty());
    // What was stored before the error stays.
    EXPECT_EQ(fixture.state.entered_power, 3E38f);
    // From 2100 VA up the lookup keeps the efficiency it finds, here 0.75, and still multiplies
    // the power by it.
    EXPECT_EQ(fixture.state.efficiency, 0.75f);
    EXPECT_EQ(fixture.state.lookup_power, 0x1.528ad8p+127f);  // 3E38 x 0.75
    // The typed power is not left standing as the rating.
    EXPECT_EQ(fixture.state.transformer_power, 0);
}

TEST(RatingRecovery, AnswersAfterTheRestartAreTakenAsOnTheFirstAsking) {
    ConsoleFixture given;
    given.state.three_phase = 1;
    // 150 covers the first three characters of 3E38. The 8 left after it is only on the screen:
    // the figures below are those of 150 VA.
    given.type("0\n3E38\n150\n");
    enter_rating(given.state, given.console);
    // The new answer is written over the old one, which is not cleared.
    EXPECT_EQ(given.row(10), "POTENZA SECONDARIO =VA 1508");
    EXPECT_EQ(given.cursor(), "11,1");
    // 0.905 at 150 VA, cut to 0.904; floor(1500 / 0.904 + 5) / 10 = 166.4, and
    // 166.4 / 3 = 55.46667 per column.
    EXPECT_EQ(given.state.efficiency, 0.904f);
    EXPECT_EQ(given.state.transformer_power, 0x1.bbbbbap+5f);

    ConsoleFixture not_given;
    // After the restart 0 again means not given, and it replaces the 3E38 that the error had left
    // in entered_power. The core question finds row 12 blank, since a restart does not move the
    // dialogue down.
    not_given.type("0\n3E38\n0\n0\n");
    enter_rating(not_given.state, not_given.console);
    EXPECT_EQ(not_given.row(10), "POTENZA SECONDARIO =VA 0E38");
    EXPECT_EQ(not_given.row(12), "SEZIONE NUCLEO= CMq 0");
    EXPECT_EQ(not_given.state.entered_power, 0);
    EXPECT_EQ(not_given.state.transformer_power, 0);
    EXPECT_EQ(not_given.state.efficiency, 0.75f);
    EXPECT_EQ(not_given.state.lookup_power, 0);
}

// A core section whose power is too large for the number type, as often as
// it is typed: each time the question starts again from its row.
TEST(RatingRecovery, OverflowingCorePowerStartsTheQuestionAgain) {
    ConsoleFixture fixture;
    fixture.state.three_phase = 1;
    // The power grows with the square of the section, so 1E20 already leads past the largest
    // float. This happens before the section is held against its maximum of 55, so neither large
    // answer brings a warning.
    fixture.type("0\n0\n1E20\n1E30\n10\n");

    enter_rating(fixture.state, fixture.console);

    // Each answer was written over the one before it: 1E30 covered 1E20, then 10 covered only the
    // first two characters, leaving 30.
    EXPECT_EQ(fixture.row(12), "SEZIONE NUCLEO DI COLONNA = CMq 1030");
    EXPECT_EQ(fixture.row(13), "");
    EXPECT_EQ(fixture.cursor(), "13,1");
    EXPECT_TRUE(fixture.display.pauses.empty());
    EXPECT_EQ(fixture.state.core_section, 10);
    EXPECT_EQ(fixture.state.transformer_power, 76.1f);
    EXPECT_EQ(fixture.state.efficiency, 0.887f);
}

TEST(RatingRecovery, OverflowingCoreSectionKeepsWhatWasStored) {
    ConsoleFixture fixture;
    fixture.type("0\n0\n1E20\n");

    EXPECT_THROW(enter_rating(fixture.state, fixture.console), InputEnded);

    EXPECT_EQ(fixture.row(12), "SEZIONE NUCLEO= CMq 1E20");
    EXPECT_EQ(fixture.cursor(), "12,21");
    // The section is stored before its power is worked out, so it outlives the error. The powers
    // are still 0 from the two answers before it.
    EXPECT_EQ(fixture.state.core_section, 1E20f);
    EXPECT_EQ(fixture.state.entered_power, 0);
    EXPECT_EQ(fixture.state.transformer_power, 0);
}

}  // namespace
}  // namespace spiraldo
