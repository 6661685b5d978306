// libFuzzer target: the terminal renderer. The input chooses a capability
// set (a terminfo entry of every terminfo, or one made up, down to cursor
// addressing alone), then edits the screen model and the window (its size,
// something written all over it) step by step; after each drawing the
// replaying terminal must show what the model holds, or the notice of a
// window too small.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "capability_sets.h"
#include "console/screen.h"
#include "replayed_drawing.h"
#include "terminal/terminal_renderer.h"
#include "terminal/terminfo.h"

using namespace spiraldo;

namespace {

std::vector<TerminalCapabilities> capability_sets;

// The input read a byte at a time; 0 once it is used up.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    unsigned byte() { return at_ < size_ ? data_[at_++] : 0u; }
    // From low to high.
    int between(int low, int high) { return low + static_cast<int>(byte() % static_cast<unsigned>(high - low + 1)); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The bottom right cell of a set that cannot write it is left as it
    // was: such a set is not held to the model there.
    for (const testing::SparseCase& c : testing::sparse_cases)
        if (testing::corner_writable(c.capabilities)) capability_sets.push_back(c.capabilities);
    for (const char* type : {"xterm-256color", "vt100", "linux", "screen", "ansi", "cons25"}) {
        if (!load_terminfo(type, STDOUT_FILENO)) continue;
        const TerminalCapabilities capabilities = TerminalCapabilities::from_terminfo();
        if (testing::corner_writable(capabilities)) capability_sets.push_back(capabilities);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return -1;
    Input input(data, size);
    const TerminalCapabilities& capabilities = capability_sets[input.byte() % capability_sets.size()];
    ScreenModel model;
    testing::ReplayedRenderer replayed(capabilities, 25, 80);
    for (int step = 0; input.more(); ++step) {
        const unsigned what = input.byte();
        switch (what % 10) {
            case 0:
            case 1: {
                // A run of text at the cursor, its characters from the input.
                std::string text(static_cast<std::size_t>(input.between(1, 120)), ' ');
                for (char& c : text) c = static_cast<char>(' ' + input.byte() % 95);
                model.write(text);
                break;
            }
            case 2: model.move_cursor(input.between(1, ScreenModel::rows), input.between(1, ScreenModel::columns)); break;
            case 3: model.new_line(); break;
            case 4: model.scroll_up(); break;
            case 5: model.move_cursor(input.between(1, ScreenModel::rows), ScreenModel::columns, true); break;
            case 6: {
                const int row = input.between(1, ScreenModel::rows);
                const int column = input.between(1, ScreenModel::columns);
                model.set_cell(row, column, static_cast<char>(' ' + input.byte() % 95));
                break;
            }
            case 7: model.clear(); break;
            case 8: replayed.resize(input.between(1, 60), input.between(1, 160)); break;
            case 9: replayed.scribble(); break;
        }
        // Some changes are drawn together.
        if (what & 0x80) continue;
        const std::string difference = replayed.draw(&model);
        if (!difference.empty()) {
            std::fprintf(stderr, "step %d: %s\n", step, difference.c_str());
            std::abort();
        }
    }
    return 0;
}
