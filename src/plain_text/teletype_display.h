#pragma once
// Plain text mode on a terminal that cannot be drawn on (no terminal type,
// or one without cursor addressing): the dialogue reads line by line, as on
// a teletype. Before the program waits for keys, the rows not yet written
// come out in order, then the row being answered up to the cursor; the
// terminal itself shows what is typed. A row written over later (a question
// asked again) comes out again; rows that scroll off or are cleared come out
// when they leave, as in plain text mode, and each screen ends with the line
// holding a form feed.
//
// When the program echoes the keys itself (the terminal's echo is off, and
// standard output reaches the terminal through another program such as tee),
// what is typed is written as the screen takes it: the characters, an erased
// one as backspace, blank, backspace, and Enter as the end of the line. The
// output then holds the whole dialogue, the answers with the questions.

#include <array>
#include <string>

#include "plain_text/plain_text_display.h"

namespace spiraldo {

class TeletypeDisplay : public PlainTextDisplay {
public:
    TeletypeDisplay(ScreenModel& screen, std::FILE* out, bool echoes_keys = false)
        : PlainTextDisplay(screen, out), echoes_keys_(echoes_keys) {}

    void finish(const ScreenModel& screen) override;
    void row_scrolled_off(std::string_view row_text) override;
    void before_clear(const ScreenModel& screen) override;
    void before_wait() override;
    void enter_read() override;

private:
    // The terminal does not show the row as the screen holds it.
    bool changed(int row) const;
    void write_row(int row);
    // Writes the rows that changed, in order; skip is the row being answered.
    void write_changed_rows(int skip);
    // Ends the terminal's line that holds part of a row.
    void close_line();
    // The cells of the cursor's row before it.
    std::size_t cells_before_cursor() const;
    // The rows from the open line down to the cursor are on the terminal.
    void shown_up_to_cursor();
    void end_screen();
    // Writes the rows not yet written and the row being answered up to the cursor.
    void open_line();
    // The terminal's line brought to the screen: what was typed since it was
    // last written, the answer going on to the rows below included.
    void echo_typed();
    // The terminal's line made to show text, erasing what differs.
    void bring_line_to(std::string_view text);

    // What the terminal shows of each row (index = row), when it shows it.
    std::array<std::string, ScreenModel::rows + 1> shown_{};
    std::array<bool, ScreenModel::rows + 1> known_{};
    // The row whose first cells stand on the terminal's last line, which is
    // not ended yet (0: the terminal is at the start of a line).
    int line_row_ = 0;
    std::size_t line_cells_ = 0;
    bool echoes_keys_;
    // With the keys echoed: what the terminal's line shows of the row.
    std::string line_text_;
};

}  // namespace spiraldo
