#pragma once
// The screen model drawn on a real terminal: the 80x25 screen at the top
// left of the window, the terminal's cursor where the model's cursor is. Each
// drawing writes only what changed since the last one (TerminalRenderer), in
// one write, with the bell owed since the last drawing rung once at its end.
// A window smaller than 80x24 shows a one-line notice instead, until it is
// large enough again.

#include <string>

#include "console/display.h"
#include "terminal/terminal_renderer.h"
#include "terminal/terminal_session.h"

namespace spiraldo {

class TerminalDisplay : public Display {
public:
    static constexpr long milliseconds_per_count = 1;
    static constexpr long brief_pause_milliseconds = 500;

    explicit TerminalDisplay(TerminalSession& session) : session_(session), renderer_(session.capabilities()) {}

    void show(const ScreenModel& screen) override;
    // Rung with the next drawing: many refused keys in a burst ring once.
    void bell() override;
    // The next show clears the terminal and draws every cell again.
    void screen_overwritten() override;
    // Waits without reading or discarding keys; a change of window size (or
    // the return from a stop) is drawn at once, a request to end cuts the
    // pause short.
    void pause_counts(long counts) override;
    void brief_pause() override;
    bool interactive() const override { return true; }
    // Gives the terminal back.
    void finish(const ScreenModel& screen) override;

    // Draws the last model shown again, all of it, on a terminal whose
    // contents are not known. Every drawing does so by itself after a change
    // of window size or a stop (the session says so).
    void redraw();

private:
    void draw();
    void wait_milliseconds(long milliseconds);

    TerminalSession& session_;
    TerminalRenderer renderer_;
    const ScreenModel* model_ = nullptr;
    bool bell_owed_ = false;
    // The bytes of one drawing, kept to be filled again.
    std::string frame_;
};

}  // namespace spiraldo
