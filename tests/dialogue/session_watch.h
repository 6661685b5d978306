#pragma once
// A whole scripted session as the soak test and the session fuzzer run it:
// what it is watched through (everything it showed, the cursor at every
// key), and what must hold for every session, whatever was typed.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_sequence.h"
#include "console/console.h"
#include "console/display.h"
#include "console/screen.h"
#include "doubles/memory_printer_device.h"
#include "doubles/scripted_keyboard.h"
#include "state/calc_state.h"

namespace spiraldo::testing {

// Everything the session showed: the rows that scrolled off the top, every
// screen just before it was cleared, and the last screen, each screen closed
// by a form feed line. Pauses do not wait.
class TranscriptDisplay : public Display, public ScreenListener {
public:
    explicit TranscriptDisplay(ScreenModel& screen) : screen_(screen) { screen_.set_listener(this); }
    ~TranscriptDisplay() override { screen_.set_listener(nullptr); }
    TranscriptDisplay(const TranscriptDisplay&) = delete;
    TranscriptDisplay& operator=(const TranscriptDisplay&) = delete;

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
        text += "\f\n";
    }
    ScreenModel& screen_;
};

// The scripted keys, with a look at the cursor every time a key is awaited.
class WatchedKeyboard : public Keyboard {
public:
    WatchedKeyboard(ScriptedKeyboard& keys, const ScreenModel& screen) : keys_(keys), screen_(screen) {}

    Key read_key() override {
        check_cursor();
        return keys_.read_key();
    }
    void discard_typeahead() override { keys_.discard_typeahead(); }

    void check_cursor() {
        const int row = screen_.row();
        const int column = screen_.column();
        if (row < 1 || row > ScreenModel::rows || column < 1 || column > ScreenModel::columns) {
            if (cursor_fault.empty()) cursor_fault = std::to_string(row) + "," + std::to_string(column);
        }
    }

    std::string cursor_fault;  // the first position off the screen, if any

private:
    ScriptedKeyboard& keys_;
    const ScreenModel& screen_;
};

// A number that is not a number: "nan" or "inf", in either case, standing as
// a word (no letter right before or after it).
inline bool shows_nan_or_inf(std::string_view text) {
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

struct SessionResult {
    int status = -1;
    std::string transcript;  // everything the screen showed
    std::string printed;     // every byte sent to the printer
    std::string cursor_fault;
    std::size_t keys = 0;
    std::size_t keys_read = 0;
};

// The bytes are the keys, as the bytes of standard input are.
inline SessionResult run_watched_session(const std::string& bytes) {
    ScreenModel screen;
    ScriptedKeyboard keys(bytes);
    WatchedKeyboard keyboard(keys, screen);
    MemoryPrinterDevice printer;
    TranscriptDisplay display(screen);
    Console console(screen, keyboard, printer, display);
    CalcState state;

    SessionResult result;
    result.keys = keys.keys_left();
    result.status = run_program(state, console);
    keyboard.check_cursor();
    result.transcript = display.text;
    result.printed = printer.bytes();
    result.cursor_fault = keyboard.cursor_fault;
    result.keys_read = keys.keys_read();
    return result;
}

// What holds for every session: it ends by itself with status 0, no run
// error escapes the recovery points (the fatal report is told by its words
// " all'indirizzo ", which the keys must not spell), the cursor stays on the
// screen, no key is read after the input has ended, and no undefined or
// infinite number is printed, nor shown unless the keys spelled one.
inline std::vector<std::string> session_faults(const SessionResult& result, bool keys_may_spell_nan_or_inf) {
    std::vector<std::string> faults;
    if (result.status != 0) faults.push_back("exit status " + std::to_string(result.status));
    if (result.transcript.find(" all'indirizzo ") != std::string::npos)
        faults.push_back("a run error escaped the recovery points (fatal report shown)");
    if (!result.cursor_fault.empty()) faults.push_back("cursor off the screen at " + result.cursor_fault);
    if (result.keys_read > result.keys + 1) faults.push_back("went on reading after the input had ended");
    if (shows_nan_or_inf(result.printed)) faults.push_back("nan or inf on the printer");
    if (!keys_may_spell_nan_or_inf && shows_nan_or_inf(result.transcript)) faults.push_back("nan or inf on the screen");
    return faults;
}

}  // namespace spiraldo::testing
