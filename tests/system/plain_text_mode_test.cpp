// The program as a process with its standard input and output redirected.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <ostream>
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

// Starts the program with a pipe for its keys that stays open, waits until it
// blocks reading them, sends the signal, and gives what it wrote.
ProcessResult signal_at_the_menu(int number) {
    int keys[2];
    int out[2];
    ProcessResult result{{}, -1};
    if (pipe(keys) != 0 || pipe(out) != 0) return result;
    const pid_t child = fork();
    if (child == 0) {
        dup2(keys[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(keys[1]);
        close(out[0]);
        execl(SPIRALDO_BINARY, SPIRALDO_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(keys[0]);
    close(out[1]);
    // The read system call is number 0 on x86-64.
    const std::string syscall_file = "/proc/" + std::to_string(child) + "/syscall";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        std::ifstream in(syscall_file);
        std::string call;
        in >> call;
        if (call == "0" || std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child, number);
    char buffer[4096];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    close(keys[1]);
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char status[16] = {};
    ASSERT_NE(fgets(status, sizeof status, pipe), nullptr);
    pclose(pipe);
    EXPECT_STREQ(status, "0\n");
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
