#pragma once
// The bytes that bring a terminal from what it shows to the screen model.
// The renderer knows what the terminal shows (the cells it last wrote, blank
// beyond the 80x25 screen after a clearing) and where its cursor is, and
// writes for each changed stretch of a row the cheapest move there and the
// characters and a clearing to the end of the row where the rest of it is
// blank, or the whole screen cleared and drawn again when that is shorter
// (a clearing of the model, a scroll); at the end
// the cursor goes where the model's cursor is. A window smaller than 80x24
// shows a one-line notice instead.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace spiraldo {

// What the renderer writes with, from the terminal's terminfo entry.
// Patterns keep their parameters (and padding) until they are formatted;
// an empty string is a capability the terminal does not have. A pattern
// that does not take the parameters it is given is not used: the renderer
// treats it as absent.
struct TerminalCapabilities {
    std::string cursor_address;   // cup: row and column from 0
    std::string column_address;   // hpa
    std::string row_address;      // vpa
    std::string parm_left;        // cub
    std::string parm_right;       // cuf
    std::string parm_up;          // cuu
    std::string parm_down;        // cud
    std::string parm_insert;      // ich
    std::string cursor_left;      // cub1
    std::string carriage_return;  // cr
    std::string clear_screen;     // clear, which also homes the cursor
    std::string clear_to_end_of_line;    // el
    std::string clear_to_end_of_screen;  // ed
    std::string insert_character;        // ich1
    std::string enter_insert_mode;       // smir
    std::string exit_insert_mode;        // rmir
    std::string margins_off;             // rmam
    std::string margins_on;              // smam
    bool auto_margins = false;           // am: writing the last column moves to the next row
    bool wrap_glitch = false;            // xenl: ... only with the next character

    // Those of the current terminfo entry.
    static TerminalCapabilities from_terminfo();
};

class TerminalRenderer {
public:
    static constexpr int minimum_rows = 24;
    static constexpr int minimum_columns = ScreenModel::columns;
    // The notice for a window too small, and its short form for a narrow one.
    static constexpr std::string_view too_small_notice =
        "Finestra troppo piccola: servono almeno 80 colonne e 24 righe";
    static constexpr std::string_view too_small_short_notice = "Finestra troppo piccola (80x24)";

    explicit TerminalRenderer(TerminalCapabilities capabilities);

    // Appends to out the bytes that make a window of lines x columns show
    // the model (rows 1 to 24, and 25 where the window has it), or the
    // notice when the window is too small; without a model, only the notice.
    void draw(const ScreenModel* model, int lines, int columns, std::string& out);
    // What the terminal shows is no longer known (it changed its size, or
    // something else wrote on it): the next drawing clears it first.
    void forget();

private:
    // The terminal as the renderer knows it.
    struct Terminal {
        int row = 1;
        int column = 1;
        bool cursor_known = false;
        std::array<std::array<char, ScreenModel::columns>, ScreenModel::rows> cells;
    };
    // One row of the terminal and its cursor, to try two ways from one start.
    struct RowState {
        std::array<char, ScreenModel::columns> cells;
        int cursor_row;
        int cursor_column;
        bool cursor_known;
    };
    enum class Parm { cursor, column, row, left, right, up, down, count };

    void draw_model(const ScreenModel& model, std::string& out);
    void draw_notice(std::string& out);
    // Brings the terminal to the model by changes to the rows that differ;
    // all of them when every_row is set, else only those changed since the
    // last drawing.
    void update(Terminal& terminal, const ScreenModel& model, bool every_row, std::string& out);
    void clear_and_draw(Terminal& terminal, const ScreenModel& model, std::string& out);
    void update_row(Terminal& terminal, const ScreenModel& model, int row, std::string& out);
    // Writes the model's cells of one row from first to last (columns).
    void write_cells(Terminal& terminal, int row, int first, int last, const char* cells, std::string& out);
    // Writes blanks over what the terminal shows from first to last.
    void write_blanks(Terminal& terminal, int row, int first, int last, std::string& out);
    void write_corner(Terminal& terminal, char c, std::string& out);
    static RowState row_state(const Terminal& terminal, int row);
    static void set_row_state(Terminal& terminal, int row, const RowState& state);
    void clear_screen(Terminal& terminal, std::string& out);
    void move(Terminal& terminal, int row, int column, std::string& out);
    // The cheapest way along a row from one column to another (the
    // terminal's cells in between written again, or a move), and up or
    // down a column; false when the terminal has no such move.
    bool add_horizontal(const Terminal& terminal, int row, int from, int to, std::string& out);
    bool add_vertical(int from, int to, std::string& out);
    const std::string& parm(Parm which, int first, int second = 0);
    // A row of the window (from 0) blanked from its start, the cursor then
    // unknown: with el, else with blanks over the whole row.
    void blank_window_row(int row, std::string& out);

    // What every drawing looks at first, together.
    bool known_ = false;
    int lines_ = 0;
    int columns_ = 0;
    int shown_rows_ = 0;
    const ScreenModel* model_ = nullptr;
    unsigned long drawn_changes_ = 0;
    std::string_view notice_shown_;
    Terminal terminal_{};
    TerminalCapabilities capabilities_;
    // Formatted moves, made once each: cup by row and column, the others by
    // their one parameter. Kept apart from what every drawing touches.
    std::vector<std::string> cursor_moves_;
    std::vector<std::array<std::string, ScreenModel::columns + 1>> moves_;
    std::string scratch_;
    std::string candidate_;
    std::string written_;
    std::string blank_bytes_;
    std::string clear_bytes_;
    std::string uncached_move_;
};

}  // namespace spiraldo
