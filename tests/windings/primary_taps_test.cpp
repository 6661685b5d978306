/*
 * Feeds typed answers to enter_primary_taps through a console fixture, then reads back the screen
 * rows, the cursor and the stored taps. Each test builds its own fixture and queues the keys
 * before the call, because a question that finds no keys throws InputEnded; a dialogue that asks
 * more than expected therefore fails by itself. Single tests cover the layout, the column, the
 * limit of nine taps and keys that run out. Two parameterized suites cover the rules that accept,
 * close or restart the list, and the answers to the confirmation question.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dialogue/console_fixture.h"
#include "windings/primary_taps.h"

namespace spiraldo {
namespace {

using testing::ConsoleFixture;
using testing::rows_from;

const char* const single_phase_header = "TENSIONI PRIMARIE < ZERO PER FINIRE >";

TEST(PrimaryTaps, WorkedExampleFromRowFourteen) {
    ConsoleFixture f;
    // The S answers the confirmation that 400 brings up; 220 brings up none, so the zero is read
    // as the third tap.
    f.type("220\n400\nS\n0\n");
    enter_primary_taps(f.state, f.console);

    const std::vector<std::string> expected = {
        "",
        single_phase_header,
        "",
        "V 1 = 220",
        "V 2 = 400",
        "",
        "CONFERMI TENS.=  400  <S/N>?S",
        "V 3 = 0",
    };
    EXPECT_EQ(rows_from(f, 14, expected.size()), expected);
    EXPECT_EQ(f.row(13), "");
    EXPECT_EQ(f.cursor(), "22,1");  // the secondary header follows on row 22

    EXPECT_EQ(f.state.primary_voltages[1], 220.0f);
    EXPECT_EQ(f.state.primary_voltages[2], 400.0f);
    EXPECT_EQ(f.state.primary_voltages[3], 0.0f);
    // The end is the index of the element that closed the list, not the number of taps: two taps
    // and the closing zero give 3.
    EXPECT_EQ(f.state.primary_end, 3.0f);
    EXPECT_EQ(f.state.answer_text, "S");
    EXPECT_EQ(f.state.primary_voltages[0], 0.0f);
}

// Without the leading empty line the dialogue sits one row higher than in single phase: the first
// tap question is on row 16 instead of 17, and two answers leave the cursor on row 18.
TEST(PrimaryTaps, ThreePhaseHeaderHasNoEmptyLineBeforeIt) {
    ConsoleFixture f;
    f.state.three_phase = 1;
    f.type("220\n0\n");
    enter_primary_taps(f.state, f.console);

    const std::vector<std::string> expected = {
        "TENSIONI PRIMARIE DI FASE < ZERO = FINE >",
        "",
        "V 1 = 220",
        "V 2 = 0",
    };
    EXPECT_EQ(rows_from(f, 14, expected.size()), expected);
    EXPECT_EQ(f.cursor(), "18,1");
    EXPECT_EQ(f.state.primary_end, 2.0f);
}

TEST(PrimaryTaps, KeepsTheColumnWhenMovingToRowFourteen) {
    // Only the row is set: text already on the rows above stays, and the
    // header starts where the column stood.
    ConsoleFixture f;
    f.console.set_cursor(12, 1);
    f.console.print_text("SEZIONE NUCLEO CM2 = 10");
    // Leaves the cursor away from row 14, so that the header on row 15 proves the entry moved
    // there itself; continuing from row 5 would put it on row 6.
    f.console.set_cursor(5, 1);
    f.type("220\n0\n");
    enter_primary_taps(f.state, f.console);
    EXPECT_EQ(f.row(12), "SEZIONE NUCLEO CM2 = 10");
    EXPECT_EQ(f.row(15), single_phase_header);
}

struct TapCase {
    const char* label;
    const char* keys;
    std::vector<std::string> rows;  // from the first tap question, row 17 before any scrolling
    std::vector<float> taps;        // elements 1, 2, ...
    // Index of the closing element; elements of taps past it are leftovers of an earlier pass.
    float end;
};

// GoogleTest prints a parameter through this operator, found because it shares the namespace of
// TapCase. The suite is given no name generator, so its tests are only numbered and the label
// tells which case failed.
std::ostream& operator<<(std::ostream& out, const TapCase& c) { return out << c.label; }

class TapLists : public ::testing::TestWithParam<TapCase> {};

TEST_P(TapLists, StoreTheTapsAndWhereTheListStopped) {
    const TapCase& c = GetParam();
    ConsoleFixture f;
    f.type(c.keys);
    enter_primary_taps(f.state, f.console);

    // Rows that scrolled off at the bottom moved the dialogue up.
    const int first = 17 - static_cast<int>(f.screen.scroll_count());
    EXPECT_EQ(rows_from(f, first, c.rows.size()), c.rows);
    // The cursor rests on the row after the last answer, which also shows that no further question
    // was written. With nine rows the screen scrolls twice: they start on row 15 and the cursor is
    // on row 24.
    EXPECT_EQ(f.cursor(), std::to_string(first + static_cast<int>(c.rows.size())) + ",1");
    for (std::size_t i = 0; i < c.taps.size(); ++i)
        EXPECT_EQ(f.state.primary_voltages[i + 1], c.taps[i]) << "element " << i + 1;
    EXPECT_EQ(f.state.primary_end, c.end);
}

// Two limits are at work. A value of 5 or less closes the list, while the first tap is held
// against 6 only once the list has closed. So 5.5 as tap 1 still leads to V 2 and V 3, and the
// zero there sends the dialogue back to V 1. A new pass overwrites only what it reaches: in the
// last case 230 and 0 replace elements 1 and 2, while 300 stays in element 3 and the end is 2.
INSTANTIATE_TEST_SUITE_P(
    Answers, TapLists,
    ::testing::Values(
        TapCase{"ZeroFirstAsksTapOneAgain", "0\n220\n0\n", {"V 1 = 0", "V 1 = 220", "V 2 = 0"}, {220, 0}, 2},
        TapCase{"SecondTapBetweenFiveAndSixIsATap",
                "230\n5.5\n0\n",
                {"V 1 = 230", "V 2 = 5.5", "V 3 = 0"},
                {230, 5.5f, 0},
                3},
        TapCase{"FirstTapBelowSixAsksTheWholeListAgain",
                "5.5\n230\n0\n220\n0\n",
                {"V 1 = 5.5", "V 2 = 230", "V 3 = 0", "V 1 = 220", "V 2 = 0"},
                {220, 0, 0},
                2},
        TapCase{"SixIsAcceptedAsTheFirstTap", "6\n0\n", {"V 1 = 6", "V 2 = 0"}, {6, 0}, 2},
        TapCase{"ThreeHundredEightyNeedsNoConfirmation",
                "380\n0\n",
                {"V 1 = 380", "V 2 = 0"},
                {380, 0},
                2},
        TapCase{"AboveThreeHundredEightyIsConfirmed",
                "380.5\nS\n0\n",
                {"V 1 = 380.5", "", "CONFERMI TENS.=  380.5  <S/N>?S", "V 2 = 0"},
                {380.5f, 0},
                2},
        TapCase{"FiveClosesTheList", "220\n5\n", {"V 1 = 220", "V 2 = 5"}, {220, 5}, 2},
        TapCase{"JustAboveFiveIsATap",
                "220\n5.01\n0\n",
                {"V 1 = 220", "V 2 = 5.01", "V 3 = 0"},
                {220, 5.01f, 0},
                3},
        TapCase{"NegativeValueClosesAndIsStoredAsTyped",
                "220\n-12\n",
                {"V 1 = 220", "V 2 = -12"},
                {220, -12},
                2},
        TapCase{"NotANumberAsksTheSameTapWithItsEmptyPrompt",
                "22O\n220\n0\n",
                {"V 1 = 22O", "", "Ricominciare da capo", "220", "V 2 = 0"},
                {220, 0},
                2},
        TapCase{"RefusedTapReplacedThenLaterPassLeavesElementsBeyondTheEnd",
                "5.5\n220\n400\nN\n300\n0\n230\n0\n",
                {"V 1 = 5.5", "V 2 = 220", "V 3 = 400", "", "CONFERMI TENS.=  400  <S/N>?N", "V 3 = 300",
                 "V 4 = 0", "V 1 = 230", "V 2 = 0"},
                {230, 0, 300, 0},
                2}));

struct ConfirmationCase {
    const char* label;
    const char* answer;
    const char* keys_after;         // the rest of the list
    std::vector<std::string> rows;  // from row 21
    // What element 2 holds at the end: 400 if the answer let it stand, 230 if the tap was asked
    // again.
    float tap_2;
};

std::ostream& operator<<(std::ostream& out, const ConfirmationCase& c) { return out << c.label; }

class TapConfirmation : public ::testing::TestWithParam<ConfirmationCase> {};

// The question for 400 falls on row 20, after V 2 on row 18 and an empty row. Whichever way it is
// answered, the list ends with two taps and a zero, so the end is 3 in every case.
TEST_P(TapConfirmation, OnlyCapitalOrSmallNAsksTheSameTapAgain) {
    const ConfirmationCase& c = GetParam();
    ConsoleFixture f;
    f.type(std::string("220\n400\n") + c.answer + "\n" + c.keys_after);
    enter_primary_taps(f.state, f.console);

    EXPECT_EQ(f.row(20), std::string("CONFERMI TENS.=  400  <S/N>?") + c.answer);
    EXPECT_EQ(f.state.answer_text, c.answer);
    EXPECT_EQ(rows_from(f, 21, c.rows.size()), c.rows);
    EXPECT_EQ(f.state.primary_voltages[2], c.tap_2);
    EXPECT_EQ(f.state.primary_end, 3.0f);
}

// The whole answer counts, not its first letter: NO keeps the 400, as does an empty line. The
// empty last row shows that nothing was asked after the closing zero.
INSTANTIATE_TEST_SUITE_P(
    Answers, TapConfirmation,
    ::testing::Values(ConfirmationCase{"CapitalN", "N", "230\n0\n", {"V 2 = 230", "V 3 = 0", ""}, 230},
                      ConfirmationCase{"SmallN", "n", "230\n0\n", {"V 2 = 230", "V 3 = 0", ""}, 230},
                      ConfirmationCase{"CapitalS", "S", "0\n", {"V 3 = 0", ""}, 400},
                      ConfirmationCase{"SmallS", "s", "0\n", {"V 3 = 0", ""}, 400},
                      ConfirmationCase{"No", "NO", "0\n", {"V 3 = 0", ""}, 400},
                      ConfirmationCase{"Empty", "", "0\n", {"V 3 = 0", ""}, 400}));

// Each replacement is again above 380 and so is confirmed in its turn; only the 390 answered with
// S moves the dialogue on to tap 2.
TEST(PrimaryTaps, RefusedAgainAndAgainKeepsAskingTheSameTap) {
    ConsoleFixture f;
    f.type("500\nN\n450\nn\n390\nS\n0\n");
    enter_primary_taps(f.state, f.console);
    EXPECT_EQ(f.state.primary_voltages[1], 390.0f);
    EXPECT_EQ(f.state.primary_voltages[2], 0.0f);
    EXPECT_EQ(f.state.primary_end, 2.0f);
}

TEST(PrimaryTaps, NineTapsEndTheListWithoutATenthQuestion) {
    ConsoleFixture f;
    f.state.primary_voltages[10] = 0;
    f.type("100\n110\n120\n130\n140\n150\n160\n170\n180\n");
    // A tenth question would find no keys and throw InputEnded.
    enter_primary_taps(f.state, f.console);

    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(f.state.primary_voltages[static_cast<std::size_t>(k)], static_cast<float>(90 + 10 * k));
    EXPECT_EQ(f.state.primary_voltages[10], 0.0f);
    // No zero was typed, yet the end is 10, one past the last tap, just as if element 10 had
    // closed the list.
    EXPECT_EQ(f.state.primary_end, 10.0f);
    // The ninth question ended on row 24 and scrolled the screen by two rows.
    EXPECT_EQ(f.row(15), "V 1 = 100");
    EXPECT_EQ(f.row(23), "V 9 = 180");
    EXPECT_EQ(f.cursor(), "24,1");
}

TEST(PrimaryTaps, DialogueStopsWhereTheKeysRunOut) {
    ConsoleFixture f;
    f.type("220\n");
    EXPECT_THROW(enter_primary_taps(f.state, f.console), InputEnded);
    EXPECT_EQ(f.row(18), "V 2 =");
    // The prompt ends in a blank that the row text drops: six characters are written, so the
    // cursor waits in column 7.
    EXPECT_EQ(f.cursor(), "18,7");
}

}  // namespace
}  // namespace spiraldo

namespace spiraldo {
namespace {

// Starts from a nonzero element 10, so the zero found afterwards must have been written by the
// entry. The nine values stay below the confirmation limit and need no extra keys.
TEST(PrimaryTaps, NineTapsSetElementTenToZeroWhateverItHeld) {
    ConsoleFixture f;
    // What an abandoned report leaves there after it ordered nine earlier taps.
    f.state.primary_voltages[10] = 300;
    f.type("110\n120\n130\n140\n150\n160\n170\n180\n190\n");
    enter_primary_taps(f.state, f.console);
    EXPECT_EQ(f.state.primary_end, 10.0f);
    EXPECT_EQ(f.state.primary_voltages[10], 0.0f);
}

}  // namespace
}  // namespace spiraldo
