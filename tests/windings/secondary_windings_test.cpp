#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/main_sequence.h"
#include "dialogue/console_fixture.h"
#include "dialogue/run_error_expectation.h"
#include "windings/secondary_windings.h"

namespace spiraldo {
namespace {

using testing::ConsoleFixture;
using testing::rows_from;

const char* const single_phase_header = "TENSIONI-CORRENTI SECONDARIE <0=FINE>";
const char* const over_two_kva = "  POTENZA SECONDARIA > 2 KVA   ";

// A rating of 100 VA with an efficiency of 0.9: 90 VA available.
void known_rating(ConsoleFixture& f, float efficiency = 0.9f) {
    f.state.transformer_power = 100;
    f.state.efficiency = efficiency;
    f.state.entry_step = 1;
}

TEST(SecondaryWindings, SinglePhaseExampleTypedCurrentThenAcceptedProposal) {
    ConsoleFixture f;
    known_rating(f);
    f.type("12\n5\n6\n\n");
    enter_secondary_windings(f.state, f.console);

    const std::vector<std::string> expected = {
        single_phase_header, "", "V 1 = 12", "A 1 = 7.5 5", "V 2 = 6", "A 2 = 5",
    };
    EXPECT_EQ(rows_from(f, 1, expected.size()), expected);
    EXPECT_EQ(f.cursor(), "7,1");
    // The proposal is shown after "=" with its leading blank, then one blank.
    EXPECT_EQ(f.screen.row_text(4).substr(0, 11), "A 1 = 7.5 5");

    EXPECT_EQ(f.state.entered_power, 90.0f);
    EXPECT_EQ(f.state.secondary_voltages[1], 12.0f);
    EXPECT_EQ(f.state.secondary_currents[1], 5.0f);
    EXPECT_EQ(f.state.secondary_voltages[2], 6.0f);
    EXPECT_EQ(f.state.secondary_currents[2], 5.0f);
    EXPECT_EQ(f.state.secondary_voltages[3], 0.0f);
    // The accepted proposal is not added to the sum.
    EXPECT_EQ(f.state.secondary_power_sum, 60.0f);
    EXPECT_EQ(f.state.answer_text, " 5");
    EXPECT_EQ(f.state.reply_text, "");
    EXPECT_EQ(f.state.transformer_power, 100.0f);
    EXPECT_TRUE(f.display.pauses.empty());
}

TEST(SecondaryWindings, ThreePhaseExampleTruncatesTheLineCurrent) {
    ConsoleFixture f;
    known_rating(f);
    f.state.three_phase = 1;
    f.type("24\n2.1\n0\n");
    enter_secondary_windings(f.state, f.console);

    const std::vector<std::string> expected = {
        "TENSIONI-CORRENTI SECONDARIE DI FASE", "<ZERO PER FINIRE>", "", "V 1 = 24", "A 1 = 2.1 2.1", "V 2 = 0",
    };
    EXPECT_EQ(rows_from(f, 1, expected.size()), expected);
    // 90 / 24 / 1.7320508 = 2.165..., cut to 2.1; 1.7320508 x 2.1 = 3.637..., cut to 3.6.
    EXPECT_EQ(f.state.secondary_currents[1], 2.1f);
    EXPECT_EQ(f.state.line_current, 3.6f);
    EXPECT_FLOAT_EQ(f.state.secondary_power_sum, 86.4f);
    EXPECT_EQ(f.state.transformer_power, 100.0f);
}

struct WindingCase {
    const char* label;
    float three_phase;
    float transformer_power;  // 0: the rating is to be found
    float efficiency;
    float entry_step;
    const char* keys;
    std::vector<std::string> rows;  // from the first voltage question
    std::vector<float> voltages;    // elements 1, 2, ...
    std::vector<float> currents;
    float power_sum;
    float rating_after;
    std::vector<long> pauses;
};

std::ostream& operator<<(std::ostream& out, const WindingCase& c) { return out << c.label; }

class WindingLists : public ::testing::TestWithParam<WindingCase> {};

TEST_P(WindingLists, EndWithTheWindingsTheBudgetAndTheRating) {
    const WindingCase& c = GetParam();
    ConsoleFixture f;
    f.state.three_phase = c.three_phase;
    f.state.transformer_power = c.transformer_power;
    f.state.efficiency = c.efficiency;
    f.state.entry_step = c.entry_step;
    f.type(c.keys);
    // Every list here ends by itself: a question more would throw InputEnded.
    enter_secondary_windings(f.state, f.console);

    const int first = (c.three_phase == 1 ? 4 : 3) - static_cast<int>(f.screen.scroll_count());
    EXPECT_EQ(rows_from(f, first, c.rows.size()), c.rows);
    for (std::size_t i = 0; i < c.voltages.size(); ++i)
        EXPECT_EQ(f.state.secondary_voltages[i + 1], c.voltages[i]) << "voltage " << i + 1;
    for (std::size_t i = 0; i < c.currents.size(); ++i)
        EXPECT_EQ(f.state.secondary_currents[i + 1], c.currents[i]) << "current " << i + 1;
    EXPECT_EQ(f.state.secondary_power_sum, c.power_sum);
    EXPECT_EQ(f.state.transformer_power, c.rating_after);
    EXPECT_EQ(f.display.pauses, c.pauses);
}

INSTANTIATE_TEST_SUITE_P(
    KnownRating, WindingLists,
    ::testing::Values(
        WindingCase{"EmptyAnswerAcceptsTheFirstProposal", 0, 100, 0.9f, 1,
                    "12\n\n", {"V 1 = 12", "A 1 = 7.5"}, {12, 0}, {7.5f}, 0, 100, {}},
        WindingCase{"FirstVoltageZeroAsksAgainWithoutMessage", 0, 100, 0.9f, 1,
                    "0\n12\n\n", {"V 1 = 0", "V 1 = 12", "A 1 = 7.5"}, {12, 0}, {7.5f}, 0, 100, {}},
        // Repeating the proposal is a typed answer: it is checked and the next winding asked,
        // whose proposal is then 0, which ends the list without it.
        WindingCase{"SumExactlyTheAvailablePowerIsAccepted", 0, 100, 0.9f, 1,
                    "12\n7.5\n6\n", {"V 1 = 12", "A 1 = 7.5 7.5", "V 2 = 6", "A 2 ="}, {12, 0}, {7.5f, 0},
                    90, 100, {}},
        WindingCase{"AboveTheAvailablePowerIsRefusedAndAskedAgain", 0, 100, 0.85f, 2,
                    "12\n8\n12\n\n", {"V 1 = 12", "A 1 = 7 8", "  POTENZA SEC.> 85  % PRIM.", "V 1 = 12", "A 1 = 7"},
                    {12, 0}, {7}, 0, 100, {1399}},
        // The smallest rating the budget knows still meets it.
        WindingCase{"ARatingOfOneVoltAmpereIsRefusedAboveItsBudget", 0, 1, 0.75f, 2,
                    "1\n1\n1\n\n", {"V 1 = 1", "A 1 = .7 1", "  POTENZA SEC.> 75  % PRIM.", "V 1 = 1", "A 1 = .7"},
                    {1, 0}, {0.7f}, 0, 1, {1399}},
        WindingCase{"TwoKvaMessageTakesPrecedence", 0, 100, 0.9f, 1,
                    "45\n50\n45\n\n", {"V 1 = 45", "A 1 = 2 50", "  POTENZA SECONDARIA > 2 KVA", "V 1 = 45", "A 1 = 2"},
                    {45, 0}, {2}, 0, 100, {1400}},
        WindingCase{"EveryRefusalPauses", 0, 100, 0.9f, 1100,
                    "12\n10\n12\n9\n12\n\n",
                    {"V 1 = 12", "A 1 = 7.5 10", "  POTENZA SEC.> 90  % PRIM.", "V 1 = 12", "A 1 = 7.5 9",
                     "  POTENZA SEC.> 90  % PRIM.", "V 1 = 12", "A 1 = 7.5"},
                    {12, 0}, {7.5f}, 0, 100, {301, 301}},
        WindingCase{"ProposalBelowATenthDropsTheWindingSilently", 0, 100, 0.9f, 1,
                    "901\n", {"V 1 = 901", "A 1 ="}, {0, 0}, {0}, 0, 100, {}},
        WindingCase{"ProposalOfATenthIsOffered", 0, 100, 0.9f, 1,
                    "900\n\n", {"V 1 = 900", "A 1 = .1"}, {900, 0}, {0.1f}, 0, 100, {}},
        WindingCase{"ThreePhaseProposalIsPerPhase", 1, 100, 0.9f, 1,
                    "24\n\n", {"V 1 = 24", "A 1 = 2.1"}, {24, 0}, {2.1f}, 0, 100, {}}));

INSTANTIATE_TEST_SUITE_P(
    RatingToBeFound, WindingLists,
    ::testing::Values(
        WindingCase{"SumExactlyTwoThousandIsAccepted", 0, 0, 0, 1,
                    "100\n20\n0\n", {"V 1 = 100", "A 1 =20", "V 2 = 0"}, {100, 0}, {20}, 2000, 2119, {}},
        WindingCase{"AboveTwoThousandIsRefused", 0, 0, 0, 3,
                    "100\n20.01\n100\n5\n0\n",
                    {"V 1 = 100", "A 1 =20.01", "  POTENZA SECONDARIA > 2 KVA", "V 1 = 100", "A 1 =5", "V 2 = 0"},
                    {100, 0}, {5}, 500, 537, {1398}},
        WindingCase{"TextAsCurrentAsksTheFirstAgainAndClosesALaterList", 0, 0, 0, 1,
                    "12\nABC\n12\n2\n6\nABC\n",
                    {"V 1 = 12", "A 1 =ABC", "V 1 = 12", "A 1 =2", "V 2 = 6", "A 2 =ABC"},
                    {12, 0}, {2, 0}, 24, 28, {}},
        WindingCase{"ZeroFirstCurrentThenNegativeVoltageLeavesNoWinding", 0, 0, 0, 1,
                    "12\n0\n-1\n", {"V 1 = 12", "A 1 =0", "V 1 = -1"}, {-1}, {0}, 0, 0, {}},
        WindingCase{"NegativeVoltageClosesAndAddsNothing", 0, 0, 0, 1,
                    "12\n2\n-5\n", {"V 1 = 12", "A 1 =2", "V 2 = -5"}, {12, -5}, {2}, 24, 28, {}},
        WindingCase{"NegativeCurrentLowersTheSum", 0, 0, 0, 1,
                    "12\n2\n10\n-1\n0\n", {"V 1 = 12", "A 1 =2", "V 2 = 10", "A 2 =-1", "V 3 = 0"},
                    {12, 10, 0}, {2, -1}, 14, 17, {}},
        WindingCase{"TinyRatingRoundsToZero", 0, 0, 0, 1,
                    "1\n.1\n0\n", {"V 1 = 1", "A 1 =.1", "V 2 = 0"}, {1, 0}, {0.1f}, 0.1f, 0, {}},
        WindingCase{"ThreePhaseCurrentOfOneEntersAsOnePointSeven", 1, 0, 0, 1,
                    "10\n1\n0\n", {"V 1 = 10", "A 1 =1", "V 2 = 0"}, {10, 0}, {1}, 17, 20, {}},
        WindingCase{"NineWindingsAskNoTenth", 0, 0, 0, 1,
                    "1\n1\n2\n1\n3\n1\n4\n1\n5\n1\n6\n1\n7\n1\n8\n1\n9\n1\n",
                    {"V 1 = 1", "A 1 =1", "V 2 = 2", "A 2 =1", "V 3 = 3", "A 3 =1", "V 4 = 4", "A 4 =1",
                     "V 5 = 5", "A 5 =1", "V 6 = 6", "A 6 =1", "V 7 = 7", "A 7 =1", "V 8 = 8", "A 8 =1",
                     "V 9 = 9", "A 9 =1", ""},
                    {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 0}, 45, 51, {}}));

TEST(SecondaryWindings, WarningsWriteTheirBlanksOverOldText) {
    ConsoleFixture f;
    known_rating(f);
    for (int r = 5; r <= 8; ++r)
        for (int c = 1; c <= ScreenModel::columns; ++c) f.screen.set_cell(r, c, 'x');
    f.type("45\n50\n12\n10\n12\n\n");
    enter_secondary_windings(f.state, f.console);

    EXPECT_EQ(f.screen.row_text(5).substr(0, 32), std::string(over_two_kva) + "x");
    EXPECT_EQ(f.screen.row_text(8).substr(0, 28), "  POTENZA SEC.> 90  % PRIM.x");
    EXPECT_EQ(f.display.pauses, (std::vector<long>{1400, 1400}));
}

TEST(SecondaryWindings, RefusedWindingLeavesTheSumExactlyAsItWas) {
    // 0.1 + 2500 does not hold 0.1 exactly in a float: taking the product
    // away again would leave 0.1000977 in place of 0.1.
    ConsoleFixture f;
    f.type("1\n.1\n1000\n2.5\n0\n");
    enter_secondary_windings(f.state, f.console);
    EXPECT_EQ(f.state.secondary_power_sum, 0.1f);
    EXPECT_EQ(f.state.secondary_voltages[2], 0.0f);
    EXPECT_EQ(f.display.pauses.size(), 1u);
}

TEST(SecondaryWindings, SumStartsAgainFromZeroOnEveryPass) {
    ConsoleFixture f;
    f.state.secondary_power_sum = 1990;
    f.type("100\n20\n0\n");
    enter_secondary_windings(f.state, f.console);
    EXPECT_EQ(f.state.secondary_power_sum, 2000.0f);
    EXPECT_TRUE(f.display.pauses.empty());
}

TEST(SecondaryWindings, EarlierPassWindingIsNotTakenForOneMore) {
    // A pass stores 12 V and 6 V, then a run error abandons it; the next
    // pass ends with the proposal for winding 1, or with no power left at
    // winding 1. Element 2 must not keep the 6 V of the abandoned pass.
    for (const char* second_pass : {"12\n\n", "901\n"}) {
        ConsoleFixture f;
        known_rating(f);
        f.type(std::string("12\n5\n6\n1E39\n") + second_pass);
        EXPECT_RUN_ERROR(enter_secondary_windings(f.state, f.console), message::overflow);
        EXPECT_EQ(f.state.secondary_voltages[2], 6.0f);

        enter_secondary_windings(f.state, f.console);
        EXPECT_EQ(f.state.secondary_voltages[2], 0.0f) << second_pass;
    }
}

TEST(SecondaryWindings, ProposalAcceptedAtTheNinthWindingClearsElementTen) {
    ConsoleFixture f;
    known_rating(f);
    f.state.secondary_voltages[10] = 7;
    std::string keys;
    for (int k = 1; k <= 8; ++k) keys += "1\n1\n";
    keys += "1\n\n";
    f.type(keys);
    enter_secondary_windings(f.state, f.console);
    EXPECT_EQ(f.state.secondary_currents[9], 82.0f);  // 90 - 8, over 1 V
    EXPECT_EQ(f.state.secondary_voltages[10], 0.0f);
}

TEST(SecondaryWindings, CurrentTooLargeIsARunError) {
    ConsoleFixture f;
    f.type("12\n1E39\n");
    EXPECT_RUN_ERROR(enter_secondary_windings(f.state, f.console), "Overflow");
    EXPECT_EQ(f.state.current_text, "1E39");
}

// Through the main sequence of a run: the rating entry asks nothing yet, so
// the dialogue begins with the primary taps.
TEST(WindingRecovery, RunErrorInTheSecondariesAsksThePrimaryTapsAgainAtRowFourteen) {
    ConsoleFixture f;
    f.type("0\n0\n0\n"                 // the rating is left to be found
           "220\n0\n12\n1E39\n"       // first pass: the current overflows
           "230\n0\n12\n1E39\n"       // second pass: again
           "240\n");                  // third pass: the keys run out at tap 2
    EXPECT_THROW(run_calculation(f.state, f.console), InputEnded);

    const std::vector<std::string> expected = {
        "",
        "TENSIONI PRIMARIE < ZERO PER FINIRE >",
        "",
        "V 1 = 240",
        "V 2 = 0",  // the question waits; the earlier answer still shows
        single_phase_header,
        "",
        "V 1 = 12",
        "A 1 =1E39",
    };
    EXPECT_EQ(rows_from(f, 14, expected.size()), expected);
    EXPECT_EQ(f.cursor(), "18,7");
    EXPECT_EQ(f.state.primary_voltages[1], 240.0f);
    // What the abandoned passes stored stays until it is overwritten.
    EXPECT_EQ(f.state.primary_voltages[2], 0.0f);
    EXPECT_EQ(f.state.secondary_voltages[1], 12.0f);
    EXPECT_EQ(f.state.primary_end, 2.0f);
}

TEST(WindingRecovery, HeaderIsWrittenAgainOverScrolledText) {
    // Three windings scroll the screen by three rows before the error; the
    // taps then start again at row 14 over what has moved there. An empty
    // line of the header blanks nothing.
    ConsoleFixture f;
    f.type("0\n0\n0\n220\n0\n12\n1\n12\n1\n12\n1E39\n230\n");
    EXPECT_THROW(run_calculation(f.state, f.console), InputEnded);

    ASSERT_EQ(f.screen.scroll_count(), 3u);
    EXPECT_EQ(f.row(14), "V 1 = 220");
    EXPECT_EQ(f.row(15), "TENSIONI PRIMARIE < ZERO PER FINIRE >");
    EXPECT_EQ(f.row(16), single_phase_header);
    EXPECT_EQ(f.row(17), "V 1 = 230");
    EXPECT_EQ(f.row(18), "V 2 = 12");  // the question waits over an old answer
    EXPECT_EQ(f.cursor(), "18,7");
    EXPECT_EQ(f.state.primary_voltages[1], 230.0f);
}

}  // namespace
}  // namespace spiraldo
