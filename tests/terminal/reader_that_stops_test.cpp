// The program on a pseudo-terminal whose reader stops reading for good: held
// in a write, a second end signal must still end it, at once, with the
// terminal's modes given back, however full the terminal is.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "harness/eventually.h"
#include "harness/process_watch.h"
#include "harness/pseudo_terminal.h"

namespace spiraldo {
namespace {

using namespace std::chrono_literals;
using namespace testing;

// Ended, without reaping it: its wait status, or -1 while it runs.
int ended_status(pid_t pid) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != pid) return -1;
    return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

class ReaderThatStops : public ::testing::TestWithParam<int> {};

TEST_P(ReaderThatStops, ASecondEndSignalEndsTheProgramHeldInAWriteAtOnceAndGivesTheModesBack) {
    ProgramOnAPseudoTerminal program(PseudoTerminalRun{});
    ASSERT_TRUE(program.waits_for_keys());
    const pid_t pid = program.pid();
    // From here on nothing reads: changes of window size, each drawing the
    // whole screen again, until the terminal takes no more.
    bool held = false;
    for (int round = 0; round < 2000 && !held; ++round) {
        program.set_window_size(round % 2 == 0 ? 30 : 25, round % 2 == 0 ? 100 : 80);
        std::this_thread::sleep_for(2ms);
        held = in_a_write(pid) && eventually([&] { return !in_a_write(pid); }, 200ms) == false;
    }
    ASSERT_TRUE(held) << "the program was never held in a write";

    const int number = GetParam();
    ASSERT_EQ(kill(pid, number), 0);
    ASSERT_TRUE(wait_for_no_pending_signal(pid));
    EXPECT_EQ(ended_status(pid), -1) << "the first end signal ends the program in order, once it can write";
    ASSERT_EQ(kill(pid, number), 0);
    EXPECT_TRUE(eventually([&] { return ended_status(pid) != -1; }, 5s)) << "held by the second end signal";
    EXPECT_EQ(ended_status(pid), 128 + number);

    // The modes found: the terminal's line editing and echo again.
    struct termios modes {};
    ASSERT_EQ(tcgetattr(program.master(), &modes), 0);
    EXPECT_NE(modes.c_lflag & ICANON, 0u);
    EXPECT_NE(modes.c_lflag & ECHO, 0u);
    EXPECT_NE(modes.c_oflag & OPOST, 0u);
    program.exit_status();  // reaps it
}

INSTANTIATE_TEST_SUITE_P(Signals, ReaderThatStops, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& signal) { return std::string(sigabbrev_np(signal.param)); });

}  // namespace
}  // namespace spiraldo
