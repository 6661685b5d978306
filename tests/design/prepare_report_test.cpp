/*
 * Checks the steps between the last entry and the report: the core section and its turns per volt,
 * the fill factor question, and the choice between printer and screen. The steps are first called
 * one at a time on a fresh fixture, with the answers queued as keys before the call. The last
 * tests call prepare_report, which pauses and then takes the same steps in that order. They pass
 * results on through the shared state, where a core section other than 0 counts as typed and is
 * kept.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialogue/console_fixture.h"
#include "design/prepare_report.h"
#include "dialogue/run_error_expectation.h"

namespace spiraldo {
namespace {

using testing::ConsoleFixture;

// The row ends with the offered 1.3, which stays visible. A typed answer follows it after one
// blank, so typing 2 leaves this text plus " 2".
const std::string question = "MOLTIPLICATORE CALCOLO INGOMBRO  AVVOLGIMENTI   <1.2 - 3>= 1.3";

struct SectionCase {
    float power;
    float section;
    float turns_per_volt;  // 44 / section
};

// The test framework prints the parameter through this operator, so a failing case reads as its
// power, such as 50VA.
std::ostream& operator<<(std::ostream& out, const SectionCase& c) { return out << c.power << "VA"; }

class CompleteCoreSection : public ::testing::TestWithParam<SectionCase> {};

TEST_P(CompleteCoreSection, RoundsHalfUpToTenths) {
    ConsoleFixture f;
    f.state.transformer_power = GetParam().power;
    complete_core_section(f.state);
    // The comparisons are exact, and the hexadecimal literals give the expected quotients to the
    // last bit of a float. The divisor is the rounded section: for 50 VA it is 44 / 8.1 = 5.432.
    EXPECT_EQ(f.state.core_section, GetParam().section);
    EXPECT_EQ(f.state.turns_per_volt, GetParam().turns_per_volt);
}

INSTANTIATE_TEST_SUITE_P(WorkedResults, CompleteCoreSection,
                         ::testing::Values(SectionCase{5, 2.6f, 0x1.0ec4ecp+4f},      // 16.92308
                                           SectionCase{10, 3.6f, 0x1.871c72p+3f},     // 12.22222
                                           SectionCase{50, 8.1f, 0x1.5ba78p+2f},      // 5.432098
                                           SectionCase{100, 11.5f, 0x1.e9bd38p+1f},   // 3.826087
                                           SectionCase{1000, 36.4f, 0x1.357356p+0f},  // 1.208791
                                           SectionCase{2000, 51.4f, 0x1.b649b6p-1f}));  // .8560311

TEST(CompleteCoreSection, TurnsPerVoltOfTheWorkedSections) {
    ConsoleFixture f;
    f.state.transformer_power = 50;
    complete_core_section(f.state);
    EXPECT_FLOAT_EQ(f.state.turns_per_volt, 5.432098f);
    // The first call left 8.1 here. Without this reset it would be kept as a typed section, and
    // 100 VA would give 5.43 turns per volt again instead of 3.83.
    f.state.core_section = 0;
    f.state.transformer_power = 100;
    complete_core_section(f.state);
    EXPECT_FLOAT_EQ(f.state.turns_per_volt, 3.826087f);
}

TEST(CompleteCoreSection, KeepsATypedSectionUnrounded) {
    ConsoleFixture f;
    f.state.transformer_power = 80;
    f.state.core_section = 12.34f;
    complete_core_section(f.state);
    EXPECT_EQ(f.state.core_section, 12.34f);
    EXPECT_EQ(f.state.turns_per_volt, 0x1.c866e6p+1f);  // 44 / 12.34 = 3.56564
}

// Neither power leaves a usable section, but the errors differ: 0 ends in a division by zero,
// while -4 gives the illegal call that a negative current also gives in the report. The section is
// set back to 0 before the second call so that it has to come from the power.
TEST(CompleteCoreSection, NoPowerIsARunError) {
    ConsoleFixture f;
    f.state.transformer_power = 0;
    EXPECT_RUN_ERROR(complete_core_section(f.state), message::division_by_zero);
    f.state.transformer_power = -4;
    f.state.core_section = 0;
    EXPECT_RUN_ERROR(complete_core_section(f.state), message::illegal_call);
}

// An empty row3 means that no confirmation was asked. The cursor is written as "row,column".
struct FillFactorCase {
    const char* label;
    const char* keys;
    float fill_factor;
    std::string row1;
    std::string row3;  // the confirmation, when there is one
    const char* cursor;
};

std::ostream& operator<<(std::ostream& out, const FillFactorCase& c) { return out << c.label; }

class AskFillFactor : public ::testing::TestWithParam<FillFactorCase> {};

TEST_P(AskFillFactor, SettlesTheFillFactor) {
    const FillFactorCase& c = GetParam();
    ConsoleFixture f;
    // Text on row 20 stands for what the earlier entries left; finding that row empty afterwards
    // proves that the screen was cleared before the question.
    f.screen.move_cursor(20, 1);
    f.console.print_text("left from the secondaries");
    f.type(c.keys);
    ask_fill_factor(f.state, f.console);
    EXPECT_EQ(f.state.fill_factor, c.fill_factor);
    EXPECT_EQ(f.row(1), c.row1);
    EXPECT_EQ(f.row(2), "");
    EXPECT_EQ(f.row(3), c.row3);
    EXPECT_EQ(f.row(20), "");
    // Without a confirmation the answer's end of line leaves the cursor on row 2. With one, the
    // confirmation is on row 3 and one more empty row follows it, which gives 5,1.
    EXPECT_EQ(f.cursor(), c.cursor);
    EXPECT_EQ(f.keyboard.keys_left(), 0u);
}

// The number is printed with a blank on both sides, and the answer follows the question mark
// directly.
const std::string confirm_one = "CONFERMI FAT.INGOMBRO =  1  <S/N>?";

// The bounds 1.2 and 3 are taken at once, 1 and 3.5 need a confirmation, and 0.9, 0 or a word are
// refused without one. A single N or n rejects the confirmation; an empty line or NO lets the
// number stand. In "1\nN\n\n" the 1 is rejected, the question returns, and the last empty line
// takes 1.3.
INSTANTIATE_TEST_SUITE_P(
    Answers, AskFillFactor,
    ::testing::Values(
        FillFactorCase{"Empty", "\n", 1.3f, question, "", "2,1"},
        FillFactorCase{"LowBound", "1.2\n", 1.2f, question + " 1.2", "", "2,1"},
        FillFactorCase{"HighBound", "3\n", 3, question + " 3", "", "2,1"},
        FillFactorCase{"OneConfirmed", "1\nS\n", 1, question + " 1", confirm_one + "S", "5,1"},
        FillFactorCase{"OneWithEmptyConfirmation", "1\n\n", 1, question + " 1", confirm_one, "5,1"},
        FillFactorCase{"OneKeptByNo", "1\nNO\n", 1, question + " 1", confirm_one + "NO", "5,1"},
        FillFactorCase{"ThreeAndAHalf", "3.5\ns\n", 3.5f, question + " 3.5",
                       "CONFERMI FAT.INGOMBRO =  3.5  <S/N>?s", "5,1"},
        // Refused: the question comes back on a cleared screen with 1.3 offered.
        FillFactorCase{"BelowOne", "0.9\n\n", 1.3f, question, "", "2,1"},
        FillFactorCase{"Zero", "0\n\n", 1.3f, question, "", "2,1"},
        FillFactorCase{"Word", "abc\n\n", 1.3f, question, "", "2,1"},
        FillFactorCase{"RefusedConfirmation", "1\nN\n\n", 1.3f, question, "", "2,1"},
        FillFactorCase{"RefusedConfirmationLowerCase", "3.5\nn\n2\n", 2, question + " 2", "", "2,1"}));

TEST(AskFillFactor, RefusalLeavesTheScreenClearedEachTime) {
    ConsoleFixture f;
    f.type("0.5\n");
    // The keys run out at the second asking, and the exception leaves the screen as it was while
    // waiting for that answer.
    EXPECT_THROW(ask_fill_factor(f.state, f.console), InputEnded);
    // The second asking stands alone on row 1, the refused answer gone.
    EXPECT_EQ(f.row(1), question);
    EXPECT_EQ(f.row(2), "");
    // The question has 62 characters, so the cursor waits in column 64, one blank after the
    // offered value.
    EXPECT_EQ(f.cursor(), "1," + std::to_string(question.size() + 2));
    EXPECT_EQ(f.state.answer_text, "1.3");
}

// 1E40 is beyond the largest float, about 3.4E38. It is not refused like 0.5: the error leaves the
// function instead of bringing the question back.
TEST(AskFillFactor, TooLargeANumberIsARunError) {
    ConsoleFixture f;
    f.type("1E40\n");
    EXPECT_RUN_ERROR(ask_fill_factor(f.state, f.console), message::overflow);
}

struct DeviceCase {
    const char* keys;
    ReportDevice device;
};

std::ostream& operator<<(std::ostream& out, const DeviceCase& c) {
    std::string label = c.keys;
    // Dropping the line end needs a non-empty string, which holds because the keys of every case
    // end in a newline.
    label.pop_back();
    return out << (label.empty() ? "Empty" : label);
}

class AskOutputDevice : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(AskOutputDevice, OnlyOneLetterSChoosesThePrinter) {
    ConsoleFixture f;
    // Row 2 is where the fill factor question leaves the cursor when it needs no confirmation.
    f.screen.move_cursor(2, 1);
    f.type(GetParam().keys);
    EXPECT_EQ(ask_output_device(f.state, f.console), GetParam().device);
    std::string typed = GetParam().keys;
    typed.pop_back();
    // An empty row, then the question with the default hidden.
    EXPECT_EQ(f.row(2), "");
    const std::string question_row = "STAMPANTE O VIDEO ? <S/V>  " + typed;
    // Rows are compared without trailing blanks, so with an empty answer the two blanks after
    // <S/V> have to go from the expected text.
    EXPECT_EQ(f.row(3), question_row.substr(0, question_row.find_last_not_of(' ') + 1));
    EXPECT_EQ(f.state.answer_text, typed.empty() ? "V" : typed);
}

INSTANTIATE_TEST_SUITE_P(Answers, AskOutputDevice,
                         ::testing::Values(DeviceCase{"S\n", ReportDevice::printer},
                                           DeviceCase{"s\n", ReportDevice::printer},
                                           DeviceCase{"V\n", ReportDevice::screen},
                                           DeviceCase{"v\n", ReportDevice::screen},
                                           DeviceCase{"SI\n", ReportDevice::screen},
                                           DeviceCase{"P\n", ReportDevice::screen},
                                           DeviceCase{"\n", ReportDevice::screen}));

TEST(PrepareReport, ShortPauseThenCoreFillFactorAndDevice) {
    ConsoleFixture f;
    f.state.transformer_power = 50;
    f.state.entry_step = 1;
    f.type("\nS\n");
    EXPECT_EQ(prepare_report(f.state, f.console), ReportDevice::printer);
    // The braces build a list holding the one value 301, not 301 elements, so a second pause would
    // fail the check as well.
    EXPECT_EQ(f.display.pauses, std::vector<long>{301});
    EXPECT_EQ(f.state.entry_step, 1100);
    EXPECT_EQ(f.state.core_section, 8.1f);
    EXPECT_FLOAT_EQ(f.state.turns_per_volt, 5.432098f);
    EXPECT_EQ(f.state.fill_factor, 1.3f);
    EXPECT_EQ(f.row(1), question);
    EXPECT_EQ(f.row(2), "");
    EXPECT_EQ(f.row(3), "STAMPANTE O VIDEO ? <S/V>  S");
    EXPECT_EQ(f.cursor(), "4,1");
}

TEST(PrepareReport, ConfirmedFillFactorThenOutputQuestion) {
    ConsoleFixture f;
    f.state.transformer_power = 100;
    f.type("3.5\nS\n\n");
    EXPECT_EQ(prepare_report(f.state, f.console), ReportDevice::screen);
    EXPECT_EQ(f.state.fill_factor, 3.5f);
    EXPECT_EQ(f.row(3), "CONFERMI FAT.INGOMBRO =  3.5  <S/N>?S");
    EXPECT_EQ(f.row(4), "");
    // Row 4 is the empty row after the confirmation and row 5 the one that the device question
    // puts before itself, which brings that question to row 6.
    EXPECT_EQ(f.row(5), "");
    EXPECT_EQ(f.row(6), "STAMPANTE O VIDEO ? <S/V>");
}

}  // namespace
}  // namespace spiraldo
