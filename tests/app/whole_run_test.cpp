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

#include "harness/process.h"
#include "harness/temporary_folder.h"
#include "state/run_error.h"
#include "dialogue/typical_run_screens.h"

namespace spiraldo {
namespace {

namespace fs = std::filesystem;

using testing::fill_factor_screen;
using testing::menu_screen;
using testing::ProcessResult;
using testing::rating_and_windings_screen;
using testing::recovered_screen;
using testing::report_bytes;
using testing::report_screen;
using testing::typical_entries;

ProcessResult run(const std::string& input, const std::string& printer) {
    return testing::run_with_input(
        input, printer.empty() ? "env -u SPIRALDO_PRINTER " : "env SPIRALDO_PRINTER='" + printer + "' ");
}

std::string contents(const fs::path& file) { return testing::file_contents(file); }

class WholeRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.made());
        dir_ = folder_.path();
    }
    testing::TemporaryFolder folder_{"run"};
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
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c) { return out << c.label; }

class PrinterFaultInAWholeRun : public WholeRun, public ::testing::WithParamInterface<FaultCase> {};

// The fault is caught by the recovery: its message stands on row 1, the taps
// are asked again at row 14, and the next report of the run is the one a run
// without the fault gives.
TEST_P(PrinterFaultInAWholeRun, SaysWhyAsksTheTapsAgainAndTheNextReportIsRight) {
    const std::string printer = GetParam().path(dir_);
    const ProcessResult result = run(typical_entries + "\\nS\\n" + "220\\n0\\n12\\n\\n\\n\\n\\n3\\n", printer);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, menu_screen("1") + rating_and_windings_screen + fill_factor_screen("  S") +
                                 recovered_screen(GetParam().message) + fill_factor_screen("") + report_screen +
                                 menu_screen("3"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PrinterFaultInAWholeRun,
    ::testing::Values(FaultCase{"MissingPath", [](const fs::path& dir) { return (dir / "no/such/lp").string(); },
                                message::device_unavailable},
                      FaultCase{"FullDevice", [](const fs::path&) { return std::string("/dev/full"); },
                                message::out_of_paper},
                      FaultCase{"Directory", [](const fs::path& dir) { return dir.string(); },
                                message::device_unavailable},
                      FaultCase{"FifoWithNoReader",
                                [](const fs::path& dir) {
                                    const std::string fifo = (dir / "fifo").string();
                                    ::mkfifo(fifo.c_str(), 0600);
                                    return fifo;
                                },
                                message::device_unavailable}));

// A missing parallel port named in SPIRALDO_PRINTER is not there, and nothing
// is made in its place.
TEST_F(WholeRun, MissingParallelPortIsUnavailableAndNoFileTakesItsPlace) {
    const fs::path port = "/dev/lp0";
    if (fs::exists(fs::symlink_status(port))) GTEST_SKIP() << "this machine has " << port;
    const ProcessResult result = run(typical_entries + "\\nS\\n", port.string());
    const bool created = fs::exists(fs::symlink_status(port));
    if (created && fs::is_regular_file(fs::symlink_status(port))) fs::remove(port);
    EXPECT_FALSE(created);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, menu_screen("1") + rating_and_windings_screen + fill_factor_screen("  S") +
                                 message::device_unavailable + std::string(14, '\n') +
                                 "TENSIONI PRIMARIE < ZERO PER FINIRE >\n\nV 1 =\n\f\n");
}

// A printer file over the file-size limit (512 bytes under ulimit -f 1): the
// first report fits; the second meets the limit, which is a printer fault
// that leaves the file byte for byte as the first report left it, and the
// program goes on to the end of its input.
TEST_F(WholeRun, PrinterFileOverTheSizeLimitIsAPrinterFault) {
    const fs::path file = dir_ / "reports.txt";
    const ProcessResult result = testing::run_with_input(
        typical_entries + "\\nS\\n" + typical_entries + "\\nS\\n3\\n",
        "env SPIRALDO_PRINTER='" + file.string() + "' sh -c 'ulimit -f 1; exec \"$0\" \"$@\"' ");
    EXPECT_EQ(result.status, 0);
    ASSERT_LT(report_bytes.size(), 512u);
    EXPECT_EQ(contents(file), report_bytes);
    const std::string last_screen = std::string(message::out_of_paper) + "\n" + std::string(13, '\n') +
                                    "TENSIONI PRIMARIE < ZERO PER FINIRE >\n\nV 1 = 3\nV 1 =\n\f\n";
    EXPECT_EQ(result.output, menu_screen("1") + rating_and_windings_screen + fill_factor_screen("  S") +
                                 menu_screen("1") + rating_and_windings_screen + fill_factor_screen("  S") +
                                 last_screen);
}

// Two sessions printing many reports into one file at the same time: the
// file is their reports one after another, each whole.
TEST_F(WholeRun, TwoSessionsPrintingToOneFileNeverTearEachOthersReports) {
    const std::string other_entries = "1\\n50\\n220\\n0\\n12\\n\\n";
    const fs::path other_alone = dir_ / "other.txt";
    run(other_entries + "\\nS\\n", other_alone.string());
    const std::string other_bytes = contents(other_alone);
    ASSERT_NE(other_bytes, report_bytes);
    ASSERT_FALSE(other_bytes.empty());

    // Each session's keys in a file, the escaped line ends made real.
    constexpr int reports = 1000;
    const auto keys_file = [&](const std::string& entries, const char* name) {
        std::string once = entries + "\\nS\\n";
        for (std::size_t at; (at = once.find("\\n")) != std::string::npos;) once.replace(at, 2, "\n");
        std::ofstream keys(dir_ / name, std::ios::binary);
        for (int i = 0; i < reports; ++i) keys << once;
        keys << "3\n";
        return "'" + (dir_ / name).string() + "'";
    };
    const fs::path shared = dir_ / "shared.txt";
    const std::string session = "env SPIRALDO_PRINTER='" + shared.string() + "' " SPIRALDO_PROGRAM_COMMAND " >/dev/null <";
    const std::string both = session + keys_file(typical_entries, "keys-a") + " & " + session +
                             keys_file(other_entries, "keys-b") + " & wait";
    ASSERT_EQ(testing::run_shell(both).status, 0);

    const std::string printed = contents(shared);
    int first = 0, second = 0;
    std::size_t at = 0;
    while (at < printed.size()) {
        if (printed.compare(at, report_bytes.size(), report_bytes) == 0) {
            ++first;
            at += report_bytes.size();
        } else if (printed.compare(at, other_bytes.size(), other_bytes) == 0) {
            ++second;
            at += other_bytes.size();
        } else {
            FAIL() << "a torn report at byte " << at << ":\n" << printed.substr(at, 400);
        }
    }
    EXPECT_EQ(first, reports);
    EXPECT_EQ(second, reports);
}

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
