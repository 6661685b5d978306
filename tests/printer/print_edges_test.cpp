// A print at the edges of the process: the terminal hung up while the program
// waits for the print command under nohup, and a print command whose guard
// cannot be started (no process left to the user).

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

#include "harness/eventually.h"
#include "harness/private_scheduler.h"
#include "harness/process.h"
#include "harness/process_watch.h"
#include "harness/pseudo_terminal.h"
#include "harness/temporary_folder.h"
#include "printer/print_command_device.h"
#include "process/child_groups.h"
#include "state/run_error.h"

namespace spiraldo {
namespace {

using namespace std::chrono_literals;
using namespace testing;

// The typical run up to its report, printed.
constexpr const char* keys_to_print = "1\r100\r220\r0\r12\r\r\rS\r";

// Under nohup SIGHUP never comes: the hang-up is seen by the wait for the
// command, which watches the terminal as the wait for a key does, and the
// program ends at once with the command's group killed, not when the
// command has ended or timed out.
TEST(PrintEdges, AHangUpWhileTheCommandRunsEndsTheProgramAtOnceUnderNohup) {
    const TemporaryFolder folder("hangup-print");
    ASSERT_TRUE(folder.made());
    const std::string group_file = (folder.path() / "group").string();
    const std::string command = "|echo $$ > '" + group_file + "'; cat > /dev/null; sleep 60";
    ASSERT_EQ(setenv("SPIRALDO_PRINTER", command.c_str(), 1), 0);
    PseudoTerminalRun run;
    run.hangup_ignored = true;
    ProgramOnAPseudoTerminal program(run);
    unsetenv("SPIRALDO_PRINTER");
    ASSERT_TRUE(program.waits_for_keys());
    program.type(keys_to_print);
    ASSERT_TRUE(eventually([&] { return !file_contents(group_file).empty(); }));
    const pid_t group = std::stoi(file_contents(group_file));
    // The report written, the program waits for the command's end: every
    // key was typed at once, so its only wait now is the command's.
    ASSERT_TRUE(eventually([&] { return waits_in_a_system_call(program.pid()); }));

    const auto hung_up = std::chrono::steady_clock::now();
    program.hang_up();
    EXPECT_EQ(program.exit_status(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - hung_up, 5s);
    EXPECT_TRUE(running_in_group(group).empty());
}

// A user with no process to spare: the command's shell can be started, its
// guard cannot. The report must not go out unguarded: it fails as a printer
// that cannot be opened, and nothing of it is left running.
TEST(PrintEdges, APrintWhoseGuardCannotBeStartedDoesNotStart) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to take another user's process limit";
    const ChildResult result = in_a_child([]() -> std::string {
        // A user of its own, which runs nothing else: this process and the
        // shell are its two processes.
        const uid_t user = 40000 + static_cast<uid_t>(getpid() % 20000);
        const struct rlimit two = {2, 2};
        if (setrlimit(RLIMIT_NPROC, &two) != 0 || setresgid(user, user, user) != 0 || setresuid(user, user, user) != 0)
            return "no user of its own";
        PrintCommandDevice device("cat > /dev/null");
        try {
            device.open();
        } catch (const RunError& error) {
            if (error.text() != std::string(message::device_unavailable)) return "another fault: " + error.text();
            if (device.process() != -1 || child_groups_noted() != 0) return "a process left";
            return "";
        }
        return "printed unguarded";
    });
    EXPECT_TRUE(result.exited_cleanly);
    EXPECT_EQ(result.text, "");
}

}  // namespace
}  // namespace spiraldo
