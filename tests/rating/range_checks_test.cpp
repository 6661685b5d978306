/*
 * Exercises the limits on the core section, 2.6 to 55 cm2, and on the entered power, 5 to 2000 VA.
 * check_rating_limits reads both from the state and returns true, changing nothing, when neither
 * is refused. Otherwise it prints one warning at the cursor, sets the rating to 0, pauses and
 * returns false. The length of the pause comes from entry_step, so the refused cases set that step
 * before the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/console_fixture.h"
#include "rating/range_checks.h"

namespace spiraldo {
namespace {

using testing::ConsoleFixture;

// The rating as the secondary power question leaves it, the cursor on the
// line below the answer.
void given(ConsoleFixture& fixture, float core_section, float entered_power) {
    fixture.state.core_section = core_section;
    fixture.state.entered_power = entered_power;
    // A figure other than 0, to tell a rating left alone from one that was cleared.
    fixture.state.transformer_power = 123;
    // The step of the secondary power question, which makes the pause 1399 counts.
    fixture.state.entry_step = 2;
    fixture.console.set_cursor(9, 1);
}

struct AcceptedLimitCase {
    const char* label;
    float core_section;
    float entered_power;
};

std::ostream& operator<<(std::ostream& out, const AcceptedLimitCase& c) { return out << c.label; }

class AcceptedLimits : public ::testing::TestWithParam<AcceptedLimitCase> {};

TEST_P(AcceptedLimits, ChangeNothingAndPrintNothing) {
    const AcceptedLimitCase& c = GetParam();
    ConsoleFixture fixture;
    given(fixture, c.core_section, c.entered_power);

    EXPECT_TRUE(check_rating_limits(fixture.state, fixture.console));

    EXPECT_EQ(fixture.state.core_section, c.core_section);
    EXPECT_EQ(fixture.state.entered_power, c.entered_power);
    EXPECT_EQ(fixture.state.transformer_power, 123);
    EXPECT_TRUE(fixture.screen.empty());
    EXPECT_TRUE(fixture.display.pauses.empty());
    EXPECT_EQ(fixture.cursor(), "9,1");
}

// Both ends belong to the range, and values of zero or less pass as not given. 2.6f is held just
// below the decimal 2.6, so a comparison with a double constant of 2.6 would refuse the lowest
// section.
INSTANTIATE_TEST_SUITE_P(
    Limits, AcceptedLimits,
    ::testing::Values(AcceptedLimitCase{"NothingGiven", 0, 0}, AcceptedLimitCase{"NegativeValues", -100, -1E30f},
                      AcceptedLimitCase{"LowestLimits", 2.6f, 5}, AcceptedLimitCase{"HighestLimits", 55, 2000}));

struct RefusedLimitCase {
    const char* label;
    float core_section;
    float entered_power;
    const char* warning_line;
};

std::ostream& operator<<(std::ostream& out, const RefusedLimitCase& c) { return out << c.label; }

class RefusedLimits : public ::testing::TestWithParam<RefusedLimitCase> {};

TEST_P(RefusedLimits, ClearTheRatingWithTheFirstWarningThatHoldsAndPause) {
    const RefusedLimitCase& c = GetParam();
    ConsoleFixture fixture;
    given(fixture, c.core_section, c.entered_power);

    EXPECT_FALSE(check_rating_limits(fixture.state, fixture.console));

    // All three fields go to 0 whichever value was refused, so the question asked again starts
    // with nothing given.
    EXPECT_EQ(fixture.state.core_section, 0);
    EXPECT_EQ(fixture.state.entered_power, 0);
    EXPECT_EQ(fixture.state.transformer_power, 0);
    const std::string line = c.warning_line;
    // The row is read back without its closing blanks, so they are cut from the expected line too.
    EXPECT_EQ(fixture.row(9), line.substr(0, line.find_last_not_of(' ') + 1));
    EXPECT_EQ(fixture.display.pauses, std::vector<long>{1399});
    // The warning ends its line, which leaves the cursor where the repeated question is to be
    // printed.
    EXPECT_EQ(fixture.cursor(), "10,1");
}

INSTANTIATE_TEST_SUITE_P(
    Limits, RefusedLimits,
    ::testing::Values(
        RefusedLimitCase{"SectionBelowMinimum", 2.59f, 0, warning::section_too_small},
        RefusedLimitCase{"SectionAboveMaximum", 55.01f, 0, warning::section_too_large},
        RefusedLimitCase{"PowerBelowMinimum", 0, 4.99f, warning::power_too_small},
        RefusedLimitCase{"PowerAboveMaximum", 0, 2000.01f, warning::power_too_large},
        // The section is tested before the power, the minimum before the maximum.
        RefusedLimitCase{"SmallSectionBeforeLargePower", 1, 3000, warning::section_too_small},
        RefusedLimitCase{"LargeSectionBeforeSmallPower", 60, 1, warning::section_too_large},
        RefusedLimitCase{"SmallSectionBeforeSmallPower", 2, 1, warning::section_too_small},
        RefusedLimitCase{"LargeSectionBeforeLargePower", 60, 3000, warning::section_too_large}));

// The warning lines are written with their blanks: they blank what stood
// under them, and what lies beyond them stays.
TEST(CheckRatingLimits, WarningLinesAreWrittenWithTheirBlanks) {
    const struct {
        float core_section;
        float entered_power;
        std::string line;
    } cases[] = {
        {1, 0, "     VALORE MINIMO  2.6  CM       "},
        {56, 0, "      VALORE MASSIMO  55 CM         "},
        {0, 1, "   VALORE MINIMO 5 VA (W)    "},
        {0, 2001, "    VALORE MASSIMO  2 KVA (2KW)        "},
    };
    for (const auto& c : cases) {
        ConsoleFixture fixture;
        fixture.console.set_cursor(5, 1);
        // Eighty marks fill the row, so any column the warning does not write still shows one. The
        // cursor has to be put back to the row's start afterwards.
        fixture.console.print_text(std::string(80, '#'));
        fixture.console.set_cursor(5, 1);
        fixture.state.core_section = c.core_section;
        fixture.state.entered_power = c.entered_power;
        fixture.state.entry_step = 1;
        EXPECT_FALSE(check_rating_limits(fixture.state, fixture.console));
        // The minimum power warning is 29 characters with its blanks, so 51 marks remain after it.
        EXPECT_EQ(fixture.screen.row_text(5), c.line + std::string(80 - c.line.size(), '#')) << c.line;
    }
}

TEST(CheckRatingLimits, PauseFollowsTheQuestionToAskAgain) {
    // The counts are one more than the limit stored: step 1 stores 1400 - 1 = 1399 and pauses for
    // 1400 counts, step 3 stores 1397 and pauses for 1398.
    for (const auto& [step, counts] : {std::pair{1.0f, 1400L}, {2.0f, 1399L}, {3.0f, 1398L}}) {
        ConsoleFixture fixture;
        fixture.state.entered_power = 4;
        fixture.state.entry_step = step;
        EXPECT_FALSE(check_rating_limits(fixture.state, fixture.console));
        EXPECT_EQ(fixture.display.pauses, std::vector<long>{counts}) << "entry_step " << step;
        EXPECT_EQ(fixture.state.pause_limit, 1400 - step);
    }
}

}  // namespace
}  // namespace spiraldo
