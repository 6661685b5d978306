/*
 * Begins a run by clearing the state, closing the printer, loading the efficiency table and asking
 * for a menu choice until one is accepted. Choices 1 and 2 return to the caller, while 3 leaves by
 * the exception that end_program throws.
 */
#include "app/start_run.h"

#include "console/console.h"
#include "state/calc_state.h"

namespace spiraldo {

namespace {

void show_menu(Console& console) {
    console.set_cursor(5, 8);
    console.print_spaces(10);
    console.print_line("M E N U");
    console.end_line();
    console.end_line();
    for (const char* item : {"<1> CALCOLI TRASF.MONOFASE", "<2> CALCOLI TRASF.TRIFASE", "<3> FINE"}) {
        console.print_spaces(10);
        console.print_line(item);
        console.end_line();
    }
    console.print_spaces(10);
    console.print_text("QUALE ?   ");
}

}  // namespace

void start_run(CalcState& state, Console& console) {
    reset_calc_state(state);
    console.close_printer();
    load_efficiency_table(state);
    console.clear_screen();
    console.end_line();
    console.print_line("   **SPIRALDO by ZEFIRANTO**");

    for (;;) {
        // An invalid choice writes the menu again over itself, with the
        // rejected answer standing as the default.
        show_menu(console);
        console.ask_defaulted(state.answer_text, state.reply_text, true);
        // Sets nothing, so three_phase stays as reset_calc_state left it. The match is exact: " 1
        // " arrives trimmed by ask_text and passes, "01" brings the menu back.
        if (state.answer_text == "1") return;
        if (state.answer_text == "2") {
            state.three_phase = 1;
            return;
        }
        if (state.answer_text == "3") {
            console.clear_screen();
            console.end_program();
        }
    }
}

}  // namespace spiraldo
