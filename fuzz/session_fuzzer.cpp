// libFuzzer target: the input is the keys of a whole session, as the bytes of
// standard input. The program must end by itself with status 0, stop on no
// run error (every one is caught by a recovery point), keep the cursor on the
// screen and print no undefined or infinite number on the printer.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/main_sequence.h"
#include "console/console.h"
#include "state/calc_state.h"

namespace {

using namespace spiraldo;

// Collects every row that leaves the screen and every screen before it is
// cleared, so that a fatal report is seen wherever it stood. Pauses do not wait.
class CollectingDisplay : public Display, public ScreenListener {
public:
    explicit CollectingDisplay(ScreenModel& screen) : screen_(screen) { screen_.set_listener(this); }
    ~CollectingDisplay() override { screen_.set_listener(nullptr); }
    CollectingDisplay(const CollectingDisplay&) = delete;
    CollectingDisplay& operator=(const CollectingDisplay&) = delete;

    void row_scrolled_off(std::string_view row_text) override {
        text.append(row_text);
        text += '\n';
    }
    void before_clear(const ScreenModel& screen) override { append_screen(screen); }
    void finish(const ScreenModel& screen) override { append_screen(screen); }

    std::string text;

private:
    void append_screen(const ScreenModel& screen) {
        for (int row = 1; row <= ScreenModel::rows; ++row) {
            text += screen.trimmed_row(row);
            text += '\n';
        }
    }
    ScreenModel& screen_;
};

class CheckedKeyboard : public Keyboard {
public:
    CheckedKeyboard(ScriptedKeyboard& keys, const ScreenModel& screen) : keys_(keys), screen_(screen) {}
    Key read_key() override {
        check_cursor(screen_);
        return keys_.read_key();
    }
    void discard_typeahead() override { keys_.discard_typeahead(); }

    static void check_cursor(const ScreenModel& screen) {
        if (screen.row() < 1 || screen.row() > ScreenModel::rows || screen.column() < 1 ||
            screen.column() > ScreenModel::columns) {
            std::fprintf(stderr, "cursor off the screen at %d,%d\n", screen.row(), screen.column());
            std::abort();
        }
    }

private:
    ScriptedKeyboard& keys_;
    const ScreenModel& screen_;
};

bool has_nan_or_inf_word(const std::string& text) {
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
        const std::string word{lower(text[i]), lower(text[i + 1]), lower(text[i + 2])};
        if (word != "nan" && word != "inf") continue;
        if (i > 0 && letter(text[i - 1])) continue;
        if (i + 3 < text.size() && letter(text[i + 3])) continue;
        return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A session longer than this only repeats what shorter ones reach.
    if (size > 16384) return -1;

    // The fatal report is told by its words " all'indirizzo ": an apostrophe is
    // typed as a backquote, so that no typed answer can spell them.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (char& c : bytes)
        if (c == '\'') c = '`';

    ScreenModel screen;
    ScriptedKeyboard keys(bytes);
    const std::size_t key_count = keys.keys_left();
    CheckedKeyboard keyboard(keys, screen);
    MemoryPrinterDevice printer;
    CollectingDisplay display(screen);
    Console console(screen, keyboard, printer, display);
    CalcState state;

    const int status = run_program(state, console);
    CheckedKeyboard::check_cursor(screen);

    if (status != 0) {
        std::fprintf(stderr, "exit status %d\n", status);
        std::abort();
    }
    if (display.text.find(" all'indirizzo ") != std::string::npos) {
        std::fprintf(stderr, "a run error escaped the recovery points:\n%s\n", display.text.c_str());
        std::abort();
    }
    if (keys.keys_read() > key_count + 1) {
        std::fprintf(stderr, "went on reading after the input had ended\n");
        std::abort();
    }
    if (has_nan_or_inf_word(printer.bytes())) {
        std::fprintf(stderr, "nan or inf on the printer:\n%s\n", printer.bytes().c_str());
        std::abort();
    }
    return 0;
}
