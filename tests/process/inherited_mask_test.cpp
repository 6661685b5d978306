// The program started with the end signals blocked (a mask inherited from a
// parent that blocked them around its fork and exec): it sets the mask it
// needs at its start, so that they still end it, in plain text mode and on a
// terminal.

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>

#include <unistd.h>

#include "harness/eventually.h"
#include "harness/process.h"
#include "harness/pseudo_terminal.h"
#include "process/signals_blocked.h"

namespace spiraldo {
namespace {

using namespace testing;

sigset_t end_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&set, number);
    return set;
}

class InheritedMask : public ::testing::TestWithParam<int> {};

TEST_P(InheritedMask, TheEndSignalsStillEndTheProgramInPlainTextMode) {
    int keys[2];
    ASSERT_EQ(pipe2(keys, O_CLOEXEC), 0);
    std::optional<TestProcess> program;
    {
        const SignalsBlocked inherited(end_signals());
        program.emplace(program_arguments(), keys[0]);
    }
    close(keys[0]);
    ASSERT_TRUE(eventually([&] { return waits_in_a_system_call(program->pid()); }));
    ASSERT_EQ(kill(program->pid(), GetParam()), 0);
    const ProcessResult result = program->finish(keyed_run_time_limit);
    close(keys[1]);
    // SIGINT is the break key in this mode: the end, as the break key's;
    // then the program ends by the signal.
    EXPECT_EQ(result.signal, GetParam()) << result.output;
}

TEST_P(InheritedMask, TheEndSignalsStillEndTheProgramOnATerminal) {
    std::optional<ProgramOnAPseudoTerminal> program;
    {
        const SignalsBlocked inherited(end_signals());
        program.emplace(PseudoTerminalRun{});
    }
    ASSERT_TRUE(program->waits_for_keys());
    ASSERT_EQ(kill(program->pid(), GetParam()), 0);
    EXPECT_EQ(program->exit_status(), 128 + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, InheritedMask, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& signal) { return std::string(sigabbrev_np(signal.param)); });

}  // namespace
}  // namespace spiraldo
