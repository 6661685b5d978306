// The printer as a command run through the shell: each report one command,
// its verdict a printer fault, and no process left behind.

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "harness/private_scheduler.h"
#include "harness/temporary_folder.h"
#include "state/run_error.h"
#include "console/printer.h"
#include "harness/process_watch.h"
#include "printer/print_command_device.h"
#include "process/child_groups.h"

namespace spiraldo {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using testing::eventually;
using testing::file_contents;

const std::string report = "\r\nCALCOLI RELATIVI AD UN TRASFORMATORE\r\n\r\nV = 0 - 220 I = .45 A\r\n\r\n\r\n\r\n";

class PrintCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // As the program does when it starts.
        std::signal(SIGPIPE, SIG_IGN);
        std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_TRUE(folder_.made());
    }
    std::string path(const char* name) const { return (folder_.path() / name).string(); }

    testing::TemporaryFolder folder_{"command"};
};

// The text of the run error the action raises, or "printed".
std::string outcome(const std::function<void()>& action) {
    try {
        action();
    } catch (const RunError& error) {
        return error.text();
    }
    return "printed";
}

// A process that has ended and been reaped.
bool reaped(pid_t process) { return !testing::process_exists(process); }

struct VerdictCase {
    const char* label;
    const char* command;
    const char* message;  // nullptr: the job is printed
};

std::ostream& operator<<(std::ostream& out, const VerdictCase& c) { return out << c.label; }

class CommandVerdict : public PrintCommandTest, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(CommandVerdict, IsThePrinterFaultAndLeavesNoProcess) {
    PrintCommandDevice device(GetParam().command);
    pid_t process = -1;
    const std::string result = outcome([&] {
        device.open();
        process = device.process();
        device.write(report);
        device.end_job();
    });
    EXPECT_EQ(result, GetParam().message ? GetParam().message : "printed");
    ASSERT_GT(process, 0);
    EXPECT_TRUE(reaped(process));
    EXPECT_EQ(device.process(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandVerdict,
    ::testing::Values(VerdictCase{"ReadsTheWholeReport", "cat > /dev/null", nullptr},
                      VerdictCase{"ExitsWithAFailure", "cat > /dev/null; exit 3", message::device_unavailable},
                      VerdictCase{"False", "false", message::device_unavailable},
                      VerdictCase{"MissingProgram", "/nonexistent", message::device_unavailable},
                      VerdictCase{"ExitsWithoutReading", "true", message::device_io_error},
                      VerdictCase{"ReadsOnlyItsFirstLine", "read -r line", message::device_io_error},
                      VerdictCase{"KilledBySignal", "kill -KILL $$", message::device_io_error}));

TEST_F(PrintCommandTest, NoCommandAtAllIsUnavailable) {
    PrintCommandDevice device("  ");
    EXPECT_EQ(outcome([&] { device.open(); }), message::device_unavailable);
    EXPECT_EQ(device.process(), -1);
}

TEST_F(PrintCommandTest, EachReportIsACommandOfItsOwnThatGetsTheBytesUnchanged) {
    PrintCommandDevice device("cat >> '" + path("jobs") + "'");
    device.open();
    const pid_t first = device.process();
    device.write(report);
    device.end_job();
    device.open();
    EXPECT_NE(device.process(), first);
    device.write("second\r\n");
    device.end_job();
    EXPECT_EQ(file_contents(path("jobs")), report + "second\r\n");
}

TEST_F(PrintCommandTest, CommandRunsWithoutTheTerminalAndWithTheSignalsAtTheirDefaults) {
    // Each probe in a pipeline, so that the shell's own descriptors stay as they are.
    PrintCommandDevice device("readlink /proc/$$/fd/1 /proc/$$/fd/2 | cat > '" + path("outputs") +
                              "'; grep SigIgn /proc/$$/status | cat > '" + path("ignored") + "'; cat > /dev/null");
    device.open();
    device.write(report);
    device.end_job();
    EXPECT_EQ(file_contents(path("outputs")), "/dev/null\n/dev/null\n");
    std::istringstream ignored(file_contents(path("ignored")));
    std::string label;
    unsigned long long mask = ~0ull;
    ignored >> label >> std::hex >> mask;
    EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u);
    EXPECT_EQ(mask & (1ull << (SIGXFSZ - 1)), 0u);
}

TEST_F(PrintCommandTest, AbandonedJobIsKilledBeforeItsInputIsClosed) {
    // Given the end of its input, the command would hand the job over.
    PrintCommandDevice device("cat > '" + path("job.part") + "' && mv '" + path("job.part") + "' '" + path("job") + "'");
    device.open();
    const pid_t process = device.process();
    device.write(report);
    device.close();
    EXPECT_TRUE(reaped(process));
    EXPECT_FALSE(fs::exists(path("job")));
}

TEST_F(PrintCommandTest, WhatTheCommandLeavesRunningEndsWithIt) {
    PrintCommandDevice device("sleep 60 & echo $! > '" + path("left") + "'; cat > /dev/null");
    device.open();
    device.write(report);
    device.end_job();
    const pid_t left = std::stoi(file_contents(path("left")));
    EXPECT_TRUE(eventually([&] { return testing::process_gone(left); }));
}

TEST_F(PrintCommandTest, CommandThatDoesNotEndInTimeIsKilled) {
    // It takes the report into the pipe and never ends.
    PrintCommandDevice waiting("exec sleep 60", milliseconds(100));
    waiting.open();
    pid_t process = waiting.process();
    waiting.write(report);
    EXPECT_EQ(outcome([&] { waiting.end_job(); }), message::device_timeout);
    EXPECT_TRUE(reaped(process));

    // It never reads, and the report is more than the pipe holds.
    waiting.open();
    process = waiting.process();
    EXPECT_EQ(outcome([&] { waiting.write(std::string(1 << 20, 'x')); }), message::device_timeout);
    EXPECT_TRUE(reaped(process));
    EXPECT_EQ(waiting.process(), -1);
}

TEST_F(PrintCommandTest, CommandThatEndsWhileTheReportIsWrittenIsNotWaitedFor) {
    // More than the pipe holds: the writer must notice that nobody will read it.
    PrintCommandDevice device("true");
    device.open();
    EXPECT_EQ(outcome([&] { device.write(std::string(1 << 20, 'x')); }), message::device_io_error);
    EXPECT_EQ(device.process(), -1);
}

TEST_F(PrintCommandTest, TheRunningCommandsGroupIsNotedForTheSignalHandlersUntilItIsGone) {
    PrintCommandDevice device("cat > /dev/null");
    EXPECT_EQ(child_groups_noted(), 0u);
    device.open();
    EXPECT_TRUE(child_group_noted(device.process()));
    EXPECT_EQ(child_groups_noted(), 1u);
    device.write(report);
    device.end_job();
    EXPECT_EQ(child_groups_noted(), 0u);
    device.open();
    device.close();
    EXPECT_EQ(child_groups_noted(), 0u);
}

// What a keyboard does while the printer waits: here, a break key or a request
// to end that comes at the watch's given look.
class WatchThatRaises : public WaitWatch {
public:
    WatchThatRaises(int looks_before, bool end) : looks_before_(looks_before), end_(end) {}
    void look_meanwhile() override {
        if (looks_++ < looks_before_) return;
        if (end_) throw InputEnded{};
        throw BreakKeyPressed{};
    }
    int looks() const { return looks_; }

private:
    int looks_before_;
    bool end_;
    int looks_ = 0;
};

std::string interruption(const std::function<void()>& action) {
    try {
        action();
    } catch (const BreakKeyPressed&) {
        return "break";
    } catch (const InputEnded&) {
        return "end";
    }
    return "not cut short";
}

// The wait for a command that does not end, and the wait for one that takes
// none of its input, give way to the watch at once and leave no process;
// the command never sees the end of its input.
TEST_F(PrintCommandTest, WaitsGiveWayToTheWatchAndAbandonTheJob) {
    const std::string mark = path("saw the end");
    const std::string command = "read -r line; sleep 60; cat > /dev/null; touch '" + mark + "'";
    PrintCommandDevice device(command);
    WatchThatRaises watch(3, false);
    device.watch_waits(&watch);
    device.open();
    pid_t process = device.process();
    device.write(report);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(interruption([&] { device.end_job(); }), "break");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(reaped(process));
    EXPECT_EQ(device.process(), -1);
    EXPECT_EQ(child_groups_noted(), 0u);

    // More than the pipe holds, to a command that reads only its first line.
    WatchThatRaises ending(3, true);
    device.watch_waits(&ending);
    device.open();
    process = device.process();
    EXPECT_EQ(interruption([&] { device.write("x\n" + std::string(1 << 20, 'x')); }), "end");
    EXPECT_TRUE(reaped(process));
    EXPECT_EQ(device.process(), -1);
    EXPECT_FALSE(fs::exists(mark));
}

}  // namespace
}  // namespace spiraldo
