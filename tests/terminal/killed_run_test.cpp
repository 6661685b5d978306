// A test run killed from outside leaves nothing of what its tests started:
// neither a SIGKILL to the process group of a ctest run nor a ctest timeout
// leaves a tmux server, its shell, the program or a scheduler running. The
// killed run is a ctest run of its own (a CTestTestfile.cmake written here)
// of four tests that each hold the program in a tmux pane until killed.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "harness/eventually.h"
#include "harness/private_scheduler.h"
#include "harness/process.h"
#include "harness/process_watch.h"
#include "harness/temporary_folder.h"
#include "dialogue/dialogue_in_a_pane.h"

namespace spiraldo {
namespace {

using namespace std::chrono_literals;
using namespace testing;

constexpr const char* hold_variable = "SPIRALDO_HOLD_UNTIL_KILLED";
constexpr int held_tests = 4;

// Only as part of a killed run: the program in a pane, a process group of
// the test's own and, where there is one, a scheduler, held until the test
// is killed; a file in the folder says that all of them run.
TEST(KilledRun, HoldsWhatItStartedUntilKilled) {
    const char* folder = std::getenv(hold_variable);
    if (folder == nullptr) GTEST_SKIP() << "run only by the killed-run tests";
    if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    Pane pane;
    ASSERT_TRUE(pane.shows(start_up_screen()));
    TestProcess busy("while :; do :; done");
    std::unique_ptr<PrivateScheduler> scheduler;
    if (cupsd_installed()) {
        scheduler = std::make_unique<PrivateScheduler>();
        ASSERT_TRUE(scheduler->running());
    }
    std::ofstream(std::string(folder) + "/held." + std::to_string(::getpid())) << "held\n";
    for (;;) ::pause();
}

class KilledCtestRun : public PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        if (IsSkipped()) return;
        if (std::system("command -v ctest >/dev/null 2>&1") != 0) GTEST_SKIP() << "ctest is not installed";
        ASSERT_TRUE(folder_.made());
        mark_ = "SPIRALDO_KILLED_RUN=" + folder_.path().filename().string();
    }

    // The run's tests, each with a ctest timeout of that many seconds.
    void write_tests(int timeout) const {
        std::ofstream out(folder_.path() / "CTestTestfile.cmake");
        std::string command;
        for (const std::string& word : emulated({this_program()})) command += "\"" + word + "\" ";
        for (int n = 1; n <= held_tests; ++n)
            out << "add_test(held" << n << " " << command << "--gtest_filter=KilledRun.HoldsWhatItStartedUntilKilled)\n"
                << "set_tests_properties(held" << n << " PROPERTIES TIMEOUT " << timeout << " ENVIRONMENT \""
                << hold_variable << "=" << folder_.path().string() << "\")\n";
    }
    std::unique_ptr<TestProcess> start_run() const {
        return std::make_unique<TestProcess>("cd " + shell_quoted(folder_.path().string()) + " && exec env " +
                                             mark_ + " ctest -j" + std::to_string(held_tests) + " 2>&1");
    }
    int held() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
            count += entry.path().filename().string().rfind("held.", 0) == 0;
        return count;
    }
    std::vector<RunningProcess> left() const { return processes_carrying(mark_); }
    static std::string named(const std::vector<RunningProcess>& processes) {
        std::ostringstream out;
        for (const RunningProcess& process : processes) out << " " << process.pid << " (" << process.name << ")";
        return out.str();
    }
    static int count_named(const std::vector<RunningProcess>& processes, const std::string& name) {
        int count = 0;
        for (const RunningProcess& process : processes) count += process.name == name;
        return count;
    }
    // The built program's processes, by their command line: under the
    // emulator they bear the emulator's name, as the emulated tests do.
    static int count_programs(const std::vector<RunningProcess>& processes) {
        int count = 0;
        for (const RunningProcess& process : processes)
            count += std::find(process.arguments.begin(), process.arguments.end(), SPIRALDO_BINARY) !=
                     process.arguments.end();
        return count;
    }
    // What ran while the tests held: a tmux server, its shell and the program each.
    void expect_all_running() const {
        const auto running = left();
        EXPECT_EQ(count_named(running, "tmux: server"), held_tests) << named(running);
        EXPECT_EQ(count_programs(running), held_tests) << named(running);
    }
    void expect_nothing_left() const {
        EXPECT_TRUE(eventually([&] { return left().empty(); }, 60s)) << "still running:" << named(left());
    }

    TemporaryFolder folder_{"killed-run"};
    std::string mark_;
};

TEST_F(KilledCtestRun, SIGKILLToTheRunsProcessGroupLeavesNothingRunning) {
    write_tests(600);
    const auto run = start_run();
    ASSERT_TRUE(eventually([&] { return held() == held_tests; }, 120s)) << held() << " tests held";
    expect_all_running();
    ASSERT_EQ(::kill(-run->pid(), SIGKILL), 0);
    run->finish(60s);
    expect_nothing_left();
}

TEST_F(KilledCtestRun, ACtestTimeoutLeavesNothingRunning) {
    // Long enough for the tests to hold everything on a loaded machine.
    write_tests(20);
    const auto run = start_run();
    ASSERT_TRUE(eventually([&] { return held() == held_tests; }, 20s)) << held() << " tests held";
    expect_all_running();
    const ProcessResult result = run->finish(120s);
    EXPECT_NE(result.output.find("Timeout"), std::string::npos) << result.output;
    expect_nothing_left();
}

}  // namespace
}  // namespace spiraldo
