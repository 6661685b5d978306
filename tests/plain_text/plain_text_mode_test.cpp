// The program as a process with its standard input and output redirected.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "plain_text/plain_text_display.h"
#include "harness/eventually.h"
#include "harness/process.h"
#include "harness/process_watch.h"
#include "harness/temporary_folder.h"
#include "dialogue/start_up_screen.h"

namespace spiraldo {
namespace {

using testing::ProcessResult;
using testing::run_with_input;
using testing::wait_for_no_pending_signal;
using testing::wait_for_system_call;

const std::string menu_rows = testing::start_up_text_above_the_question();

struct KeysCase {
    const char* label;
    const char* keys;    // printf's format
    const char* answer;  // what stands after the menu's question at the end
};

std::ostream& operator<<(std::ostream& out, const KeysCase& c) { return out << c.label; }

class PlainTextKeys : public ::testing::TestWithParam<KeysCase> {};

// The program ends by itself, with status 0, having written its last screen.
TEST_P(PlainTextKeys, WriteTheLastScreenAndEndWithStatusZero) {
    const ProcessResult result = run_with_input(GetParam().keys);
    ASSERT_EQ(result.status, 0);  // not killed at the deadline
    EXPECT_EQ(result.output, menu_rows + "          QUALE ?" + GetParam().answer + "\n\f\n");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PlainTextKeys,
    ::testing::Values(KeysCase{"ChoiceThree", "3\\n", "    3"},
                      // The refused 4 stays as the default of the menu asked again.
                      KeysCase{"EndOfInputAfterARefusedChoice", "4\\n\\n", "   4"},
                      KeysCase{"ClosedInput", "", ""},
                      KeysCase{"CarriageReturnsBeforeNewlinesAreDropped", "4\\r\\n3\\r\\n", "   4 3"},
                      KeysCase{"BreakKey", "1\\003", "    1*Interruzione*"},
                      // A lone carriage return is Enter, and the 3 after it is still typed.
                      KeysCase{"LoneCarriageReturnBeforeAByte", "4\\r3\\n", "   4 3"},
                      // Enter once, then the end of the input: no Enter for ever after.
                      KeysCase{"CarriageReturnAtTheEndOfInput", "4\\r", "   4"}));

// A standard input that cannot be read (closed, or a folder): no key will
// come, and the program ends at once, as at the end of its input.
TEST(PlainTextMode, AnInputThatCannotBeReadEndsTheProgramAtOnceWithStatusZero) {
    for (const char* redirection : {"<&-", "</"}) {
        const ProcessResult result =
            testing::run_shell(std::string("exec ") + SPIRALDO_PROGRAM_COMMAND " " + redirection, std::chrono::seconds(10));
        EXPECT_EQ(result.status, 0) << redirection;
        EXPECT_EQ(result.output, menu_rows + "          QUALE ?\n\f\n") << redirection;
    }
}

// Starts the program with a pipe for its keys that stays open, waits until it
// waits for them, sends the signal, and gives what it wrote.
ProcessResult signal_at_the_menu(int number) {
    int keys[2];
    if (pipe2(keys, O_CLOEXEC) != 0) return {{}, -1};
    testing::TestProcess program("exec " SPIRALDO_PROGRAM_COMMAND, keys[0]);
    close(keys[0]);
    wait_for_system_call(program.pid(), "ppoll");
    kill(program.pid(), number);
    const ProcessResult result = program.finish();
    close(keys[1]);
    return result;
}

// After the orderly end the program ends by the signal, as its parent expects.
TEST(PlainTextMode, SigintAtAQuestionIsTheBreakKey) {
    const ProcessResult result = signal_at_the_menu(SIGINT);
    EXPECT_EQ(result.signal, SIGINT);
    EXPECT_EQ(result.output, menu_rows + "          QUALE ?    *Interruzione*\n\f\n");
}

TEST(PlainTextMode, SigtermAndSighupAtAQuestionEndTheProgramInOrder) {
    for (int number : {SIGTERM, SIGHUP}) {
        const ProcessResult result = signal_at_the_menu(number);
        EXPECT_EQ(result.signal, number);
        EXPECT_EQ(result.output, menu_rows + "          QUALE ?\n\f\n") << number;
    }
}

// A shell's loop over two runs, each waiting for keys on the same open pipe,
// which is closed after the signal. SIGINT to the whole job, as a terminal's
// Ctrl+C sends it, ends the first run with the break and stops the loop: the
// shell sees the run die of it. SIGTERM to the first run gives status 143,
// and the loop goes on to the second, which ends with its input.
TEST(PlainTextMode, AShellLoopOverRunsStopsAtTheFirstSigint) {
    const testing::TemporaryFolder folder("loop");
    ASSERT_TRUE(folder.made());
    const std::string runs = (folder.path() / "runs").string();
    const std::string statuses = (folder.path() / "statuses").string();
    struct Case {
        int signal;
        bool to_the_job;
        std::string statuses;
    };
    for (const Case& one : {Case{SIGINT, true, ""}, Case{SIGTERM, false, "143\n0\n"}}) {
        unlink(runs.c_str());
        unlink(statuses.c_str());
        int keys[2];
        ASSERT_EQ(pipe2(keys, O_CLOEXEC), 0);
        const std::string script = "for i in 1 2; do sh -c 'echo $$ >> \"$1\"; exec $2' sh '" + runs + "' '" +
                                   SPIRALDO_PROGRAM_COMMAND "'; echo $? >> '" + statuses + "'; done";
        testing::TestProcess loop(std::vector<std::string>{"bash", "-c", script}, keys[0]);
        close(keys[0]);
        ASSERT_TRUE(testing::eventually([&] { return !testing::file_contents(runs).empty(); }));
        const pid_t run = std::stoi(testing::file_contents(runs));
        wait_for_system_call(run, "ppoll");
        kill(one.to_the_job ? -loop.pid() : run, one.signal);
        ASSERT_TRUE(testing::eventually([&] { return kill(run, 0) != 0; })) << one.signal;
        close(keys[1]);
        const ProcessResult result = loop.finish();
        EXPECT_EQ(testing::file_contents(statuses), one.statuses) << one.signal;
        const std::string started = testing::file_contents(runs);
        EXPECT_EQ(std::count(started.begin(), started.end(), '\n'), one.to_the_job ? 1 : 2) << one.signal;
        EXPECT_EQ(result.signal, one.to_the_job ? SIGINT : 0) << one.signal;
    }
}

TEST(PlainTextMode, AReaderOfTheOutputThatGoesAwayDoesNotChangeTheStatus) {
    // A hundred typical runs write far more than a pipe holds; the reader
    // takes one byte and goes while the program is still writing.
    const std::string command =
        "bash -c 'for i in $(seq 100); do printf \"1\\n100\\n220\\n0\\n12\\n\\n\\n\\n\\n\"; done | " SPIRALDO_PROGRAM_COMMAND
        " | head -c 1 >/dev/null; echo ${PIPESTATUS[1]}'";
    EXPECT_EQ(testing::run_shell(command).output, "0\n");
}

TEST(PlainTextDisplay, WritesRowsThatScrollOffAndNothingForAnEmptyScreen) {
    ScreenModel screen;
    char* text = nullptr;
    std::size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    {
        PlainTextDisplay display(screen, out);
        screen.clear();  // nothing on the screen: nothing written
        screen.put('A');
        screen.new_line();
        for (int i = 0; i < 23; ++i) screen.new_line();  // row 1 scrolls off once
        screen.put('B');
        display.finish(screen);
    }
    fclose(out);
    std::string written(text, size);
    free(text);
    EXPECT_EQ(written, "A\n" + std::string(23, '\n') + "B\n\f\n");
}

}  // namespace
}  // namespace spiraldo

namespace spiraldo {
namespace {

using testing::run_shell;

TEST(StandardOutput, ThatCannotBeWrittenIsReportedWithStatusOne) {
    const std::pair<const char*, const char*> cases[] = {
        {">/dev/full", "No space left on device"},
        {">&-", "Bad file descriptor"},
    };
    for (const auto& [redirection, reason] : cases) {
        const ProcessResult result = run_shell(SPIRALDO_PROGRAM_COMMAND " </dev/null " + std::string(redirection));
        EXPECT_EQ(result.status, 1) << redirection;
        EXPECT_EQ(result.output, std::string("spiraldo: standard output: ") + reason + "\n") << redirection;
    }
}

TEST(StandardOutput, AReaderThatGoesAwayEndsTheProgramAsTheEndOfInputWould) {
    // Endless keys: the program only ends because nobody reads any more.
    const ProcessResult result = run_shell(
        "bash -c 'e=$(mktemp); yes 1 | " SPIRALDO_PROGRAM_COMMAND " 2>\"$e\" | head -3; s=${PIPESTATUS[1]}; cat \"$e\"; "
        "rm -f \"$e\"; echo status $s'",
        std::chrono::seconds(20));
    const std::string first_rows = "\n" + testing::start_up_rows[1] + "\n\n";
    EXPECT_EQ(result.output, first_rows + "status 0\n");
}

// Twenty typical runs, each report printed into a file, with a standard
// output whose first write fails: a full disk, and a pipe whose reader went
// before the program started. The program ends at that write, at the menu's
// answer: nothing is computed or printed after it.
TEST(StandardOutput, TheWriteThatFailsEndsTheProgramThereAndNoReportFollows) {
    testing::TemporaryFolder folder("failing-output");
    ASSERT_TRUE(folder.made());
    const std::string keys = (folder.path() / "keys").string();
    const std::string printed = (folder.path() / "printed").string();
    {
        std::ofstream out(keys);
        for (int i = 0; i < 20; ++i) out << "1\n100\n220\n0\n12\n\n\nS\n";
    }
    int unread[2];
    ASSERT_EQ(pipe(unread), 0);
    close(unread[0]);
    struct Case {
        std::string redirection;
        int status;
        std::string said;
    };
    const Case cases[] = {
        {">/dev/full", 1, "spiraldo: standard output: No space left on device\n"},
        {">&" + std::to_string(unread[1]), 0, ""},
    };
    for (const Case& c : cases) {
        std::remove(printed.c_str());
        const ProcessResult result = run_shell("SPIRALDO_PRINTER='" + printed + "' exec " SPIRALDO_PROGRAM_COMMAND " <'" +
                                               keys + "' 2>&1 " + c.redirection);
        EXPECT_EQ(result.status, c.status) << c.redirection;
        EXPECT_EQ(result.output, c.said) << c.redirection;
        EXPECT_FALSE(std::ifstream(printed).good()) << c.redirection << ": a report was printed";
    }
    close(unread[1]);
}

// The bytes waiting in the pipe of the program's output.
int unread_output(const testing::TestProcess& program) {
    int waiting = 0;
    ioctl(program.output_fd(), FIONREAD, &waiting);
    return waiting;
}

// Until the pipe of its output (64 KiB, which the test does not read) takes
// no more and the program waits in a write. The screens since the last
// report come in one write, less than half a page in the typical run, which
// a pipe adds to its last page where it fits: a full pipe may hold less than
// its size, though never less than half of it.
void wait_until_held_in_a_write(const testing::TestProcess& program) {
    testing::eventually([&] { return unread_output(program) > 32768; });
    wait_for_system_call(program.pid(), "write");
}

// A run of typical calculations in a file, as the keys.
std::string typical_runs_file(int runs) {
    char name[] = "/tmp/spiraldo-keys-XXXXXX";
    const int fd = mkstemp(name);
    std::string keys;
    for (int i = 0; i < runs; ++i) keys += "1\n100\n220\n0\n12\n\n\n\n\n";
    const ssize_t written = write(fd, keys.data(), keys.size());
    close(fd);
    EXPECT_EQ(written, static_cast<ssize_t>(keys.size()));
    return name;
}

// A signal while standard output is blocked (a slow reader): every byte
// written arrives, and the program then ends as the signal asks.
TEST(StandardOutput, ASignalWhileWritingToASlowReaderLosesNothing) {
    const std::string keys = typical_runs_file(300);
    const std::string command = std::string("exec ") + SPIRALDO_PROGRAM_COMMAND " <" + keys;
    const std::string whole = run_shell(command).output;
    for (int number : {SIGTERM, SIGINT}) {
        testing::TestProcess program(command);
        wait_until_held_in_a_write(program);
        const std::size_t held = static_cast<std::size_t>(unread_output(program));
        kill(program.pid(), number);
        // Only once the signal has been taken is the pipe read.
        wait_for_no_pending_signal(program.pid());
        const ProcessResult result = program.finish();
        EXPECT_EQ(result.signal, number);
        // Up to its last screen, what the program wrote is the start of the
        // whole transcript; the last screen is the start of the next screen
        // there, up to the cursor where the signal ended the program.
        ASSERT_GT(result.output.size(), 3u) << number;
        const std::size_t last = result.output.rfind("\f\n", result.output.size() - 3);
        ASSERT_NE(last, std::string::npos) << number;
        const std::string before = result.output.substr(0, last + 2);
        EXPECT_GT(before.size(), held) << number;
        EXPECT_TRUE(whole.compare(0, before.size(), before) == 0) << number;
        std::string last_screen = result.output.substr(last + 2);
        ASSERT_EQ(last_screen.substr(last_screen.size() - 3), "\n\f\n") << number;
        last_screen.resize(last_screen.size() - 3);
        const std::string interrupted = "*Interruzione*";
        const bool broken = last_screen.size() >= interrupted.size() &&
                            last_screen.compare(last_screen.size() - interrupted.size(), std::string::npos,
                                                interrupted) == 0;
        EXPECT_EQ(broken, number == SIGINT) << last_screen;
        if (broken) last_screen.resize(last_screen.size() - interrupted.size());
        // The empty rows down to the cursor (below a report, whose wait for
        // Enter the signal may meet) are left out of a screen with nothing
        // below them, as the whole transcript has that screen.
        while (!last_screen.empty() && last_screen.back() == '\n') last_screen.pop_back();
        EXPECT_TRUE(whole.compare(before.size(), last_screen.size(), last_screen) == 0)
            << number << ": the last screen\n" << last_screen;
    }
    unlink(keys.c_str());
}

}  // namespace
}  // namespace spiraldo

namespace spiraldo {
namespace {

// A reader that never reads holds the program in a write: a second signal
// ends it, as that signal does (status 128 + its number), the rule of the
// terminal too (stops_and_signals_in_tmux_test.cpp).
TEST(StandardOutput, ASecondSignalEndsAProgramHeldByAReaderThatNeverReads) {
    const std::string keys = typical_runs_file(300);
    for (int number : {SIGTERM, SIGHUP, SIGINT}) {
        testing::TestProcess program(std::string("exec ") + SPIRALDO_PROGRAM_COMMAND " <" + keys);
        wait_until_held_in_a_write(program);
        kill(program.pid(), number);
        ASSERT_TRUE(wait_for_no_pending_signal(program.pid())) << number;
        // Still held in its write, with nothing lost so far.
        ASSERT_TRUE(wait_for_system_call(program.pid(), "write")) << number;
        kill(program.pid(), number);
        const ProcessResult result = program.finish();
        EXPECT_EQ(result.signal, number);
    }
    unlink(keys.c_str());
}

}  // namespace
}  // namespace spiraldo

namespace spiraldo {
namespace {

// Waits until every byte written into the pipe has been read from it.
bool all_read(int pipe_end) {
    return testing::eventually([&] {
        int unread = 0;
        return ioctl(pipe_end, FIONREAD, &unread) == 0 && unread == 0;
    });
}

// Keys through a pipe that stays open, as from whoever answers what they
// read: the screen that the menu's answer leaves is written out before the
// program waits for the next answer, not held until more keys come.
TEST(PlainTextMode, WhatIsWrittenGoesOutBeforeEachWaitForKeys) {
    int keys[2];
    ASSERT_EQ(pipe2(keys, O_CLOEXEC), 0);
    testing::TestProcess program("exec " SPIRALDO_PROGRAM_COMMAND, keys[0]);
    close(keys[0]);
    ASSERT_EQ(write(keys[1], "1\n", 2), 2);
    ASSERT_TRUE(all_read(keys[1]));
    wait_for_system_call(program.pid(), "271");
    const std::string menu_screen = menu_rows + "          QUALE ?    1\n\f\n";
    EXPECT_TRUE(testing::eventually([&] { return unread_output(program) == static_cast<int>(menu_screen.size()); }))
        << unread_output(program);
    close(keys[1]);
    const ProcessResult result = program.finish();
    EXPECT_EQ(result.output.substr(0, menu_screen.size()), menu_screen);
}

// Keys through a pipe that stays open: a long answer refused by the menu,
// then choice 1 in a read of its own, shorter than the first. SIGINT at the
// first rating question, while the program waits for keys, is the break key
// and nothing else: no byte of the earlier read is typed before it, and the
// program ends before its input does.
TEST(PlainTextMode, SigintWhileWaitingIsTheBreakKeyAlone) {
    int keys[2];
    ASSERT_EQ(pipe2(keys, O_CLOEXEC), 0);
    testing::TestProcess program("exec " SPIRALDO_PROGRAM_COMMAND, keys[0]);
    close(keys[0]);
    for (const std::string read : {"12345\n", "1\n"}) {
        ASSERT_EQ(write(keys[1], read.data(), read.size()), static_cast<ssize_t>(read.size()));
        ASSERT_TRUE(all_read(keys[1]));
    }
    wait_for_system_call(program.pid(), "ppoll");
    kill(program.pid(), SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    siginfo_t ended{};
    const bool ended_meanwhile =
        waitid(P_PID, static_cast<id_t>(program.pid()), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        ended.si_pid == program.pid();
    close(keys[1]);
    const ProcessResult result = program.finish();
    EXPECT_TRUE(ended_meanwhile);
    EXPECT_EQ(result.signal, SIGINT);
    EXPECT_NE(result.output.find("\nPOTENZA PRIMARIA =VA *Interruzione*\n\f\n"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace spiraldo
