/*
 * Carries the dialogue with the user: text and cursor moves go into a shared screen model, answers
 * are edited in that same model, and report output goes either there or to the printer. Changes
 * reach the person when the display is told to show the model, chiefly while a key is awaited and
 * before a pause. Ordinary printing and asking throw InputEnded once the display is gone. The
 * closing reports do not: they write their message, close the printer and may wait for a last key,
 * and the run then ends with finish.
 */
#include "console/console.h"

#include "console/error_location.h"
#include "console/line_editor.h"
#include "console/number_format.h"
#include "console/number_reading.h"

namespace spiraldo {

namespace {

constexpr const char* start_again = "Ricominciare da capo";

// Empty text counts as blank, so a number with nothing after it passes the check in ask_number.
bool only_blanks(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') return false;
    return true;
}

}  // namespace

// The screen, keyboard and display are held by reference and must outlive the console.
Console::Console(ScreenModel& screen, Keyboard& keyboard, PrinterDevice& printer, Display& display)
    : screen_(screen), keyboard_(keyboard), printer_(printer), display_(display) {}

void Console::end_if_unseen() const {
    if (display_.gone()) throw InputEnded{};
}

void Console::clear_screen() {
    screen_.clear();
    end_if_unseen();
}

void Console::clear_for_report() {
    screen_.clear();
    // The display may find out here that its output has failed, so the check for a lost display
    // has to follow this call.
    display_.before_report();
    end_if_unseen();
}

// Positions count from 1. The location is handed down from the public call, so the error names the
// caller's line and not this one.
void Console::check_position(int row, int column, std::source_location where) {
    if (row < 1 || row > ScreenModel::rows || column < 1 || column > ScreenModel::columns)
        raise_run_error(message::illegal_call, where);
}

void Console::set_cursor(int row, int column, std::source_location where) {
    check_position(row, column, where);
    screen_.move_cursor(row, column);
}

void Console::set_cursor_row(int row, std::source_location where) {
    check_position(row, screen_.column(), where);
    screen_.move_cursor(row, screen_.column());
}

void Console::set_cursor_column(int column, std::source_location where) {
    check_position(screen_.row(), column, where);
    screen_.move_cursor(screen_.row(), column);
}

void Console::put_raw(std::string_view text) {
    screen_.write(text);
}

void Console::put_item(std::string_view text) {
    const int length = static_cast<int>(text.size());
    const int column = screen_.column();
    // The fit rule: an item too long for the rest of the row starts on a new one. With 80 columns,
    // column 75 leaves 6 cells, so 7 characters move down. At column 1 no line is added, however
    // long the item is.
    if (length > 0 && column > 1 && length > ScreenModel::columns + 1 - column) screen_.new_line();
    put_raw(text);
}

void Console::print_text(std::string_view text, ReportDevice to) {
    if (to == ReportDevice::printer) {
        // Checked before printing, so that nothing goes to paper once the screen is lost; the
        // screen branch writes first and checks afterwards.
        end_if_unseen();
        printer_.print_item(text);
    } else {
        put_item(text);
        end_if_unseen();
    }
}

void Console::end_line(ReportDevice to) {
    if (to == ReportDevice::printer) {
        end_if_unseen();
        printer_.end_line();
    } else {
        screen_.new_line();
        end_if_unseen();
    }
}

void Console::print_number(float value, ReportDevice to) {
    std::string item = format_number(value);
    // The blank joins the number before the fit rule is applied, so it counts towards the width:
    // 12.5 becomes " 12.5 " and needs 6 cells.
    item += ' ';
    print_text(item, to);
}

void Console::print_spaces(int count, ReportDevice to) {
    if (count <= 0) return;
    // Whole rows drop out: with 80 columns, 85 gives 5 blanks and 80 gives none. This also keeps
    // the count within the string of blanks below.
    count %= ScreenModel::columns;
    if (to == ReportDevice::printer) {
        end_if_unseen();
        printer_.print_blanks(count);
    } else {
        static constexpr std::string_view blanks =
            "                                                                                ";
        put_raw(blanks.substr(0, static_cast<std::size_t>(count)));
        end_if_unseen();
    }
}

void Console::sound_bell() {
    ++bells_;
    display_.bell();
}

std::string Console::read_line() {
    LineEditor editor(screen_);
    for (;;) {
        // Keys that come faster than they can be shown (a paste) are shown
        // once, when the last of them has been taken.
        const bool shown = !keyboard_.key_ready();
        if (shown) display_.show(screen_);
        end_if_unseen();
        const Key key = keyboard_.read_key();
        bool taken = true;
        switch (key.kind) {
            case Key::Kind::character: taken = editor.insert(key.ch); break;
            case Key::Kind::backspace: taken = editor.backspace(); break;
            case Key::Kind::del: taken = editor.remove(); break;
            case Key::Kind::left: taken = editor.left(); break;
            case Key::Kind::right: taken = editor.right(); break;
            case Key::Kind::home: taken = editor.home(); break;
            case Key::Kind::end: taken = editor.end(); break;
            case Key::Kind::enter:
                // The cursor may stand in the middle of an answer that spans several rows; without
                // this the new line would start from there and not from the answer's end.
                editor.finish();
                screen_.new_line();
                // The last answer of keys typed ahead is shown before the
                // program goes on to what may keep it a while (a print).
                if (!shown && !keyboard_.key_ready()) {
                    display_.show(screen_);
                    end_if_unseen();
                }
                return editor.text();
            case Key::Kind::brk: throw BreakKeyPressed{};
            case Key::Kind::end_of_input: throw InputEnded{};
            // As a terminal's end-of-file in its own line editing: the end at
            // an empty line, nothing otherwise.
            case Key::Kind::end_of_file:
                if (editor.text().empty()) throw InputEnded{};
                taken = false;
                break;
            case Key::Kind::redraw: break;
            case Key::Kind::other: taken = false; break;
        }
        if (!taken) sound_bell();
    }
}

float Console::ask_number(std::string_view prompt) {
    for (;;) {
        put_raw(prompt);
        const std::string line = read_line();
        const NumberScan scan = scan_number(line);
        // Tested before the blank and trailing-text checks, so an overflowing number gets its own
        // message before the question is asked again.
        if (scan.overflow) {
            screen_.new_line();
            put_item(message::overflow);
            screen_.new_line();
            put_item(start_again);
            screen_.new_line();
            continue;
        }
        if (only_blanks(line)) return 0.0f;
        // Only blanks may follow the number: "12 " is accepted, while text left after it repeats
        // the question. The end offset is used only when a number was found.
        if (scan.found && only_blanks(std::string_view(line).substr(scan.end))) return scan.value;
        screen_.new_line();
        put_item(start_again);
        screen_.new_line();
    }
}

std::string Console::ask_text(std::string_view prompt) {
    for (;;) {
        put_raw(prompt);
        const std::string line = read_line();
        std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) return {};

        std::string text;
        std::string_view rest;
        // Quotes keep commas and outer blanks in the answer. Without a closing quote the rest of
        // the line is taken as it stands, trailing blanks included.
        if (line[start] == '"') {
            const std::size_t close = line.find('"', start + 1);
            if (close == std::string::npos) {
                text = line.substr(start + 1);
            } else {
                text = line.substr(start + 1, close - start - 1);
                rest = std::string_view(line).substr(close + 1);
            }
        } else {
            const std::size_t comma = line.find(',', start);
            text = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            // For a line that starts with a comma the text is empty and the search gives npos;
            // adding 1 wraps to 0, so the erase is still valid.
            text.erase(text.find_last_not_of(' ') + 1);
            // The rest begins with the comma itself, so an unquoted answer containing one is
            // refused below, even when nothing follows it.
            if (comma != std::string::npos) rest = std::string_view(line).substr(comma);
        }
        if (rest.find_first_not_of(' ') == std::string_view::npos) return text;
        screen_.new_line();
        put_item(start_again);
        screen_.new_line();
    }
}

void Console::ask_defaulted(std::string& answer_text, std::string& reply_text, bool show_default) {
    if (show_default) print_text(answer_text);
    // An answer of two quotes comes back empty like a blank line, so it too keeps the default.
    reply_text = ask_text(" ");
    if (!reply_text.empty()) answer_text = reply_text;
}

void Console::pause(long counts) {
    if (counts <= 0) return;
    display_.show(screen_);
    end_if_unseen();
    display_.pause_counts(counts);
}

// A printer that is the terminal showing the screen has written over it.
void Console::notice_printer_on_screen() {
    if (printer_.take_screen_overwritten()) display_.screen_overwritten();
}

void Console::end_printer_report() {
    end_if_unseen();
    try {
        printer_.end_report();
    } catch (const RunError&) {
        // The notice is needed on failure as well, since the printer may have written over the
        // screen before the fault; the error then travels on unchanged.
        notice_printer_on_screen();
        throw;
    }
    notice_printer_on_screen();
}

void Console::close_printer() {
    printer_.close();
    notice_printer_on_screen();
}

void Console::end_program() {
    close_printer();
    throw ProgramEnd{};
}

void Console::final_key_wait() {
    close_printer();
    // With redirected input or output there is no message and no wait, but the printer has already
    // been closed.
    if (!display_.interactive()) return;
    screen_.new_line();
    put_item("Premere un tasto per tornare al sistema");
    display_.show(screen_);
    display_.brief_pause();
    // Keys typed before the message appeared must not dismiss it. After this, whatever is read
    // ends the wait except a redraw; even the break key or the end of input throws nothing here.
    keyboard_.discard_typeahead();
    // Not shown; the screen is shown again while the window changes.
    while (keyboard_.read_key().kind == Key::Kind::redraw) display_.show(screen_);
    screen_.new_line();
}

// Runs inside a catch handler of run_program, whose sibling handlers would not catch a new
// exception. It therefore uses put_item, which skips the lost-display check that print_text makes.
// The separate pieces let a long message break between them.
void Console::report_fatal_error(const RunError& error) {
    screen_.new_line();
    put_item(error.text());
    put_item(" nel ");
    put_item("riga ");
    put_item(std::to_string(error.where().line()));
    put_item(" del ");
    put_item("modulo ");
    put_item(location_module(error.where()));
    put_item(" all'indirizzo ");
    put_item(location_address(error.where()));
    screen_.new_line();
    final_key_wait();
}

void Console::report_break() {
    keyboard_.discard_typeahead();
    put_item("*Interruzione*");
    final_key_wait();
}

void Console::finish() {
    // After a fatal error or a break the printer was already closed in final_key_wait, so closing
    // has to bear being repeated.
    close_printer();
    display_.finish(screen_);
}

}  // namespace spiraldo
