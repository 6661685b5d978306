#include "web/web_display.h"

#include <algorithm>
#include <cstring>

#include "web/page.h"

namespace spiraldo {

WebDisplay::WebDisplay(ScreenModel& screen) : screen_(screen) { screen_.set_listener(this); }

WebDisplay::~WebDisplay() { screen_.set_listener(nullptr); }

void WebDisplay::copy_cells(const ScreenModel& screen) {
    for (int row = 1; row <= ScreenModel::rows; ++row)
        std::memcpy(cells_.data() + (row - 1) * ScreenModel::columns, screen.row_view(row).data(), ScreenModel::columns);
}

void WebDisplay::show(const ScreenModel& screen) {
    // Nothing changed since the last drawing: the page already shows it.
    if (shown_ && screen.change_count() == shown_changes_) return;
    copy_cells(screen);
    // With a wrap pending the cursor stands on the 80th column, as on a terminal.
    page::show_screen(cells_.data(), screen.row(), std::min(screen.column(), ScreenModel::columns));
    shown_changes_ = screen.change_count();
    shown_ = true;
}

void WebDisplay::row_scrolled_off(std::string_view row_text) { page::row_scrolled_off(row_text); }

void WebDisplay::before_clear(const ScreenModel& screen) {
    copy_cells(screen);
    page::screen_cleared(cells_.data());
}

void WebDisplay::bell() { page::ring_bell(); }

void WebDisplay::pause_counts(long counts) {
    if (counts > 0) page::sleep_milliseconds(static_cast<int>(std::min<long>(counts * milliseconds_per_count, 60000)));
}

void WebDisplay::brief_pause() { page::sleep_milliseconds(brief_pause_milliseconds); }

}  // namespace spiraldo
