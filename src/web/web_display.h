#pragma once
// The screen model drawn in the page: the 80x25 cells as text in a grid,
// the cursor where the model has it. The page is drawn when the program
// waits (for a key, in a pause), never in the middle of a step.

#include <array>

#include "console/display.h"

namespace spiraldo {

class WebDisplay : public Display {
public:
    // As on the terminal: the warning pause counts milliseconds.
    static constexpr int milliseconds_per_count = 1;
    static constexpr int brief_pause_milliseconds = 500;

    void show(const ScreenModel& screen) override;
    void bell() override;
    // The browser gets to run meanwhile: the page is drawn, keys are queued.
    void pause_counts(long counts) override;
    void brief_pause() override;
    // The page is both the keyboard and the screen.
    bool interactive() const override { return true; }
    void finish(const ScreenModel& screen) override { show(screen); }

private:
    std::array<char, ScreenModel::rows * ScreenModel::columns> cells_{};
    unsigned long shown_changes_ = 0;
    bool shown_ = false;
};

}  // namespace spiraldo
