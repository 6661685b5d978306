#pragma once
// What a whole scripted session is watched through, by the soak test and by
// the session fuzzer: everything it showed, and the cursor at every key.

#include <string>
#include <string_view>

#include "console/display.h"
#include "doubles/scripted_keyboard.h"
#include "console/screen.h"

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

}  // namespace spiraldo::testing
