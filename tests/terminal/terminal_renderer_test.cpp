// The renderer draws whole dialogues onto a replaying terminal: after every
// drawing the terminal's cells and cursor are the model's, on the terminal
// types the program meets, through changes of the window's size, the notice
// of a window too small, and a screen that something else wrote on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <unistd.h>

#include "app/main_sequence.h"
#include "console/console.h"
#include "doubles/memory_printer_device.h"
#include "doubles/scripted_keyboard.h"
#include "capability_sets.h"
#include "harness/terminfo_entry.h"
#include "replayed_drawing.h"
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
        : replayed_(capabilities, lines, columns) {}

    void show(const ScreenModel& screen) override {
        if (const auto change = changes.find(replayed_.drawings() + 1); change != changes.end()) {
            if (change->second.scribbled) {
                replayed_.scribble();
            } else {
                replayed_.resize(change->second.lines, change->second.columns);
            }
        }
        const std::string difference = replayed_.draw(&screen, bell_owed_ ? "\a" : "");
        bell_owed_ = false;
        if (first_difference.empty()) first_difference = difference;
    }
    void bell() override { bell_owed_ = true; }
    bool interactive() const override { return true; }

    std::map<int, WindowChange> changes;
    std::string first_difference;
    const testing::ReplayedRenderer& replayed() const { return replayed_; }

private:
    testing::ReplayedRenderer replayed_;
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
    EXPECT_GE(display.replayed().drawings(), static_cast<int>(keyboard.keys_read()));
    EXPECT_EQ(display.first_difference, "");
    EXPECT_EQ(display.replayed().too_many_bytes(), "");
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

struct ParameterCase {
    const char* label;
    const char* terminal;    // whose capability, or nullptr for the pattern
    const char* capability;  // or the pattern itself
    int count;
    bool taken;
};

std::ostream& operator<<(std::ostream& out, const ParameterCase& c) { return out << c.label; }

class PatternParameters : public ::testing::TestWithParam<ParameterCase> {
protected:
    void TearDown() override { unload_terminfo(); }
};

TEST_P(PatternParameters, AreTakenOrThePatternIsNotUsed) {
    const ParameterCase& c = GetParam();
    std::string pattern = c.capability;
    if (c.terminal != nullptr) {
        if (!testing::terminfo_entry_installed(c.terminal)) GTEST_SKIP() << testing::missing_entry_reason(c.terminal);
        ASSERT_TRUE(load_terminfo(c.terminal, STDOUT_FILENO)) << c.terminal << " (Debian package ncurses-term)";
        pattern = terminfo_pattern(c.capability);
        ASSERT_FALSE(pattern.empty());
    }
    EXPECT_EQ(takes_parameters(pattern, c.count), c.taken) << pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, PatternParameters,
    ::testing::Values(ParameterCase{"ApolloVpaHasNone", "apollo", "vpa", 1, false},
                      ParameterCase{"ApolloHpa", "apollo", "hpa", 1, true},
                      ParameterCase{"ApolloCup", "apollo", "cup", 2, true},
                      ParameterCase{"Adm3aCupAsCharacters", "adm3a", "cup", 2, true},
                      ParameterCase{"Hz1500CupWithAConditional", "hz1500", "cup", 2, true},
                      ParameterCase{"XtermVpa", "xterm-256color", "vpa", 1, true},
                      ParameterCase{"ACupWithoutItsColumn", nullptr, "\x1b[%i%p1%dH", 2, false},
                      ParameterCase{"ParametersTakenWithoutNamingThem", nullptr, "\x1b[%i%d;%dH", 2, true}),
    [](const ::testing::TestParamInfo<ParameterCase>& c) { return std::string(c.param.label); });

// Conversions that would read a number given as a pointer, beside the ones
// that only look like them.
TEST(PatternConversions, ThoseTakingAStringAreRefused) {
    const std::pair<const char*, bool> patterns[] = {
        {"\x1b[%i%p1%d;%p2%dH", true},   {"\x1b[%i%p1%s;%p2%dH", false}, {"\x1b[%p1%:-3sG", false},
        {"\x1b[%p1%10.2sG", false},      {"%p1%l%dG", false},             {"%p1%'s'%+%c", true},
        {"%%s%p1%d", true},               {"%p1%{115}%+%c", true},         {"%p1%Ps%gs%d", true},
        {"%p1%:-3dG", true},              {"%", true},                     {"\x1b[%p1%dG%", true},
    };
    for (const auto& [pattern, numbers_only] : patterns) {
        EXPECT_EQ(takes_numbers_only(pattern), numbers_only) << pattern;
        if (!numbers_only) {
            EXPECT_EQ(terminfo_format(pattern, 3, 4), "") << pattern;
        }
    }
}

using testing::corner_writable;
using testing::sparse_cases;
using testing::SparseCase;

class SparseTerminal : public ::testing::TestWithParam<SparseCase> {};

// Whole dialogues in windows of 25 and 24 rows, then through every change of
// the window's size, the notice and a report written over the terminal.
TEST_P(SparseTerminal, DrawsWholeDialoguesResizesAndTheNotice) {
    // The last cell of a terminal without the margin switch cannot be
    // written without scrolling it: no window whose last row the model fills.
    for (const int lines : {25, 24}) {
        for (const bool resized : {false, true}) {
            if (!corner_writable(GetParam().capabilities) && (lines == 24 || resized)) continue;
            ScreenModel screen;
            ScriptedKeyboard keyboard;
            type_whole_dialogue(keyboard);
            MemoryPrinterDevice printer;
            ReplayedDisplay display(GetParam().capabilities, lines, 80);
            if (resized) display.changes = window_changes;
            Console console(screen, keyboard, printer, display);
            CalcState state;
            run_program(state, console);
            const std::string window = std::to_string(lines) + (resized ? " rows, resized" : " rows");
            EXPECT_EQ(keyboard.keys_left(), 0u) << window;
            EXPECT_EQ(display.first_difference, "") << window;
            EXPECT_EQ(display.replayed().too_many_bytes(), "") << window;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Capabilities, SparseTerminal, ::testing::ValuesIn(sparse_cases),
                         [](const ::testing::TestParamInfo<SparseCase>& c) { return std::string(c.param.label); });
INSTANTIATE_TEST_SUITE_P(CornerBlankedByInsertion, SparseTerminal,
                         ::testing::ValuesIn(testing::corner_blanked_by_insertion),
                         [](const ::testing::TestParamInfo<SparseCase>& c) { return std::string(c.param.label); });

// Random changes to a model and to the window, drawn after each step.
// The seeds are fixed, so that a failure comes again; SPIRALDO_RENDERER_SEED
// runs one seed alone.
class RandomDrawings : public ::testing::TestWithParam<SparseCase> {};

std::string random_drawings(const TerminalCapabilities& capabilities, unsigned seed) {
    std::mt19937 random(seed);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    ScreenModel model;
    testing::ReplayedRenderer replayed(capabilities, 25, 80);
    for (int step = 0; step < 400; ++step) {
        const int what = between(0, 99);
        if (what < 40) {
            // A run of text at the cursor, as the dialogue prints and echoes.
            std::string text(static_cast<std::size_t>(between(1, between(0, 3) == 0 ? 200 : 12)), ' ');
            for (char& c : text) c = static_cast<char>(between(0, 4) == 0 ? ' ' : between('!', '~'));
            model.write(text);
        } else if (what < 60) {
            model.move_cursor(between(1, ScreenModel::rows), between(1, ScreenModel::columns));
        } else if (what < 70) {
            model.new_line();
        } else if (what < 75) {
            model.scroll_up();
        } else if (what < 80) {
            model.move_cursor(between(1, ScreenModel::rows), ScreenModel::columns, true);
        } else if (what < 85) {
            // An answer taken back: blanks over the end of a row.
            const int row = between(1, ScreenModel::rows);
            for (int column = between(1, ScreenModel::columns); column <= ScreenModel::columns; ++column)
                model.set_cell(row, column, ' ');
        } else if (what < 88) {
            model.clear();
        } else if (what < 97) {
            // A window of the usual sizes mostly, now and then any size.
            static constexpr int usual[][2] = {{25, 80}, {24, 80}, {30, 100}, {25, 79}, {20, 60}, {40, 132}};
            const auto& size = usual[between(0, 5)];
            if (between(0, 3) == 0) {
                replayed.resize(between(1, 50), between(1, 160));
            } else {
                replayed.resize(size[0], size[1]);
            }
        } else {
            replayed.scribble();
        }
        if (between(0, 2) == 0) continue;  // some changes drawn together
        const std::string difference = replayed.draw(&model);
        if (!difference.empty()) return "step " + std::to_string(step) + ", " + difference;
    }
    return replayed.too_many_bytes();
}

TEST_P(RandomDrawings, LeaveTheTerminalShowingTheModel) {
    std::vector<unsigned> seeds;
    if (const char* given = std::getenv("SPIRALDO_RENDERER_SEED")) {
        seeds.push_back(static_cast<unsigned>(std::strtoul(given, nullptr, 10)));
    } else {
        for (unsigned seed = 1; seed <= 40; ++seed) seeds.push_back(seed);
    }
    for (unsigned seed : seeds) {
        EXPECT_EQ(random_drawings(GetParam().capabilities, seed), "")
            << "replay: SPIRALDO_RENDERER_SEED=" << seed
            << " build/tests/spiraldo_terminal_tests --gtest_filter='*RandomDrawings*/" << GetParam().label << "'";
    }
}

// Every set whose last cell can be written: random text fills it.
std::vector<SparseCase> sets_with_a_writable_corner() {
    std::vector<SparseCase> sets;
    for (const SparseCase& c : sparse_cases)
        if (corner_writable(c.capabilities)) sets.push_back(c);
    return sets;
}

INSTANTIATE_TEST_SUITE_P(Capabilities, RandomDrawings, ::testing::ValuesIn(sets_with_a_writable_corner()),
                         [](const ::testing::TestParamInfo<SparseCase>& c) { return std::string(c.param.label); });

}  // namespace
}  // namespace spiraldo
