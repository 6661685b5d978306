#pragma once
// The console operations every step prints and asks through: the screen with
// its cursor, printing on the screen or the printer, the three questions, and
// the ends of the program (the orderly end, the break key, the fatal report).

#include <source_location>
#include <string>
#include <string_view>

#include "console/display.h"
#include "console/keyboard.h"
#include "console/printer.h"
#include "state/run_error.h"
#include "console/screen.h"

namespace spiraldo {

// Where printing goes. Clearing, cursor moves and questions are always on the screen.
enum class ReportDevice { screen, printer };

class Console {
public:
    Console(ScreenModel& screen, Keyboard& keyboard, PrinterDevice& printer, Display& display);

    // Screen.
    void clear_screen();
    // The screen cleared for a report, what stood before it written out.
    void clear_for_report();
    void set_cursor(int row, int column, std::source_location where = std::source_location::current());
    void set_cursor_row(int row, std::source_location where = std::source_location::current());
    void set_cursor_column(int column, std::source_location where = std::source_location::current());

    // Printing, on the screen unless the printer is named.
    void print_text(std::string_view text, ReportDevice to = ReportDevice::screen);
    void end_line(ReportDevice to = ReportDevice::screen);
    void print_number(float value, ReportDevice to = ReportDevice::screen);
    void print_spaces(int count, ReportDevice to = ReportDevice::screen);
    void print_line(std::string_view text, ReportDevice to = ReportDevice::screen) {
        print_text(text, to);
        end_line(to);
    }

    // Questions: the prompt exactly as passed, one line read at the cursor.
    float ask_number(std::string_view prompt);
    std::string ask_text(std::string_view prompt);
    // The defaulted question: the reply is read into reply_text and, when it
    // is not empty, replaces answer_text; the default shown is answer_text.
    void ask_defaulted(std::string& answer_text, std::string& reply_text, bool show_default);

    // The warning pause, in counts; how long a count lasts is the display's.
    void pause(long counts);
    // The end of a report on the printer: its job is handed over, and a job
    // that fails raises the run error of its fault.
    void end_printer_report();
    // Closes the printer; a report under way there is abandoned.
    void close_printer();

    // The ends of the program. Each leaves the printer closed and the last
    // screen shown; none returns to the run.
    void end_program();                         // throws ProgramEnd
    void report_fatal_error(const RunError& error);
    void report_break();
    void finish();

    ScreenModel& screen() { return screen_; }
    const ScreenModel& screen() const { return screen_; }
    PrinterChannel& printer() { return printer_; }
    unsigned long bells() const { return bells_; }

private:
    // A screen that nobody sees any more ends the program at once: no more
    // is computed, shown or printed.
    void end_if_unseen() const;
    void put_raw(std::string_view text);       // no fit rule
    void put_item(std::string_view text);      // under the fit rule
    std::string read_line();
    void sound_bell();
    void final_key_wait();
    void check_position(int row, int column, std::source_location where);
    void notice_printer_on_screen();

    ScreenModel& screen_;
    Keyboard& keyboard_;
    PrinterChannel printer_;
    Display& display_;
    unsigned long bells_ = 0;
};

}  // namespace spiraldo
