// The frames after the first drawing are as short as the terminal allows:
// each cursor move the cheapest one the terminal has, and a row whose end
// becomes blank cleared to its end rather than written over with blanks.
// Each frame goes to a replaying terminal, which must then show the model.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>

#include "console/screen.h"
#include "replaying_terminal.h"
#include "terminal/terminal_renderer.h"
#include "terminal/terminfo.h"

namespace spiraldo {
namespace {

struct Frame {
    const char* label;
    std::function<void(ScreenModel&)> change;
    std::size_t most_bytes;
    const char* capability;  // a terminfo string the frame is made with, with its one parameter
    int parameter;
};

// The model's rows and cursor against the terminal's.
std::string difference(const ScreenModel& model, const testing::ReplayingTerminal& terminal) {
    if (!terminal.fault().empty()) return terminal.fault();
    for (int row = 1; row <= ScreenModel::rows; ++row)
        if (terminal.row(row) != model.row_text(row)) return "row " + std::to_string(row) + ": [" + terminal.row(row) + "]";
    if (terminal.cursor_row() != model.row() || terminal.cursor_column() != model.column())
        return "cursor at " + std::to_string(terminal.cursor_row()) + "," + std::to_string(terminal.cursor_column());
    return {};
}

TEST(TerminalFrames, AreAsShortAsTheTerminalAllows) {
    ASSERT_TRUE(load_terminfo("xterm-256color", STDOUT_FILENO));
    const TerminalCapabilities capabilities = TerminalCapabilities::from_terminfo();
    TerminalRenderer renderer(capabilities);
    testing::ReplayingTerminal terminal(25, 80, capabilities.auto_margins, capabilities.wrap_glitch);

    // A full screen: every row holds text, row 12 all its 80 columns.
    ScreenModel model;
    for (int row = 1; row <= ScreenModel::rows; ++row) {
        model.move_cursor(row, 1);
        model.write("RIGA " + std::to_string(row) + " DEL MODELLO");
    }
    model.move_cursor(12, 1);
    for (int column = 1; column <= ScreenModel::columns; ++column) model.put(static_cast<char>('A' + column % 26));
    model.move_cursor(5, 10);
    std::string bytes;
    renderer.draw(&model, 25, 80, bytes);
    terminal.apply(bytes);
    ASSERT_EQ(difference(model, terminal), "");

    const Frame frames[] = {
        {"ToTheNextRowInTheSameColumn", [](ScreenModel& m) { m.move_cursor(6, 10); }, 4, "vpa", 5},
        {"AlongTheRow", [](ScreenModel& m) { m.move_cursor(6, 50); }, 5, "hpa", 49},
        // A row move and a carriage return, in either order (5 bytes), are
        // shorter than the cursor address (6).
        {"DownToTheStartOfARow", [](ScreenModel& m) { m.move_cursor(9, 1); }, 5, "cr", -1},
        // The cursor address (8 bytes) and the clearing (3), and back to
        // 9,1 by a row move up and a carriage return (5): not 40 blanks.
        {"ARowWhoseLast40ColumnsBecomeBlank",
         [](ScreenModel& m) {
             for (int column = 41; column <= ScreenModel::columns; ++column) m.set_cell(12, column, ' ');
         },
         16, "el", -1},
    };
    for (const Frame& frame : frames) {
        frame.change(model);
        bytes.clear();
        renderer.draw(&model, 25, 80, bytes);
        terminal.apply(bytes);
        EXPECT_EQ(difference(model, terminal), "") << frame.label;
        EXPECT_LE(bytes.size(), frame.most_bytes) << frame.label;
        const std::string made_with = frame.parameter < 0 ? terminfo_string(frame.capability)
                                                          : terminfo_format(terminfo_pattern(frame.capability),
                                                                            frame.parameter);
        ASSERT_FALSE(made_with.empty()) << frame.capability;
        EXPECT_NE(bytes.find(made_with), std::string::npos) << frame.label;
    }
    unload_terminfo();
}

}  // namespace
}  // namespace spiraldo
