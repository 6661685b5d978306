// The program as a process with its standard input and output redirected.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "console/plain_text_display.h"

namespace spiraldo {
namespace {

// A status of -1 means that the pipe could not be opened or that the shell did not exit normally;
// real exit statuses are 0 to 255.
struct ProcessResult {
    std::string output;
    int status;
};

// Runs the program in a shell pipeline and collects its output until it ends. The input stands
// between single quotes, so it must hold none itself, and a % would start a printf conversion.
// Standard error is merged into the output, so an unexpected message breaks the exact comparisons.
ProcessResult run_with_input(const std::string& input) {
    // The input is printf's format, so that its escapes give the bytes.
    const std::string command = "printf '" + input + "' | " SPIRALDO_BINARY " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ProcessResult result{{}, -1};
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
    // The shell gives the status of the pipeline's last command, which is the program and not
    // printf.
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

const std::string menu_rows =
    "\n"
    "   **SPIRALDO by ZEFIRANTO**\n"
    "\n"
    "\n"
    "                 M E N U\n"
    "\n"
    "\n"
    "          <1> CALCOLI TRASF.MONOFASE\n"
    "\n"
    "          <2> CALCOLI TRASF.TRIFASE\n"
    "\n"
    "          <3> FINE\n"
    "\n";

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

// The shell's printf turns \003 into the single byte 3, the code of Ctrl+C; no newline follows it.
TEST(PlainTextMode, TheBreakKeyEndsWithInterruzione) {
    const ProcessResult result = run_with_input("1\\003");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, menu_rows + "          QUALE ?    1*Interruzione*\n\f\n");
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
        // The first new_line left the cursor on row 2, so 22 of these reach row 24 and the last
        // one scrolls, which writes "A\n". The 23 empty rows and B are left for finish.
        for (int i = 0; i < 23; ++i) screen.new_line();  // row 1 scrolls off once
        screen.put('B');
        display.finish(screen);
    }
    // Closing the stream brings text and size up to date; the buffer then belongs to the test,
    // which copies it before freeing it.
    fclose(out);
    std::string written(text, size);
    free(text);
    EXPECT_EQ(written, "A\n" + std::string(23, '\n') + "B\n\f\n");
}

}  // namespace
}  // namespace spiraldo
