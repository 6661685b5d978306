/*
 * Showing, redrawing and a resize in mid-pause all end in draw, which has the renderer fill one
 * buffer and the session write it. An inactive session gets no drawing. Pauses wait through the
 * session too, against a fixed end time.
 */
#include "terminal/terminal_display.h"

#include <chrono>

namespace spiraldo {

void TerminalDisplay::show(const ScreenModel& screen) {
    // Only the address is kept, so the model must outlive every later drawing, also one made by a
    // resize during a pause.
    model_ = &screen;
    draw();
}

void TerminalDisplay::redraw() {
    renderer_.forget();
    draw();
}

void TerminalDisplay::draw() {
    if (!session_.active()) return;
    // The window changed, or the terminal came back after a stop.
    if (session_.take_redraw_owed()) renderer_.forget();
    frame_.clear();
    renderer_.draw(model_, session_.lines(), session_.columns(), frame_);
    if (bell_owed_) {
        bell_owed_ = false;
        frame_ += session_.bell();
    }
    if (!frame_.empty()) session_.write(frame_);
}

void TerminalDisplay::screen_overwritten() { renderer_.forget(); }

void TerminalDisplay::bell() { bell_owed_ = true; }

void TerminalDisplay::wait_milliseconds(long milliseconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // Counted afresh after each wake, so a resize does not lengthen the pause; a rest of 0.6
        // ms rounds down to 0 and ends it.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return;
        switch (session_.wait(static_cast<int>(left), false)) {
            case TerminalSession::Wake::resized:
                draw();
                break;
            case TerminalSession::Wake::ending:
            case TerminalSession::Wake::hangup:
                return;
            case TerminalSession::Wake::input:
            case TerminalSession::Wake::timeout:
                break;
        }
    }
}

void TerminalDisplay::pause_counts(long counts) {
    if (counts > 0) wait_milliseconds(counts * milliseconds_per_count);
}

void TerminalDisplay::brief_pause() { wait_milliseconds(brief_pause_milliseconds); }

void TerminalDisplay::finish(const ScreenModel&) { session_.restore(); }

}  // namespace spiraldo
