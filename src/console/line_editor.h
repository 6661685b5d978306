#pragma once
// Editing the answer line in place on the screen. The answer occupies the
// cells from where the cursor stood when the question began, row after row;
// every change is written into the screen model exactly as typing would.

#include <cstddef>
#include <string>

#include "console/screen.h"

namespace spiraldo {

class LineEditor {
public:
    static constexpr std::size_t max_length = 255;

    explicit LineEditor(ScreenModel& screen);

    // Each returns false when the key cannot be taken (the bell sounds).
    bool insert(char c);
    bool backspace();
    bool remove();  // the character under the cursor
    bool left();
    bool right();
    bool home();
    bool end();

    // Puts the cursor after the last character, ready to end the line.
    void finish();
    const std::string& text() const { return text_; }

private:
    struct Cell {
        int row;
        int column;
    };
    void follow_scrolling();
    Cell cell_of(std::size_t index);       // scrolls when the cell is below row 24
    void redraw_from(std::size_t index, std::size_t old_length);
    void place_cursor();

    ScreenModel& screen_;
    std::string text_;
    std::size_t cursor_ = 0;
    // Where the first character stands; the row follows the screen's scrolling.
    int anchor_row_;
    int anchor_column_;
    unsigned long anchor_scrolls_;
    // The cursor as it was, for an empty line.
    int start_row_;
    int start_column_;
    bool start_wrap_pending_;
};

}  // namespace spiraldo
