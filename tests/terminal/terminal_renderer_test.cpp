// The renderer draws whole dialogues onto a replaying terminal: after every
// drawing the terminal's cells and cursor are the model's, on the terminal
// types the program meets, through changes of the window's size, the notice
// of a window too small, and a screen that something else wrote on.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <unistd.h>

#include "app/main_sequence.h"
#include "console/console.h"
#include "doubles/memory_printer_device.h"
#include "doubles/scripted_keyboard.h"
#include "replaying_terminal.h"
#include "state/calc_state.h"
#include "terminal/terminal_renderer.h"
#include "terminal/terminfo.h"

namespace spiraldo {
namespace {

using Kind = Key::Kind;

// What happens to the window just before a given drawing.
struct WindowChange {
    int lines = 0;
    int columns = 0;
    bool scribbled = false;  // something else wrote all over it
};

// Draws each showing of the model with the renderer, the bytes going to a
// replaying terminal, which must then show what the model holds.
class ReplayedDisplay : public Display {
public:
    ReplayedDisplay(const TerminalCapabilities& capabilities, int lines, int columns)
        : renderer_(capabilities), terminal_(lines, columns, capabilities.auto_margins, capabilities.wrap_glitch) {}

    void show(const ScreenModel& screen) override {
        ++drawings;
        if (const auto change = changes.find(drawings); change != changes.end()) {
            if (change->second.scribbled) {
                terminal_.scribble("REPORT ");
            } else {
                terminal_.resize(change->second.lines, change->second.columns);
            }
            // As the display does after a change of size or a report on the terminal.
            renderer_.forget();
        }
        std::string bytes;
        renderer_.draw(&screen, terminal_.lines(), terminal_.columns(), bytes);
        if (bell_owed_) bytes += '\a';
        bell_owed_ = false;
        terminal_.apply(bytes);
        written += bytes.size();
        if (first_difference.empty()) first_difference = difference(screen);
    }
    void bell() override { bell_owed_ = true; }
    bool interactive() const override { return true; }

    std::map<int, WindowChange> changes;
    int drawings = 0;
    std::size_t written = 0;
    std::string first_difference;
    const testing::ReplayingTerminal& terminal() const { return terminal_; }

private:
    // What the window should show, against what the terminal shows.
    std::string difference(const ScreenModel& screen) const {
        const std::string at = "at drawing " + std::to_string(drawings) + ": ";
        if (!terminal_.fault().empty()) return at + terminal_.fault();
        const int lines = terminal_.lines();
        const int columns = terminal_.columns();
        std::vector<std::string> rows(static_cast<std::size_t>(lines), std::string(static_cast<std::size_t>(columns), ' '));
        int cursor_row = 0;
        int cursor_column = 0;
        if (lines < TerminalRenderer::minimum_rows || columns < TerminalRenderer::minimum_columns) {
            std::string notice(static_cast<int>(TerminalRenderer::too_small_notice.size()) < columns
                                   ? TerminalRenderer::too_small_notice
                                   : TerminalRenderer::too_small_short_notice);
            notice.resize(std::min(notice.size(), static_cast<std::size_t>(columns - 1)));
            rows[0].replace(0, notice.size(), notice);
            cursor_row = 1;
            cursor_column = static_cast<int>(notice.size()) + 1;
        } else {
            const int shown = std::min(lines, ScreenModel::rows);
            for (int row = 1; row <= shown; ++row) rows[static_cast<std::size_t>(row - 1)].replace(0, 80, screen.row_text(row));
            cursor_row = std::min(screen.row(), shown);
            cursor_column = screen.column();
        }
        for (int row = 1; row <= lines; ++row) {
            if (terminal_.row(row) != rows[static_cast<std::size_t>(row - 1)])
                return at + "row " + std::to_string(row) + " shows [" + terminal_.row(row) + "] instead of [" +
                       rows[static_cast<std::size_t>(row - 1)] + "]";
        }
        if (terminal_.cursor_row() != cursor_row || terminal_.cursor_column() != cursor_column)
            return at + "the cursor is at " + std::to_string(terminal_.cursor_row()) + "," +
                   std::to_string(terminal_.cursor_column()) + " instead of " + std::to_string(cursor_row) + "," +
                   std::to_string(cursor_column);
        return {};
    }

    TerminalRenderer renderer_;
    testing::ReplayingTerminal terminal_;
    bool bell_owed_ = false;
};

// Menu answers refused until the screen scrolls, edited with every key, long
// answers that wrap at column 80 and scroll on the last row, then the
// typical run to its report, the title and the menu again, and the end.
void type_whole_dialogue(ScriptedKeyboard& keyboard) {
    const std::string long_answer(150, 'w');
    keyboard.type("4\n7,7\n" + long_answer + ",c\n1,1\nx,x\n" + long_answer + "\n98");
    for (Kind kind : {Kind::left, Kind::left, Kind::del, Kind::right, Kind::home, Kind::end, Kind::backspace, Kind::other})
        keyboard.press(Key::of(kind));
    // An answer over two rows edited at its start, its middle and its end.
    keyboard.type("\n" + std::string(70, 'a') + std::string(70, 'b'));
    keyboard.press(Key::of(Kind::home)).type("Z").press(Key::of(Kind::del)).press(Key::of(Kind::del));
    for (int i = 0; i < 75; ++i) keyboard.press(Key::of(Kind::right));
    keyboard.type("\b\bYY");
    keyboard.press(Key::of(Kind::end)).type("\b\b\b");
    keyboard.type("\n1\n100\n220\n0\n12\n\n\n\n\n3\n");
}

struct RendererCase {
    const char* terminal;
    int lines = 25;
    int columns = 80;
    std::map<int, WindowChange> changes = {};
    bool without_wrap_glitch = false;  // the terminal's own, but writing column 80 moves on at once
};

std::ostream& operator<<(std::ostream& out, const RendererCase& c) { return out << c.terminal; }

class RendererReplay : public ::testing::TestWithParam<RendererCase> {
protected:
    void TearDown() override { unload_terminfo(); }
};

TEST_P(RendererReplay, EveryDrawingLeavesTheTerminalShowingTheModel) {
    const RendererCase& c = GetParam();
    ASSERT_TRUE(load_terminfo(c.terminal, STDOUT_FILENO)) << c.terminal;
    TerminalCapabilities capabilities = TerminalCapabilities::from_terminfo();
    if (c.without_wrap_glitch) capabilities.wrap_glitch = false;

    ScreenModel screen;
    ScriptedKeyboard keyboard;
    type_whole_dialogue(keyboard);
    MemoryPrinterDevice printer;
    ReplayedDisplay display(capabilities, c.lines, c.columns);
    display.changes = c.changes;
    Console console(screen, keyboard, printer, display);
    CalcState state;
    run_program(state, console);
    EXPECT_EQ(keyboard.keys_left(), 0u);
    EXPECT_GT(screen.scroll_count(), 0u);
    EXPECT_GE(display.drawings, static_cast<int>(keyboard.keys_read()));
    EXPECT_EQ(display.first_difference, "");
}

// Window changes during the dialogue (lines, then columns): 100 lines of 30
// columns (too narrow), larger than 80x25 both ways, one column too narrow (the notice), small (its
// short form), 80x24, back to 80x25, and a report written all over the
// terminal.
const std::map<int, WindowChange> window_changes = {
    {5, {100, 30}}, {7, {30, 100}}, {9, {25, 79}}, {12, {20, 60}}, {15, {24, 80}}, {40, {25, 80}}, {300, {0, 0, true}},
    {420, {24, 80}}, {520, {25, 80}}, {570, {0, 0, true}},
};

INSTANTIATE_TEST_SUITE_P(
    Terminals, RendererReplay,
    ::testing::Values(RendererCase{"xterm-256color"}, RendererCase{"vt100"}, RendererCase{"linux"},
                      RendererCase{"screen"}, RendererCase{"xterm-256color", 25, 80, window_changes},
                      RendererCase{"vt100", 25, 80, window_changes},
                      // The bottom right cell of a window of 24 rows, on terminals that
                      // scroll as soon as it is written: written with the margins off,
                      // by inserting a character, or inserting a blank.
                      RendererCase{"xterm-256color", 24, 80, {}, true}, RendererCase{"ansi", 24, 80},
                      RendererCase{"cons25", 24, 80}),
    [](const ::testing::TestParamInfo<RendererCase>& c) {
        std::string name = c.param.terminal;
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name + "_" + std::to_string(c.index);
    });

}  // namespace
}  // namespace spiraldo
