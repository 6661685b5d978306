// Whole calculations printed through the system's print spooler: the built
// program with SPIRALDO_PRINTER='|lp ...', and a scheduler of the test's own
// whose raw queues keep every job's bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "harness/private_scheduler.h"
#include "harness/process.h"
#include "state/run_error.h"
#include "typical_run_screens.h"

namespace spiraldo {
namespace {

namespace fs = std::filesystem;
using testing::fill_factor_screen;
using testing::menu_screen;
using testing::PrivateScheduler;
using testing::ProcessResult;
using testing::rating_and_windings_screen;
using testing::recovered_screen;
using testing::report_bytes;
using testing::shell_quoted;
using testing::typical_entries;

// The keys of a printed report that fails, the taps again, and the same
// report printed once more.
const std::string fault_then_report = typical_entries + "\\nS\\n" + "220\\n0\\n12\\n\\n\\nS\\n3\\n";

// The screen after the taps have been asked again and the keys have run out.
std::string taps_asked_again(const std::string& message) {
    return message + std::string(14, '\n') + "TENSIONI PRIMARIE < ZERO PER FINIRE >\n\nV 1 =\n\f\n";
}

class SpoolerRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::cupsd_installed()) GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
        scheduler_ = std::make_unique<PrivateScheduler>();
        ASSERT_TRUE(scheduler_->running())
            << testing::file_contents(scheduler_->folder() / "log/cupsd.out")
            << testing::file_contents(scheduler_->folder() / "log/error_log");
        ASSERT_TRUE(scheduler_->add_queue("test"));
    }

    ProcessResult run(const std::string& keys, const std::string& printer) const {
        return testing::run_with_input(keys, scheduler_->environment() + "SPIRALDO_PRINTER=" + shell_quoted(printer) + " ");
    }
    std::string folder() const { return scheduler_->folder().string(); }

    std::unique_ptr<PrivateScheduler> scheduler_;
};

TEST_F(SpoolerRun, TwoReportsAreTwoJobsEachAsAPrinterFileGetsIt) {
    const std::string keys = typical_entries + "\\nS\\n" + typical_entries + "\\ns\\n3\\n";
    const fs::path file = scheduler_->folder() / "reports.txt";
    const ProcessResult to_file = run(keys, file.string());
    const std::string printed = testing::file_contents(file);
    ASSERT_EQ(printed.size() % 2, 0u);

    const ProcessResult spooled = run(keys, "|lp -d test");
    EXPECT_EQ(spooled.status, 0);
    // Nothing from the spooler ("request id is ...") reaches the screen.
    EXPECT_EQ(spooled.output, to_file.output);
    ASSERT_TRUE(scheduler_->idle("test"));
    const std::string half = printed.substr(0, printed.size() / 2);
    EXPECT_EQ(printed, half + half);
    EXPECT_EQ(scheduler_->jobs("test"), (std::vector<std::string>{half, half}));
}

// A report comes to the spooler on its standard input, which names the job
// "(stdin)"; lp's own option gives it a title, which a PDF printer takes for
// the name of its file.
TEST_F(SpoolerRun, JobIsTitledByTheSpoolersOwnOption) {
    const std::string keys = typical_entries + "\\nS\\n3\\n";
    EXPECT_EQ(run(keys, "|lp -d test").status, 0);
    EXPECT_EQ(run(keys, "|lp -d test -t trasformatore-100VA").status, 0);
    ASSERT_TRUE(scheduler_->idle("test"));
    EXPECT_EQ(scheduler_->titles("test"), (std::vector<std::string>{"(stdin)", "trasformatore-100VA"}));
    EXPECT_EQ(scheduler_->jobs("test"), (std::vector<std::string>{report_bytes, report_bytes}));
}

struct SpoolerFault {
    const char* label;
    const char* failing_command;  // what the command does the first time
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const SpoolerFault& c) { return out << c.label; }

class SpoolerFaultInAWholeRun : public SpoolerRun, public ::testing::WithParamInterface<SpoolerFault> {};

// The command fails the first time and prints the second: the fault's message
// on row 1 and the taps again, then the next report is one whole job.
TEST_P(SpoolerFaultInAWholeRun, SaysWhyAndTheNextReportIsPrinted) {
    ASSERT_TRUE(scheduler_->add_queue("closed", false));
    const std::string mark = shell_quoted(folder() + "/failed once");
    const std::string command = "|if [ -e " + mark + " ]; then lp -d test; else touch " + mark + "; " +
                                GetParam().failing_command + "; fi";
    const ProcessResult result = run(fault_then_report, command);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, menu_screen("1") + rating_and_windings_screen + fill_factor_screen("  S") +
                                 recovered_screen(GetParam().message) + fill_factor_screen("  S") + menu_screen("3"));
    ASSERT_TRUE(scheduler_->idle("test"));
    EXPECT_EQ(scheduler_->jobs("test"), std::vector<std::string>{report_bytes});
    EXPECT_TRUE(scheduler_->jobs("closed").empty());
}

// The spooler's own faults; what each way a command ends means for a job
// (a failure, a missing program, one that does not read, one killed) is the
// print command device's table.
INSTANTIATE_TEST_SUITE_P(
    Faults, SpoolerFaultInAWholeRun,
    ::testing::Values(SpoolerFault{"NoSuchQueue", "lp -d nosuch", message::device_unavailable},
                      SpoolerFault{"QueueRejectingJobs", "lp -d closed", message::device_unavailable}));

TEST_F(SpoolerRun, StoppedSchedulerIsUnavailable) {
    scheduler_->stop();
    const ProcessResult result = run(typical_entries + "\\nS\\n", "|lp -d test");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, menu_screen("1") + rating_and_windings_screen + fill_factor_screen("  S") +
                                 taps_asked_again(message::device_unavailable));
}

// A run error in the middle of a printed report (a negative current has no
// square root) abandons its job before the spooler has it: only the next
// report is queued.
TEST_F(SpoolerRun, AbandonedReportIsNeverQueued) {
    const ProcessResult result =
        run("1\\n100\\n220\\n0\\n12\\n-3\\n0\\n\\nS\\n" "220\\n0\\n12\\n\\n\\nS\\n3\\n", "|lp -d test");
    EXPECT_EQ(result.status, 0);
    const std::string ending =
        recovered_screen(message::illegal_call) + fill_factor_screen("  S") + menu_screen("3");
    ASSERT_GE(result.output.size(), ending.size());
    EXPECT_EQ(result.output.substr(result.output.size() - ending.size()), ending);
    ASSERT_TRUE(scheduler_->idle("test"));
    EXPECT_EQ(scheduler_->jobs("test"), std::vector<std::string>{report_bytes});
    // The scheduler never heard of the abandoned one.
    const std::string every_job = scheduler_->run("lpstat -W all -o test");
    EXPECT_EQ(std::count(every_job.begin(), every_job.end(), '\n'), 1) << every_job;
}

// With SPIRALDO_PRINTER unset and no parallel port, the reports go to the
// spooler: the lp found first on the PATH (here one of the test's own).
TEST(DefaultPrinter, WithoutAParallelPortIsTheSpooler) {
    if (fs::exists("/dev/lp0")) GTEST_SKIP() << "this machine has /dev/lp0";
    const testing::TemporaryFolder made("default");
    ASSERT_TRUE(made.made());
    const fs::path& folder = made.path();
    const fs::path lp = folder / "lp";
    std::ofstream(lp) << "#!/bin/sh\necho \"$#\" > " << shell_quoted((folder / "arguments").string()) << "\ncat > "
                      << shell_quoted((folder / "job").string()) << "\necho 'request id is default-1 (0 file(s))'\n";
    fs::permissions(lp, fs::perms::owner_all);

    const ProcessResult result = testing::run_with_input(
        typical_entries + "\\nS\\n3\\n", "env -u SPIRALDO_PRINTER PATH=" + shell_quoted(folder.string()) + ":\"$PATH\" ");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, menu_screen("1") + rating_and_windings_screen + fill_factor_screen("  S") +
                                 menu_screen("3"));
    EXPECT_EQ(testing::file_contents(folder / "arguments"), "0\n");
    EXPECT_EQ(testing::file_contents(folder / "job"), report_bytes);
}

}  // namespace
}  // namespace spiraldo
