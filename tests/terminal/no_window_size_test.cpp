// A terminal that gives no window size (0x0, as a serial line or a bare
// pseudo-terminal does) is drawn on as a window of 80x24, its last cell
// included: on a terminal whose margins wrap at once, that cell is never
// written, as on a window of 80x24.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "harness/eventually.h"
#include "harness/process_watch.h"
#include "harness/pseudo_terminal.h"
#include "harness/terminfo_entry.h"

namespace spiraldo {
namespace {

using namespace testing;

// The bytes of a run whose taps take the dialogue down to the window's last
// row, where an answer is typed up to the last column and past it, a key at
// a time near the end; then the break key and the final wait. Each part is
// typed once the program has drawn all it had to and waits for keys.
std::string bottom_row_run_drawn(const std::string& terminal_type, int rows, int columns) {
    PseudoTerminalRun run;
    run.terminal_type = terminal_type;
    run.rows = rows;
    run.columns = columns;
    ProgramOnAPseudoTerminal program(run);
    std::vector<std::string> parts = {"1\r", "100\r"};
    for (const char* tap : {"220\r", "200\r", "180\r", "160\r", "140\r", "120\r", "100\r"}) parts.push_back(tap);
    parts.push_back(std::string(70, '7'));
    for (int key = 0; key < 6; ++key) parts.push_back("7");
    parts.push_back("\x03");
    EXPECT_TRUE(eventually([&] { return program.output().find("QUALE ?") != std::string::npos; }));
    for (const std::string& part : parts) {
        EXPECT_TRUE(program.waits_for_keys()) << "before [" << part << "]";
        program.type(part);
    }
    // The final wait throws away what was typed during its short pause: the
    // key once the program waits for keys with no time limit (ppoll).
    EXPECT_TRUE(eventually([&] { return program.output().find("Premere un tasto") != std::string::npos; }));
    EXPECT_TRUE(eventually([&] {
        const SystemCall call = system_call(program.pid());
        return call.is("ppoll") && call.arguments.size() > 2 && call.arguments[2] == "0x0";
    }));
    program.type("\r");
    EXPECT_EQ(program.exit_status(), 0);
    return program.output();
}

// Whether the bytes, on adm3a (24x80, margins that wrap at once, so that a
// character in the last cell scrolls the screen), ever scroll it: a
// character written at the bottom-right cell, or a line feed on the last
// row. Its sequences: ^Z clears and homes, ESC = row column (each plus 32)
// moves, ^^ homes, ^H ^J ^K ^L move one cell, ^M goes to column 1.
bool scrolls_an_adm3a(const std::string& bytes) {
    int row = 1;
    int column = 1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1a || c == 0x1e) {
            row = column = 1;
        } else if (c == 0x1b && i + 3 < bytes.size() && bytes[i + 1] == '=') {
            row = static_cast<unsigned char>(bytes[i + 2]) - 31;
            column = static_cast<unsigned char>(bytes[i + 3]) - 31;
            i += 3;
        } else if (c == '\r') {
            column = 1;
        } else if (c == '\n') {
            if (row == 24) return true;
            ++row;
        } else if (c == 0x08) {
            column = std::max(1, column - 1);
        } else if (c == 0x0b) {
            row = std::max(1, row - 1);
        } else if (c == 0x0c) {
            ++column;
        } else if (c >= 0x20 && c < 0x7f) {
            if (column < 80) {
                ++column;
            } else {
                if (row == 24) return true;
                ++row;
                column = 1;
            }
        }
    }
    return false;
}

struct WindowCase {
    const char* label;
    int rows;
    int columns;
};

std::ostream& operator<<(std::ostream& out, const WindowCase& c) { return out << c.label; }

class NoWindowSize : public ::testing::TestWithParam<WindowCase> {};

// The last cell of the window is the 80th of row 24, which adm3a cannot
// write without scrolling: it is left as it is, never written.
TEST_P(NoWindowSize, IsAWindowOf80x24WhoseLastCellIsNeverWrittenOnAdm3a) {
    if (!terminfo_entry_installed("adm3a")) GTEST_SKIP() << missing_entry_reason("adm3a");
    const std::string drawn = bottom_row_run_drawn("adm3a", GetParam().rows, GetParam().columns);
    ASSERT_NE(drawn.find(std::string(74, '7')), std::string::npos) << "the answer never reached the last column";
    EXPECT_FALSE(scrolls_an_adm3a(drawn));
}

INSTANTIATE_TEST_SUITE_P(Windows, NoWindowSize,
                         ::testing::Values(WindowCase{"NoSize", 0, 0}, WindowCase{"Of80x24", 24, 80}),
                         [](const ::testing::TestParamInfo<WindowCase>& c) { return std::string(c.param.label); });

}  // namespace
}  // namespace spiraldo
