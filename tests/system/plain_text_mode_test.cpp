// The program as a process with its standard input and output redirected.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "system/plain_text_display.h"
#include "program_process.h"
#include "start_up_screen.h"

namespace spiraldo {
namespace {

using testing::ProcessResult;
using testing::run_with_input;

const std::string menu_rows = testing::start_up_text_above_the_question();

TEST(PlainTextMode, ChoiceThreeWritesTheStartUpScreenOnce) {
    const ProcessResult result = run_with_input("3\\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, menu_rows + "          QUALE ?    3\n\f\n");
}

TEST(PlainTextMode, TheEndOfInputWritesTheLastScreen) {
    const ProcessResult result = run_with_input("4\\n\\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, menu_rows + "          QUALE ?   4\n\f\n");
}

TEST(PlainTextMode, ClosedInputEndsAtOnceWithStatusZero) {
    const ProcessResult result = run_with_input("");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, menu_rows + "          QUALE ?\n\f\n");
}

TEST(PlainTextMode, CarriageReturnsBeforeNewlinesAreDropped) {
    const ProcessResult result = run_with_input("4\\r\\n3\\r\\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, menu_rows + "          QUALE ?   4 3\n\f\n");
}

TEST(PlainTextMode, TheBreakKeyEndsWithInterruzione) {
    const ProcessResult result = run_with_input("1\\003");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, menu_rows + "          QUALE ?    1*Interruzione*\n\f\n");
}

// Waits until the process is blocked in the system call (by its number:
// read is 0 and write is 1 on x86-64), for at most a few seconds.
void wait_for_system_call(pid_t pid, const std::string& number) {
    const std::string syscall_file = "/proc/" + std::to_string(pid) + "/syscall";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        std::ifstream in(syscall_file);
        std::string call;
        in >> call;
        if (call == number || std::chrono::steady_clock::now() > deadline) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Starts the program with a pipe for its keys that stays open, waits until it
// blocks reading them, sends the signal, and gives what it wrote.
ProcessResult signal_at_the_menu(int number) {
    int keys[2];
    if (pipe2(keys, O_CLOEXEC) != 0) return {{}, -1};
    testing::TestProcess program("exec " SPIRALDO_BINARY, keys[0]);
    close(keys[0]);
    wait_for_system_call(program.pid(), "0");
    kill(program.pid(), number);
    const ProcessResult result = program.finish();
    close(keys[1]);
    return result;
}

TEST(PlainTextMode, SigintAtAQuestionIsTheBreakKey) {
    const ProcessResult result = signal_at_the_menu(SIGINT);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, menu_rows + "          QUALE ?    *Interruzione*\n\f\n");
}

TEST(PlainTextMode, SigtermAndSighupAtAQuestionEndTheProgramInOrder) {
    for (int number : {SIGTERM, SIGHUP}) {
        const ProcessResult result = signal_at_the_menu(number);
        EXPECT_EQ(result.status, 0) << number;
        EXPECT_EQ(result.output, menu_rows + "          QUALE ?\n\f\n") << number;
    }
}

TEST(PlainTextMode, AReaderOfTheOutputThatGoesAwayDoesNotChangeTheStatus) {
    // A hundred typical runs write far more than a pipe holds; the reader
    // takes one byte and goes while the program is still writing.
    const std::string command =
        "bash -c 'for i in $(seq 100); do printf \"1\\n100\\n220\\n0\\n12\\n\\n\\n\\n\\n\"; done | " SPIRALDO_BINARY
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
