#pragma once
// A console wired to a scripted keyboard and a printer in memory, for
// dialogue tests that read the screen model.

#include <string>
#include <vector>

#include "console/console.h"
#include "doubles/memory_printer_device.h"
#include "doubles/scripted_keyboard.h"
#include "state/calc_state.h"

namespace spiraldo::testing {

class RecordingDisplay : public Display {
public:
    void pause_counts(long counts) override { pauses.push_back(counts); }
    void bell() override { ++bells; }
    bool interactive() const override { return interactive_mode; }
    std::vector<long> pauses;
    int bells = 0;
    bool interactive_mode = false;
};

struct ConsoleFixture {
    ScreenModel screen;
    ScriptedKeyboard keyboard;
    MemoryPrinterDevice printer;
    RecordingDisplay display;
    Console console{screen, keyboard, printer, display};
    CalcState state;

    ConsoleFixture() {
        reset_calc_state(state);
        load_efficiency_table(state);
    }

    // Types bytes as standard input would give them.
    ConsoleFixture& type(const std::string& bytes) {
        keyboard.type(bytes);
        return *this;
    }
    // A row of the screen without its trailing blanks.
    std::string row(int r) const { return screen.trimmed_row(r); }
    // The cursor as "row,column".
    std::string cursor() const {
        return std::to_string(screen.row()) + "," + std::to_string(screen.column());
    }
};

// The rows from `first` on, trimmed, as many as expected.
inline std::vector<std::string> rows_from(const ConsoleFixture& f, int first, std::size_t count) {
    std::vector<std::string> rows;
    for (int r = first; rows.size() < count && r <= ScreenModel::rows; ++r) rows.push_back(f.row(r));
    return rows;
}

}  // namespace spiraldo::testing
