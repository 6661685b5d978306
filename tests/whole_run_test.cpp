// Whole calculations through the program as a process, standard input
// scripted, the screen in plain text mode and the printer on a path given
// by SPIRALDO_PRINTER.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "program_process.h"
#include "start_up_screen.h"

namespace spiraldo {
namespace {

namespace fs = std::filesystem;

using testing::ProcessResult;

ProcessResult run(const std::string& input, const std::string& printer) {
    return testing::run_with_input(
        input, printer.empty() ? "env -u SPIRALDO_PRINTER " : "env SPIRALDO_PRINTER='" + printer + "' ");
}

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string menu_screen(const char* choice) {
    return testing::start_up_text_above_the_question() + "          QUALE ?    " + choice + "\n\f\n";
}

const std::string rating_and_windings_screen =
    "\n"
    "\n"
    "DARE I VALORI < ZERO SE INCOGNITI >\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "POTENZA PRIMARIA =VA 100\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "TENSIONI PRIMARIE < ZERO PER FINIRE >\n"
    "\n"
    "V 1 = 220\n"
    "V 2 = 0\n"
    "TENSIONI-CORRENTI SECONDARIE <0=FINE>\n"
    "\n"
    "V 1 = 12\n"
    "A 1 = 7.4\n"
    "\f\n";

std::string fill_factor_screen(const char* device_answer) {
    return "MOLTIPLICATORE CALCOLO INGOMBRO  AVVOLGIMENTI   <1.2 - 3>= 1.3\n"
           "\n"
           "STAMPANTE O VIDEO ? <S/V>" +
           std::string(device_answer) + "\n\f\n";
}

const std::string report_screen =
    "\n"
    "CALCOLI RELATIVI AD UN TRASFORMATORE\n"
    "\n"
    "MONOFASE DA VA =  100\n"
    "\n"
    "E SEZ.NUCLEO   =  11.5  CMq\n"
    "\n"
    "CON RENDIMENTO =  .895\n"
    "\n"
    "PRIMARIO:\n"
    "V = 0 - 220     I = .45 A       Nr. spire = 841.7      Diam. Filo =  .44  mm\n"
    "\n"
    "SECONDARIO:\n"
    "V = 12  V       I = 7.4 A       Nr. spire = 46.8       Diam. Filo =  1.79  mm\n"
    "\n"
    "AREA FINESTRA LAMIERINO =  4  CMq\n"
    "\f\n";

const std::string report_bytes =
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
    "V = 0 - 220 I = .45 ANr. spire = 841.7 Diametro Filo =  .44  mm\r\n"
    "\r\n"
    "SECONDARIO:\r\n"
    "V = 12  V     I = 7.4 ANr. spire = 46.8 Diametro Filo =  1.79  mm\r\n"
    "\r\n"
    "AREA FINESTRA LAMIERINO =  4  CMq\r\n"
    "\r\n"
    "\r\n"
    "\r\n";

// Menu 1, 100 VA, tap 220 closed by 0, a 12 V secondary taking the proposal.
const std::string typical_entries = "1\\n100\\n220\\n0\\n12\\n\\n";

class WholeRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "spiraldo-run-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path dir_;
};

TEST_F(WholeRun, TypicalRunFromTheMenuToTheReportAndBack) {
    // Fill factor, screen and the final wait all answered with an empty line.
    const ProcessResult result = run(typical_entries + "\\n\\n\\n3\\n", "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, menu_screen("1") + rating_and_windings_screen + fill_factor_screen("") +
                                 report_screen + menu_screen("3"));
}

TEST_F(WholeRun, TypicalRunOnThePrinterAppendsTheReportToTheFile) {
    const fs::path file = dir_ / "reports.txt";
    std::ofstream(file, std::ios::binary) << "earlier\r\n";
    // Two calculations in one program: each report is added to the file.
    const ProcessResult result =
        run(typical_entries + "\\nS\\n" + typical_entries + "\\ns\\n3\\n", file.string());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(contents(file), "earlier\r\n" + report_bytes + report_bytes);
    // The screen stays empty for the report and the menu follows at once.
    EXPECT_EQ(result.output, menu_screen("1") + rating_and_windings_screen + fill_factor_screen("  S") +
                                 menu_screen("1") + rating_and_windings_screen + fill_factor_screen("  s") +
                                 menu_screen("3"));
}

struct FaultCase {
    const char* label;
    std::string (*path)(const fs::path& dir);
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c) { return out << c.label; }

class PrinterFaultInAWholeRun : public WholeRun, public ::testing::WithParamInterface<FaultCase> {};

// The fault is caught by the recovery: the taps are asked again at row 14 and
// the next report of the run is the one a run without the fault gives.
TEST_P(PrinterFaultInAWholeRun, AsksTheTapsAgainAndTheNextReportIsRight) {
    const std::string printer = GetParam().path(dir_);
    const ProcessResult result = run(typical_entries + "\\nS\\n" + "220\\n0\\n12\\n\\n\\n\\n\\n3\\n", printer);
    EXPECT_EQ(result.status, 0);
    const std::string recovered_screen = std::string(14, '\n') +
                                         "TENSIONI PRIMARIE < ZERO PER FINIRE >\n"
                                         "\n"
                                         "V 1 = 220\n"
                                         "V 2 = 0\n"
                                         "TENSIONI-CORRENTI SECONDARIE <0=FINE>\n"
                                         "\n"
                                         "V 1 = 12\n"
                                         "A 1 = 7.4\n"
                                         "\f\n";
    EXPECT_EQ(result.output, menu_screen("1") + rating_and_windings_screen + fill_factor_screen("  S") +
                                 recovered_screen + fill_factor_screen("") + report_screen + menu_screen("3"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PrinterFaultInAWholeRun,
    ::testing::Values(FaultCase{"MissingPath", [](const fs::path& dir) { return (dir / "no/such/lp").string(); }},
                      FaultCase{"FullDevice", [](const fs::path&) { return std::string("/dev/full"); }},
                      FaultCase{"Directory", [](const fs::path& dir) { return dir.string(); }},
                      FaultCase{"FifoWithNoReader", [](const fs::path& dir) {
                                    const std::string fifo = (dir / "fifo").string();
                                    ::mkfifo(fifo.c_str(), 0600);
                                    return fifo;
                                }}));

}  // namespace
}  // namespace spiraldo

namespace spiraldo {
namespace {

// The section lines of the last report in a transcript.
std::vector<std::string> last_report_sections(const std::string& transcript) {
    const std::size_t start = transcript.rfind("PRIMARIO:\n");
    const std::size_t end = transcript.find("SECONDARIO:", start);
    std::vector<std::string> sections;
    if (start == std::string::npos || end == std::string::npos) return sections;
    std::istringstream lines(transcript.substr(start, end - start));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("V = ", 0) == 0) sections.push_back(line.substr(0, line.find("  ")));
    return sections;
}

TEST_F(WholeRun, NineTapsAfterAnAbandonedReportOfNineTapsReportOnlyTheNewOnes) {
    // Nine taps from 300 down to 220 and a secondary of -1 A: the report
    // orders the taps, then fails on the square root of the current. The
    // run goes back to the taps: nine new ones, and a report on the screen.
    const ProcessResult result = run(
        "1\\n100\\n300\\n290\\n280\\n270\\n260\\n250\\n240\\n230\\n220\\n12\\n-1\\n0\\n\\n\\n"
        "110\\n120\\n130\\n140\\n150\\n160\\n170\\n180\\n190\\n12\\n\\n\\n\\n",
        "");
    EXPECT_EQ(result.status, 0);
    const std::vector<std::string> expected = {"V = 180 - 190", "V = 170 - 180", "V = 160 - 170",
                                               "V = 150 - 160", "V = 140 - 150", "V = 130 - 140",
                                               "V = 120 - 130", "V = 110 - 120", "V = 0 - 110"};
    EXPECT_EQ(last_report_sections(result.output), expected) << result.output;
}

}  // namespace
}  // namespace spiraldo
