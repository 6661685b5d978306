#pragma once
// The screen model drawn on a real terminal through curses: the 80x25 screen
// at the top left of the window, the terminal's cursor where the model's
// cursor is. Each drawing copies into curses only the cells that changed since
// the last one, and curses sends the terminal what changed in one write; the
// bell owed since the last drawing rings once after it. A window smaller than
// 80x24 shows a one-line notice instead, until it is large enough again.

#include <array>
#include <string_view>

#include "console/display.h"
#include "system/terminal_session.h"

namespace spiraldo {

class TerminalDisplay : public Display {
public:
    static constexpr int minimum_rows = 24;
    static constexpr int minimum_columns = ScreenModel::columns;
    static constexpr long milliseconds_per_count = 1;
    static constexpr long brief_pause_milliseconds = 500;
    // The notice for a window too small, and its short form for a narrow one.
    static constexpr std::string_view too_small_notice =
        "Finestra troppo piccola: servono almeno 80 colonne e 24 righe";
    static constexpr std::string_view too_small_short_notice = "Finestra troppo piccola (80x24)";

    explicit TerminalDisplay(TerminalSession& session) : session_(session) {}

    void show(const ScreenModel& screen) override;
    // Rung with the next drawing: many refused keys in a burst ring once.
    void bell() override;
    // The next show clears the terminal and draws every cell again.
    void screen_overwritten() override;
    // Waits without reading or discarding keys; a change of window size is
    // drawn at once, a request to end cuts the pause short.
    void pause_counts(long counts) override;
    void brief_pause() override;
    bool interactive() const override { return true; }
    // Gives the terminal back.
    void finish(const ScreenModel& screen) override;

    // Draws the last model shown again, all of it, on a terminal whose
    // contents are not known: after a change of window size, or after
    // something other than this display wrote on it.
    void redraw();

private:
    void draw();
    void wait_milliseconds(long milliseconds);

    TerminalSession& session_;
    const ScreenModel* model_ = nullptr;
    // The model's change count at the last drawing: rows changed after it
    // are copied into curses at the next.
    unsigned long drawn_changes_ = 0;
    // The cells curses was last given, row by row: of a changed row only
    // the stretch that differs from them is given again.
    std::array<std::array<char, ScreenModel::columns>, ScreenModel::rows> drawn_cells_{};
    // Curses does not hold the model's rows (nothing drawn yet, the notice
    // in their place, a change of size): the next drawing copies them all.
    bool whole_screen_ = true;
    bool bell_owed_ = false;
};

}  // namespace spiraldo
