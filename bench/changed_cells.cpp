// The screen cells that a session changes, as a terminal sees them: the
// keys go through the engine, and every time the screen is brought up to
// date (before each key is awaited and before each pause) the cells that
// differ from the last picture shown are counted. This is the least that
// any terminal layer has to send: one byte per changed cell.
//
//   spiraldo_changed_cells [keys]     (default: the typical run)

#include <array>
#include <cstdio>
#include <string>

#include "app/main_sequence.h"
#include "console/console.h"
#include "doubles/memory_printer_device.h"
#include "doubles/scripted_keyboard.h"
#include "state/calc_state.h"

namespace {

using namespace spiraldo;

class CountingDisplay : public Display {
public:
    CountingDisplay() {
        for (auto& row : shown_) row.fill(' ');
    }
    void show(const ScreenModel& screen) override {
        ++shows;
        for (int row = 1; row <= ScreenModel::rows; ++row) {
            for (int column = 1; column <= ScreenModel::columns; ++column) {
                char& shown = shown_[row - 1][column - 1];
                if (shown != screen.cell(row, column)) {
                    shown = screen.cell(row, column);
                    ++changed_cells;
                }
            }
        }
    }
    bool interactive() const override { return true; }

    unsigned long shows = 0;
    unsigned long changed_cells = 0;

private:
    std::array<std::array<char, ScreenModel::columns>, ScreenModel::rows> shown_;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string keys = argc > 1 ? argv[1] : "1\n100\n220\n0\n12\n\n\n\n\n3\n";
    ScreenModel screen;
    ScriptedKeyboard keyboard(keys);
    MemoryPrinterDevice printer;
    CountingDisplay display;
    Console console(screen, keyboard, printer, display);
    CalcState state;
    run_program(state, console);
    std::printf("keys %zu shows %lu changed_cells %lu\n", keyboard.keys_read(), display.shows,
                display.changed_cells);
    return 0;
}
