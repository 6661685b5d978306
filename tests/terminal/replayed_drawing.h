#pragma once
// The renderer drawing onto a replaying terminal, for the tests and the
// fuzzer alike (no test framework here): after every drawing the window
// must show what the model holds (or the notice of a window too small), and
// the bytes written are counted against the cells that changed on it.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "replaying_terminal.h"
#include "terminal/terminal_renderer.h"

namespace spiraldo::testing {

// The bytes written may be at most this many times the cells they change.
inline constexpr double most_bytes_per_changed_cell = 1.5;

class ReplayedRenderer {
public:
    ReplayedRenderer(const TerminalCapabilities& capabilities, int lines, int columns)
        : renderer_(capabilities), terminal_(lines, columns, capabilities.auto_margins, capabilities.wrap_glitch) {}

    // The window takes a new size, as a terminal window does.
    void resize(int lines, int columns) {
        terminal_.resize(lines, columns);
        forget();
    }
    // Something else writes all over the window (a report on the terminal itself).
    void scribble() {
        terminal_.scribble("REPORT ");
        forget();
    }

    // Draws the model (without one, only the notice a window too small
    // shows); extra goes after the drawing's bytes (the bell). Gives what
    // the window shows that it should not, or nothing.
    std::string draw(const ScreenModel* model, std::string_view extra = {}) {
        ++drawings_;
        std::vector<std::string> before;
        for (int row = 1; row <= terminal_.lines(); ++row) before.push_back(terminal_.row(row));
        std::string bytes;
        renderer_.draw(model, terminal_.lines(), terminal_.columns(), bytes);
        bytes += extra;
        terminal_.apply(bytes);
        written_ += bytes.size();
        // A window whose cells the renderer does not know must be drawn
        // whole: each of its cells counts as changed.
        if (!known_) {
            changed_cells_ += static_cast<std::size_t>(terminal_.lines()) * static_cast<std::size_t>(terminal_.columns());
            known_ = true;
        } else {
            for (int row = 1; row <= terminal_.lines(); ++row) {
                const std::string now = terminal_.row(row);
                const std::string& then = before[static_cast<std::size_t>(row - 1)];
                for (std::size_t i = 0; i < now.size(); ++i) changed_cells_ += now[i] != then[i] ? 1 : 0;
            }
        }
        return difference(model);
    }

    int drawings() const { return drawings_; }
    std::size_t written() const { return written_; }
    std::size_t changed_cells() const { return changed_cells_; }
    // Empty when the bytes written are within their bound, else the figures.
    std::string too_many_bytes() const {
        if (static_cast<double>(written_) <= most_bytes_per_changed_cell * static_cast<double>(changed_cells_))
            return {};
        return std::to_string(written_) + " bytes written for " + std::to_string(changed_cells_) + " changed cells";
    }
    const ReplayingTerminal& terminal() const { return terminal_; }

private:
    void forget() {
        renderer_.forget();
        known_ = false;
    }

    // What the window should show, against what the terminal shows.
    std::string difference(const ScreenModel* model) const {
        const std::string at = "at drawing " + std::to_string(drawings_) + ": ";
        if (!terminal_.fault().empty()) return at + terminal_.fault();
        const int lines = terminal_.lines();
        const int columns = terminal_.columns();
        std::vector<std::string> rows(static_cast<std::size_t>(lines), std::string(static_cast<std::size_t>(columns), ' '));
        int cursor_row = 0;
        int cursor_column = 0;
        if (lines < TerminalRenderer::minimum_rows || columns < TerminalRenderer::minimum_columns) {
            std::string notice(static_cast<int>(TerminalRenderer::too_small_notice.size()) < columns
                                   ? TerminalRenderer::too_small_notice
                                   : TerminalRenderer::too_small_short_notice);
            notice.resize(std::min(notice.size(), static_cast<std::size_t>(std::max(columns - 1, 0))));
            rows[0].replace(0, notice.size(), notice);
            cursor_row = 1;
            cursor_column = static_cast<int>(notice.size()) + 1;
        } else {
            if (model == nullptr) return {};
            const int shown = std::min(lines, ScreenModel::rows);
            for (int row = 1; row <= shown; ++row)
                rows[static_cast<std::size_t>(row - 1)].replace(0, ScreenModel::columns, model->row_text(row));
            cursor_row = std::min(model->row(), shown);
            cursor_column = model->column();
        }
        for (int row = 1; row <= lines; ++row) {
            if (terminal_.row(row) != rows[static_cast<std::size_t>(row - 1)])
                return at + "row " + std::to_string(row) + " shows [" + terminal_.row(row) + "] instead of [" +
                       rows[static_cast<std::size_t>(row - 1)] + "]";
        }
        if (terminal_.cursor_row() != cursor_row || terminal_.cursor_column() != cursor_column)
            return at + "the cursor is at " + std::to_string(terminal_.cursor_row()) + "," +
                   std::to_string(terminal_.cursor_column()) + " instead of " + std::to_string(cursor_row) + "," +
                   std::to_string(cursor_column);
        return {};
    }

    TerminalRenderer renderer_;
    ReplayingTerminal terminal_;
    int drawings_ = 0;
    bool known_ = false;
    std::size_t written_ = 0;
    std::size_t changed_cells_ = 0;
};

}  // namespace spiraldo::testing
