// A test run killed from outside leaves nothing of what its tests started:
// neither a SIGKILL to the process group of a ctest run nor a ctest timeout
// leaves a tmux server, its shell, the program or a scheduler running. The
// killed run is a ctest run of its own (a CTestTestfile.cmake written here)
// of four tests that each hold the program in a tmux pane, and a child
// forked without a program, until killed.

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
#include "harness/process_start.h"
#include "harness/process_watch.h"
#include "harness/temporary_folder.h"
#include "dialogue/dialogue_in_a_pane.h"

namespace spiraldo {
namespace {

using namespace std::chrono_literals;
using namespace testing;

constexpr const char* hold_variable = "SPIRALDO_HOLD_UNTIL_KILLED";
constexpr int held_tests = 4;

// A child forked without a program that waits for ever, and the file
// held.PID in the folder that names it (its id and start) for the killed
// run's test to look for.
bool fork_a_child_named_in(const char* folder) {
    const pid_t forked = start_in_a_child([] {
        for (;;) ::pause();
        return 0;
    });
    if (forked <= 0) return false;
    std::ofstream(std::string(folder) + "/held." + std::to_string(::getpid()))
        << forked << " " << start_time_of(forked) << "\n";
    return true;
}

// Only as part of a killed run: the program in a pane, a process group of
// the test's own, a child forked without a program (which holds every
// descriptor the test holds and carries no mark /proc shows) and, where
// there is one, a scheduler, held until the test is killed; a file in the
// folder says that all of them run, and names the forked child.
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
    ASSERT_TRUE(fork_a_child_named_in(folder));
    for (;;) ::pause();
}

// Only as part of a killed run: a test that passes and ends while a child it
// forked without a program still runs; a file in the folder names the child.
TEST(KilledRun, EndsWithAForkedChildRunning) {
    const char* folder = std::getenv(hold_variable);
    if (folder == nullptr) GTEST_SKIP() << "run only by the killed-run tests";
    ASSERT_TRUE(fork_a_child_named_in(folder));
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
    // The marked processes still running, and the forked children the held
    // tests named that are still the processes they named.
    std::vector<RunningProcess> left() const {
        std::vector<RunningProcess> running = processes_carrying(mark_);
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            if (entry.path().filename().string().rfind("held.", 0) != 0) continue;
            pid_t pid = 0;
            std::string start;
            std::ifstream(entry.path()) >> pid >> start;
            if (pid > 0 && !start.empty() && start_time_of(pid) == start) running.push_back({pid, "forked child", {}});
        }
        return running;
    }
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
    // What is left is named, then ended, so that a failure leaves nothing
    // behind either.
    void expect_nothing_left() const {
        if (eventually([&] { return left().empty(); }, 60s)) return;
        const auto running = left();
        ADD_FAILURE() << "still running:" << named(running);
        for (const RunningProcess& process : running) ::kill(process.pid, SIGKILL);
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

// The forked child holds every descriptor of the test, its standard output
// too (here /dev/null, which no reader waits on): only the test process's
// own end may tell the watchdog that the test has gone.
TEST_F(KilledCtestRun, ATestThatEndsBeforeTheChildItForkedLeavesNothingRunning) {
    std::string command;
    for (const std::string& word : emulated({this_program()})) command += shell_quoted(word) + " ";
    TestProcess test("exec env " + mark_ + " " + hold_variable + "=" + shell_quoted(folder_.path().string()) + " " +
                     command + "--gtest_filter=KilledRun.EndsWithAForkedChildRunning >/dev/null 2>&1");
    EXPECT_EQ(test.finish(60s).status, 0);
    ASSERT_EQ(held(), 1);
    expect_nothing_left();
}

}  // namespace
}  // namespace spiraldo
