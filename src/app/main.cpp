// SPIRALDO: the design of small mains transformers, at the console.

#include <cstdio>

#include "app/main_sequence.h"
#include "console/console.h"
#include "console/plain_text_display.h"
#include "console/stdin_keyboard.h"
#include "console/system_printer.h"
#include "state/calc_state.h"

int main() {
    using namespace spiraldo;
    ScreenModel screen;
    // Plain text mode: the keys are the bytes of standard input and the
    // screen is written to standard output as plain lines.
    StreamKeyboard keyboard(0);
    PlainTextDisplay display(screen, stdout);
    const auto printer = make_system_printer();
    Console console(screen, keyboard, *printer, display);
    CalcState state;
    return run_program(state, console);
}
