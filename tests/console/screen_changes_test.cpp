// The rows the screen model marks as changed: a display that draws only the
// rows changed since its last drawing must still end up with the whole model.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/main_sequence.h"
#include "dialogue/console_fixture.h"

namespace spiraldo {
namespace {

struct ChangeCase {
    const char* label;
    std::function<void(ScreenModel&)> operation;
    std::vector<int> changed_rows;
};

std::vector<int> rows_from(int first, int last) {
    std::vector<int> rows;
    for (int row = first; row <= last; ++row) rows.push_back(row);
    return rows;
}

TEST(RowChanges, EachOperationMarksTheRowsWhoseCellsItChanges) {
    const std::vector<ChangeCase> cases = {
        {"a character", [](ScreenModel& s) { s.move_cursor(5, 10); s.put('x'); }, {5}},
        {"a character after a pending wrap", [](ScreenModel& s) { s.move_cursor(5, 80, true); s.put('x'); }, {6}},
        {"a text over two rows", [](ScreenModel& s) { s.move_cursor(3, 1); s.write(std::string(100, 'x')); }, {3, 4}},
        {"an empty text", [](ScreenModel& s) { s.move_cursor(3, 1); s.write(""); }, {}},
        {"a text that scrolls", [](ScreenModel& s) { s.move_cursor(24, 75); s.write("0123456789"); }, rows_from(1, 24)},
        {"one cell", [](ScreenModel& s) { s.set_cell(25, 1, 'x'); }, {25}},
        {"an end of line", [](ScreenModel& s) { s.move_cursor(10, 4); s.new_line(); }, {}},
        {"an end of line on row 24", [](ScreenModel& s) { s.move_cursor(24, 4); s.new_line(); }, rows_from(1, 24)},
        {"a cursor move", [](ScreenModel& s) { s.move_cursor(12, 30, true); }, {}},
        {"a scroll", [](ScreenModel& s) { s.scroll_up(); }, rows_from(1, 24)},
        {"clearing", [](ScreenModel& s) { s.clear(); }, rows_from(1, 25)},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.label);
        ScreenModel screen;
        screen.write("something already there");
        const unsigned long drawn = screen.change_count();
        c.operation(screen);
        std::vector<int> changed;
        for (int row = 1; row <= ScreenModel::rows; ++row)
            if (screen.row_change_count(row) > drawn) changed.push_back(row);
        EXPECT_EQ(changed, c.changed_rows);
    }
}

// Draws as the terminal does: only the rows changed since its last drawing
// are taken from the model. After every drawing it must hold the model.
class ChangedRowsDisplay : public Display {
public:
    ChangedRowsDisplay() {
        for (auto& row : rows_) row.assign(ScreenModel::columns, ' ');
    }
    void show(const ScreenModel& screen) override {
        ++shows;
        for (int row = 1; row <= ScreenModel::rows; ++row)
            if (screen.row_change_count(row) > drawn_) rows_[row - 1] = screen.row_text(row);
        drawn_ = screen.change_count();
        for (int row = 1; row <= ScreenModel::rows; ++row) {
            if (rows_[row - 1] != screen.row_text(row) && missed.empty())
                missed = "row " + std::to_string(row) + " at drawing " + std::to_string(shows) + ": [" +
                         rows_[row - 1] + "] instead of [" + screen.row_text(row) + "]";
        }
    }
    bool interactive() const override { return true; }

    int shows = 0;
    std::string missed;

private:
    std::array<std::string, ScreenModel::rows> rows_;
    unsigned long drawn_ = 0;
};

TEST(RowChanges, ADisplayDrawingOnlyTheChangedRowsKeepsUpWithAWholeDialogue) {
    ScreenModel screen;
    // Menu answers refused until the screen scrolls, edited with every key,
    // a long answer that wraps and scrolls on the last row, then the typical
    // run to its report, the title and the menu again.
    const std::string long_answer(150, 'w');
    ScriptedKeyboard keyboard("4\n7,7\n" + long_answer + ",c\n1,1\nx,x\n" + long_answer + "\n98");
    for (Key::Kind kind : {Key::Kind::left, Key::Kind::left, Key::Kind::del, Key::Kind::right, Key::Kind::home,
                           Key::Kind::end, Key::Kind::backspace, Key::Kind::other})
        keyboard.press(Key::of(kind));
    keyboard.type("6\n1\n100\n220\n0\n12\n\n\n\n\n3\n");
    MemoryPrinterDevice printer;
    ChangedRowsDisplay display;
    Console console(screen, keyboard, printer, display);
    CalcState state;
    run_program(state, console);
    EXPECT_EQ(keyboard.keys_left(), 0u);
    EXPECT_GT(screen.scroll_count(), 0u);
    EXPECT_GE(display.shows, static_cast<int>(keyboard.keys_read()));  // drawn before every key
    EXPECT_EQ(display.missed, "");
}

}  // namespace
}  // namespace spiraldo
