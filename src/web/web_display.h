#pragma once
// The screen model drawn in the page: the 80x25 cells as text in a grid,
// the cursor where the model has it. The page is drawn when the program
// waits (for a key, in a pause), never in the middle of a step. The rows
// that leave the model in between (scrolled off the top, or cleared) are
// told to the page as they go, so that its screen reader's live region
// misses none of them.

#include <array>
#include <string_view>

#include "console/display.h"
#include "console/screen.h"

namespace spiraldo {

class WebDisplay : public Display, private ScreenListener {
public:
    explicit WebDisplay(ScreenModel& screen);
    ~WebDisplay() override;
    WebDisplay(const WebDisplay&) = delete;
    WebDisplay& operator=(const WebDisplay&) = delete;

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
    void row_scrolled_off(std::string_view row_text) override;
    void before_clear(const ScreenModel& screen) override;
    void copy_cells(const ScreenModel& screen);

    ScreenModel& screen_;
    std::array<char, ScreenModel::rows * ScreenModel::columns> cells_{};
    unsigned long shown_changes_ = 0;
    bool shown_ = false;
};

}  // namespace spiraldo
