/*
 * Writes whole reports and compares them row by row on the screen or byte by byte on the printer.
 * Most tests fill the state directly through enter, which runs the efficiency steps and
 * prepare_report, and then call write_report; a few type a complete run into run_calculation. The
 * report changes the shared state as it goes: it adds up the copper area and, for three phases,
 * raises the power from one column to the whole transformer. Several tests therefore stop a report
 * halfway and check that both values are back, so that the next report comes out right.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_sequence.h"
#include "dialogue/console_fixture.h"
#include "design/prepare_report.h"
#include "design/report.h"
#include "rating/efficiency.h"
#include "dialogue/run_error_expectation.h"
#include "dialogue/typical_run.h"

namespace spiraldo {
namespace {

using testing::ConsoleFixture;

struct Winding {
    float voltage;
    float current;
};

// The state as the entries leave it: the primary power given (the whole
// transformer), the taps as typed with the value that closed the list, the
// secondaries with the closing one, then the fill factor taken as offered
// and the device chosen.
struct Entries {
    bool three_phase = false;
    float primary_power = 0;
    // The closing value is part of the list, so one tap of 220 V is written {220, 0}.
    std::vector<float> taps;
    std::vector<Winding> secondaries;
    // The elements count from 1, so {220, 0} ends at 2, the place of its closing value. Nine
    // values fill the list with nothing to close it, and the end is then 10, one past the last
    // tap.
    std::size_t primary_end() const { return taps.size() == 9 ? 10 : taps.size(); }
};

// The taps, the secondaries and the preparation, as after the rating entry
// or as again after a run error has brought the run back to the taps.
void enter_windings(ConsoleFixture& f, const Entries& e, ReportDevice device) {
    CalcState& s = f.state;
    // Element 0 of the state's lists is left alone; the first typed value goes to element 1.
    for (std::size_t k = 0; k < e.taps.size(); ++k) s.primary_voltages[k + 1] = e.taps[k];
    s.primary_end = static_cast<float>(e.primary_end());
    for (std::size_t k = 0; k < e.secondaries.size(); ++k) {
        s.secondary_voltages[k + 1] = e.secondaries[k].voltage;
        s.secondary_currents[k + 1] = e.secondaries[k].current;
    }
    // The first empty line takes the offered fill factor of 1.3. The second answer picks the
    // device, where an empty line means the screen.
    f.type(device == ReportDevice::printer ? "\nS\n" : "\n\n");
    // A failed ASSERT returns from this helper alone; the calling test goes on.
    ASSERT_EQ(prepare_report(s, f.console), device);
}

void enter(ConsoleFixture& f, const Entries& e, ReportDevice device) {
    CalcState& s = f.state;
    s.three_phase = e.three_phase ? 1 : 0;
    s.entered_power = e.primary_power;
    // The state holds the power of one column: 300 VA in three phases become 100 here, while
    // entered_power keeps the 300.
    s.transformer_power = e.three_phase ? e.primary_power / 3 : e.primary_power;
    s.entry_step = 1;
    rating_efficiency(s);
    interpolate_efficiency(s);
    // This has to come after the power is set, because prepare_report works out the core section
    // from it.
    enter_windings(f, e, device);
}

// Both ends are included, so rows 1 to 18 give 18 strings, and a comparison also fails when the
// expected list has another length.
std::vector<std::string> rows(const ConsoleFixture& f, int first, int last) {
    std::vector<std::string> out;
    for (int r = first; r <= last; ++r) out.push_back(f.row(r));
    return out;
}

// Writes the report and answers the final wait on the screen.
void report(ConsoleFixture& f, ReportDevice device) {
    // A report on the screen ends by waiting for an answer, which must be queued beforehand or the
    // keyboard runs out. The printer report has no wait, and a key typed for it would be left
    // over.
    if (device == ReportDevice::screen) f.type("\n");
    write_report(f.state, f.console, device);
}

const Entries worked_example{false, 50, {220, 0}, {{12, 3}, {0, 0}}};
const Entries single_phase_100{false, 100, {125, 220, 0}, {{24, 2}, {6, 1.5f}, {0, 0}}};
const Entries three_phase_100{true, 300, {220, 0}, {{24, 2}, {0, 0}}};

// 50 VA at 220 V is .2273 A and shows as .22. The primary turns are 220 times 5.432, or 1195.06,
// shown as 1195.
TEST(WriteReport, WorkedExampleOnTheScreen) {
    ConsoleFixture f;
    enter(f, worked_example, ReportDevice::screen);
    EXPECT_EQ(f.state.core_section, 8.1f);
    report(f, ReportDevice::screen);
    std::vector<std::string> expected = testing::report_rows(
        {"50", "8.1", ".874", {"V = 0 - 220     I = .22 A       Nr. spire = 1195       Diam. Filo =  .31  mm"},
         {"V = 12  V       I = 3 A         Nr. spire = 66.4       Diam. Filo =  1.14  mm"}, "2.5"});
    expected.insert(expected.end(), {"", ""});  // the final wait, answered with an empty line
    EXPECT_EQ(rows(f, 1, 18), expected);
    EXPECT_EQ(f.row(19), "");
    EXPECT_EQ(f.cursor(), "19,1");
    EXPECT_NEAR(f.state.copper_area, 259.2765, 1e-4);
    EXPECT_EQ(f.state.transformer_power, 50);
    EXPECT_EQ(f.state.answer_text, "");
    // No key is left, so the final wait has taken its answer.
    EXPECT_EQ(f.keyboard.keys_left(), 0u);
    EXPECT_EQ(f.printer.opens(), 0);
}

TEST(WriteReport, WorkedExampleOnThePrinter) {
    ConsoleFixture f;
    enter(f, worked_example, ReportDevice::printer);
    report(f, ReportDevice::printer);
    // Printed lines end in a carriage return and a line feed and do not use the screen's columns:
    // the turns follow the current's A directly, while on the screen they start in column 33.
    // These differences are part of the expected bytes.
    EXPECT_EQ(f.printer.bytes(),
              "\r\n"
              "CALCOLI RELATIVI AD UN TRASFORMATORE\r\n"
              "\r\n"
              " MONOFASE DA VA=  50 \r\n"
              "\r\n"
              "E SEZ.NUCLEO =CMq  8.1 \r\n"
              "\r\n"
              "CON RENDIMENTO =  .874 \r\n"
              "\r\n"
              "PRIMARIO:\r\n"
              "V = 0 - 220 I = .22 ANr. spire = 1195 Diametro Filo =  .31  mm\r\n"
              "\r\n"
              "SECONDARIO:\r\n"
              "V = 12  V     I = 3 ANr. spire = 66.4 Diametro Filo =  1.14  mm\r\n"
              "\r\n"
              "AREA FINESTRA LAMIERINO =  2.5  CMq\r\n"
              "\r\n"
              "\r\n"
              "\r\n");
    // Nothing is written on the screen, and there is no wait.
    EXPECT_TRUE(f.screen.empty());
    EXPECT_EQ(f.keyboard.keys_left(), 0u);
    // The report is one job, handed over at its end.
    EXPECT_EQ(f.printer.jobs(), 1);
    EXPECT_FALSE(f.printer.is_open());
}

// A primary section gets its turns from the difference of its two taps and its current from the
// upper one. For 125 - 220 that is 95 V times 3.826, shown as 363.4 turns, and 100 / 220 = .45 A;
// for 0 - 125 the current is 100 / 125 = .8 A.
TEST(WriteReport, TwoTapsAndTwoSecondariesOnTheScreen) {
    ConsoleFixture f;
    enter(f, single_phase_100, ReportDevice::screen);
    report(f, ReportDevice::screen);
    std::vector<std::string> expected = testing::report_rows(
        {"100",
         "11.5",
         ".895",
         {"V = 125 - 220   I = .45 A       Nr. spire = 363.4      Diam. Filo =  .44  mm",
          "V = 0 - 125     I = .8 A        Nr. spire = 478.2      Diam. Filo =  .59  mm"},
         {"V = 24  V       I = 2 A         Nr. spire = 93.6       Diam. Filo =  .93  mm",
          "V = 6  V        I = 1.5 A       Nr. spire = 23.3       Diam. Filo =  .8  mm"},
         "4.3"});
    expected.insert(expected.end(), {"", ""});
    EXPECT_EQ(rows(f, 1, 20), expected);
    EXPECT_EQ(f.cursor(), "21,1");
}

TEST(WriteReport, TwoTapsAndTwoSecondariesOnThePrinter) {
    ConsoleFixture f;
    enter(f, single_phase_100, ReportDevice::printer);
    report(f, ReportDevice::printer);
    EXPECT_EQ(f.printer.bytes(),
              "\r\n"
              "CALCOLI RELATIVI AD UN TRASFORMATORE\r\n"
              "\r\n"
              " MONOFASE DA VA=  100 \r\n"
              "\r\n"
              "E SEZ.NUCLEO =CMq  11.5 \r\n"
              "\r\n"
              "CON RENDIMENTO =  .895 \r\n"
              "\r\n"
              "PRIMARIO:\r\n"
              "V = 125 - 220 I = .45 ANr. spire = 363.4 Diametro Filo =  .44  mm\r\n"
              "V = 0 - 125 I = .8 ANr. spire = 478.2 Diametro Filo =  .59  mm\r\n"
              "\r\n"
              "SECONDARIO:\r\n"
              "V = 24  V     I = 2 ANr. spire = 93.6 Diametro Filo =  .93  mm\r\n"
              "V = 6  V     I = 1.5 ANr. spire = 23.3 Diametro Filo =  .8  mm\r\n"
              "\r\n"
              "AREA FINESTRA LAMIERINO =  4.3  CMq\r\n"
              "\r\n"
              "\r\n"
              "\r\n");
    EXPECT_TRUE(f.screen.empty());
}

TEST(WriteReport, ThreePhaseOnTheScreen) {
    ConsoleFixture f;
    // In three phases the section text takes two rows on the screen and one on paper, and an empty
    // row follows the secondary heading on both.
    enter(f, three_phase_100, ReportDevice::screen);
    report(f, ReportDevice::screen);
    const std::vector<std::string> expected{
        "",
        "CALCOLI RELATIVI AD UN TRASFORMATORE",
        "",
        "TRIFASE  DA VA =  300",
        "",
        "E SEZ.NUCLEO",
        "DI UNA COLONNA =  11.5  CMq",
        "",
        "CON RENDIMENTO =  .895",
        "",
        "PRIMARIO:(V e A di fase)",
        "V = 0 - 220     I = .26 A       Nr. spire = 841.7      Diam. Filo =  .33  mm",
        "",
        "SECONDARIO:(V e A di fase)",
        "",
        "V = 24  V       I = 2 A         Nr. spire = 93.6       Diam. Filo =  .93  mm",
        "",
        "AREA FINESTRA LAMIERINO =  4.4  CMq",
        "",
        "",
    };
    EXPECT_EQ(rows(f, 1, 20), expected);
    EXPECT_EQ(f.cursor(), "21,1");
    // The report works with the power of all three columns.
    EXPECT_EQ(f.state.transformer_power, 300);
    // The current left in the state is that of the winding reported last, here the 2 A secondary.
    EXPECT_FLOAT_EQ(f.state.winding_current, 2);
}

TEST(WriteReport, ThreePhaseOnThePrinter) {
    ConsoleFixture f;
    enter(f, three_phase_100, ReportDevice::printer);
    report(f, ReportDevice::printer);
    EXPECT_EQ(f.printer.bytes(),
              "\r\n"
              "CALCOLI RELATIVI AD UN TRASFORMATORE\r\n"
              "\r\n"
              " TRIFASE DA VA=  300 \r\n"
              "\r\n"
              "E SEZ.NUCLEO DI UNA COLONNA =CMq  11.5 \r\n"
              "\r\n"
              "CON RENDIMENTO =  .895 \r\n"
              "\r\n"
              "PRIMARIO:(V e A di fase)\r\n"
              "V = 0 - 220 I = .26 ANr. spire = 841.7 Diametro Filo =  .33  mm\r\n"
              "\r\n"
              "SECONDARIO:(V e A di fase)\r\n"
              "\r\n"
              "V = 24  V     I = 2 ANr. spire = 93.6 Diametro Filo =  .93  mm\r\n"
              "\r\n"
              "AREA FINESTRA LAMIERINO =  4.4  CMq\r\n"
              "\r\n"
              "\r\n"
              "\r\n");
    EXPECT_TRUE(f.screen.empty());
}

TEST(WriteReport, ThreePhaseSectionCurrentComesFromTheUpperTap) {
    ConsoleFixture f;
    enter(f, three_phase_100, ReportDevice::screen);
    // A voltage of 0 in the first place empties the list of secondaries, so no secondary line
    // replaces the current left by the primary. That current is 100 VA / 220 V / root of 3 =
    // .26243, and the report shows .26.
    f.state.secondary_voltages[1] = 0;
    report(f, ReportDevice::screen);
    EXPECT_FLOAT_EQ(f.state.winding_current, 0.2624319f);
    EXPECT_EQ(f.state.report_current, 0.26f);
}

TEST(WriteReport, ColumnsWriteOverTextThatReachesThem) {
    ConsoleFixture f;
    enter(f, {false, 100, {117.5f, 230.5f, 0}, {{12, 1}, {0, 0}}}, ReportDevice::screen);
    report(f, ReportDevice::screen);
    EXPECT_EQ(f.row(11).substr(0, 25), "V = 117.5 - 230.I = .43 A");
    EXPECT_EQ(f.row(12).substr(0, 25), "V = 0 - 117.5   I = .85 A");
}

TEST(WriteReport, EqualTapsGiveASectionWithNoTurns) {
    ConsoleFixture f;
    enter(f, {false, 50, {220, 220, 0}, {{12, 3}, {0, 0}}}, ReportDevice::screen);
    report(f, ReportDevice::screen);
    // The turns follow the difference of the taps, 220 - 220 = 0, but the current and the wire
    // still come from 220 V. The section below then carries all 1195 turns.
    EXPECT_EQ(f.row(11), "V = 220 - 220   I = .22 A       Nr. spire = 0          Diam. Filo =  .31  mm");
    EXPECT_EQ(f.row(12), "V = 0 - 220     I = .22 A       Nr. spire = 1195       Diam. Filo =  .31  mm");
    EXPECT_EQ(f.row(13), "");
}

struct ClosingCase {
    const char* label;
    Entries entries;
};

std::ostream& operator<<(std::ostream& out, const ClosingCase& c) { return out << c.label; }

class ClosingValue : public ::testing::TestWithParam<ClosingCase> {};

// A list closed by a value other than 0 is reported as if it had been closed by 0.
TEST_P(ClosingValue, OnlyEndsTheList) {
    ConsoleFixture reference;
    enter(reference, single_phase_100, ReportDevice::screen);
    report(reference, ReportDevice::screen);

    ConsoleFixture f;
    enter(f, GetParam().entries, ReportDevice::screen);
    report(f, ReportDevice::screen);
    // The whole screen is compared, so an extra section or winding line would show wherever it
    // appeared.
    EXPECT_EQ(rows(f, 1, 25), rows(reference, 1, 25));
    EXPECT_EQ(f.state.copper_area, reference.state.copper_area);
}

// Counted as a tap, the closing 3 would add a section 3 - 125, and the pair -12 and 4 would add a
// secondary line. The case closed by five also has its taps in falling order, which must not
// change the report.
INSTANTIATE_TEST_SUITE_P(
    Lists, ClosingValue,
    ::testing::Values(ClosingCase{"TapsClosedByThree", {false, 100, {125, 220, 3}, {{24, 2}, {6, 1.5f}, {0, 0}}}},
                      ClosingCase{"TapsClosedByFive", {false, 100, {220, 125, 5}, {{24, 2}, {6, 1.5f}, {0, 0}}}},
                      ClosingCase{"TapsClosedByNegative", {false, 100, {125, 220, -5}, {{24, 2}, {6, 1.5f}, {0, 0}}}},
                      ClosingCase{"SecondariesClosedByNegative",
                                  {false, 100, {125, 220, 0}, {{24, 2}, {6, 1.5f}, {-12, 4}}}}));

TEST(WriteReport, FinalWaitAsksAgainForARefusedAnswer) {
    ConsoleFixture f;
    enter(f, worked_example, ReportDevice::screen);
    // The comma makes the first answer two values, and it is refused; between quotes the same text
    // is one value and is stored without the quotes. write_report is called directly because the
    // report helper would queue one more empty line, which nothing would read.
    f.type("1,3\n\"1,3\"\n");
    write_report(f.state, f.console, ReportDevice::screen);
    EXPECT_EQ(f.row(18), "1,3");
    EXPECT_EQ(f.row(20), "Ricominciare da capo");
    EXPECT_EQ(f.row(21), "\"1,3\"");
    EXPECT_EQ(f.state.answer_text, "1,3");
    EXPECT_EQ(f.cursor(), "22,1");
}

TEST(WriteReport, LongReportScrolls) {
    ConsoleFixture f;
    // Nine taps in no order fill the list without a closing value, so primary_end is 10. The
    // report has to sort them from 380 V down to 6 V before it can form the sections.
    Entries e{false, 100, {380, 24, 300, 48, 220, 125, 6, 250, 110}, {}};
    for (int k = 1; k <= 9; ++k) e.secondaries.push_back({static_cast<float>(k), 0.1f});
    e.secondaries.push_back({50, 5});  // element 10, never part of the list
    enter(f, e, ReportDevice::screen);
    // No answer is queued, so the keys run out at the wait. An answered wait would end its line on
    // row 24 and scroll the screen once more.
    EXPECT_THROW(write_report(f.state, f.console, ReportDevice::screen), InputEnded);
    // 33 rows before the wait: the first ten have scrolled off the top.
    EXPECT_EQ(f.screen.scroll_count(), 10u);
    EXPECT_EQ(f.cursor(), "24,1");
    const char* sections[] = {"V = 300 - 380 ", "V = 250 - 300 ", "V = 220 - 250 ", "V = 125 - 220 ", "V = 110 - 125 ",
                              "V = 48 - 110 ",  "V = 24 - 48 ",   "V = 6 - 24 ",    "V = 0 - 6 "};
    // Ten rows up to the primary heading have gone, so the first section, written as row 11 of the
    // report, now stands on row 1.
    for (int r = 1; r <= 9; ++r) EXPECT_EQ(f.row(r).substr(0, std::string(sections[r - 1]).size()), sections[r - 1]);
    EXPECT_EQ(f.row(10), "");
    EXPECT_EQ(f.row(11), "SECONDARIO:");
    for (int k = 1; k <= 9; ++k)
        EXPECT_EQ(f.row(11 + k).substr(0, 24), "V = " + std::to_string(k) + "  V        I = .1 A") << "winding " << k;
    EXPECT_EQ(f.row(21), "");
    EXPECT_EQ(f.row(22).substr(0, 26), "AREA FINESTRA LAMIERINO = ");
    EXPECT_EQ(f.row(23), "");
    EXPECT_EQ(f.row(24), "");
}

TEST(WriteReport, AbandonedReportLeavesTheNextOneUnchanged) {
    ConsoleFixture reference;
    enter(reference, three_phase_100, ReportDevice::printer);
    report(reference, ReportDevice::printer);

    ConsoleFixture f;
    enter(f, three_phase_100, ReportDevice::printer);
    // The printer takes 300 bytes and then reports the fault, in the middle of the report.
    f.printer.fail_after(300, message::out_of_paper);
    EXPECT_RUN_ERROR(write_report(f.state, f.console, ReportDevice::printer), message::out_of_paper);
    // The power must be back to one column. Left at 300, it would give the next report the wrong
    // currents and a wrong total; a copper area other than 0 would likewise be added to the next
    // sum.
    EXPECT_EQ(f.state.transformer_power, 100);
    EXPECT_EQ(f.state.copper_area, 0);
    EXPECT_FALSE(f.printer.is_open());

    // The run goes on from the taps, and the report is written once more.
    enter_windings(f, three_phase_100, ReportDevice::printer);
    report(f, ReportDevice::printer);
    // The 300 bytes of the abandoned report stay in front; what follows them must equal a report
    // written without any fault.
    EXPECT_EQ(f.printer.bytes().substr(300), reference.printer.bytes());
    EXPECT_EQ(f.state.copper_area, reference.state.copper_area);
    EXPECT_EQ(f.state.transformer_power, 300);
}

TEST(WriteReport, PrinterFaultInTheMainSequenceLeavesTheNextReportRight) {
    ConsoleFixture f;
    f.state.three_phase = 1;
    f.printer.fail_after(300, message::device_fault);
    // The answers are the power, the tap and its closing 0, the secondary's voltage and current
    // and its closing 0, the fill factor and the printer. The second line starts at the taps,
    // because the power is not asked again after the fault, and its last empty line answers the
    // final wait.
    f.type("300\n220\n0\n24\n2\n0\n\nS\n"  // the printed report fails in its secondary line
           "220\n0\n24\n2\n0\n\n\n\n");    // the taps again, then the report on the screen
    run_calculation(f.state, f.console);
    // The second report goes to the screen, so the printer still holds just the bytes of the
    // first.
    EXPECT_EQ(f.printer.bytes().size(), 300u);
    // The title must show 300: the power kept from before the fault has been multiplied by three
    // once, not twice.
    EXPECT_EQ(f.row(4), "TRIFASE  DA VA =  300");
    EXPECT_EQ(f.row(12), "V = 0 - 220     I = .26 A       Nr. spire = 841.7      Diam. Filo =  .33  mm");
    EXPECT_EQ(f.row(18), "AREA FINESTRA LAMIERINO =  4.4  CMq");
    EXPECT_EQ(f.keyboard.keys_left(), 0u);
}

TEST(WriteReport, CalculationErrorAbandonsTheReportToo) {
    ConsoleFixture f;
    // A negative current typed at the secondary entry has no square root.
    enter(f, {false, 50, {220, 0}, {{12, -3}, {0, 0}}}, ReportDevice::screen);
    EXPECT_RUN_ERROR(write_report(f.state, f.console, ReportDevice::screen), message::illegal_call);
    // The primary section was already written when the error came, so this 0 shows that its share
    // of the sum was dropped.
    EXPECT_EQ(f.state.copper_area, 0);
    EXPECT_EQ(f.row(13), "SECONDARIO:");
    // A report on the screen gives no message: its own first row stays empty.
    EXPECT_EQ(f.row(1), "");
}

// The screen after a printer report was abandoned and the taps came back.
void expect_taps_again_below(const ConsoleFixture& f, const std::string& message) {
    EXPECT_EQ(f.row(1), message);
    // Empty rows down to the prompt show that nothing else from before the error is left above the
    // question.
    for (int r = 2; r <= 14; ++r) EXPECT_EQ(f.row(r), "") << "row " << r;
    EXPECT_EQ(f.row(15), "TENSIONI PRIMARIE < ZERO PER FINIRE >");
    EXPECT_EQ(f.row(17), "V 1 =");
    EXPECT_EQ(f.cursor(), "17,7");
}

TEST(WriteReport, PrinterJobThatFailsIsAFaultOfTheReportThatSaysWhyOnRowOne) {
    ConsoleFixture f;
    f.printer.fail_next_job(message::device_unavailable);
    f.type("100\n220\n0\n12\n\n\nS\n");  // the keys end at the taps asked again
    EXPECT_THROW(run_calculation(f.state, f.console), InputEnded);
    // The job counts as handed over although it fails, so the fault comes at the end of the
    // report, after its lines have been taken.
    EXPECT_EQ(f.printer.jobs(), 1);
    EXPECT_FALSE(f.printer.is_open());
    expect_taps_again_below(f, message::device_unavailable);
}

TEST(WriteReport, RunErrorInAPrinterReportAbandonsItsJob) {
    ConsoleFixture f;
    // A negative current has no square root: the report stops at its
    // secondary line, with the primary already printed.
    f.type("100\n220\n0\n12\n-3\n0\n\nS\n");
    EXPECT_THROW(run_calculation(f.state, f.console), InputEnded);
    // The lines reach the printer while the report is being written, so the primary is there
    // although the report never ends.
    EXPECT_NE(f.printer.bytes().find("PRIMARIO:"), std::string::npos);
    // After an error in the calculation the printer is closed without handing over a job, unlike a
    // job that is handed over and then fails.
    EXPECT_EQ(f.printer.jobs(), 0);
    EXPECT_EQ(f.printer.closes(), 1);
    expect_taps_again_below(f, message::illegal_call);
}

}  // namespace
}  // namespace spiraldo

namespace spiraldo {
namespace {

// One tap closed by a value other than 0: the one section from 0 V, as for 0.
TEST(WriteReport, ASingleTapClosedByAnyValueIsTheSectionFromZero) {
    ConsoleFixture reference;
    enter(reference, worked_example, ReportDevice::screen);
    report(reference, ReportDevice::screen);
    // The reference row is checked first; otherwise two reports that were wrong in the same way
    // would still compare equal.
    ASSERT_EQ(reference.row(11).substr(0, 12), "V = 0 - 220 ");

    // Values below and above 0 are tried. If 3 counted as a tap, row 11 would read 3 - 220 and a
    // further section from 0 to 3 would follow.
    for (float closing : {3.0f, -5.0f, 5.0f}) {
        ConsoleFixture f;
        enter(f, {false, 50, {220, closing}, {{12, 3}, {0, 0}}}, ReportDevice::screen);
        report(f, ReportDevice::screen);
        EXPECT_EQ(rows(f, 1, 25), rows(reference, 1, 25)) << closing;
        EXPECT_EQ(f.state.copper_area, reference.state.copper_area) << closing;
    }
}

}  // namespace
}  // namespace spiraldo
