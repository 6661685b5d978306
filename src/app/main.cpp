// SPIRALDO: the design of small mains transformers, at the console.

#include <cstdio>

#include "app/main_sequence.h"
#include "console/console.h"
#include "console/plain_text_display.h"
#include "console/printer.h"
#include "console/stdin_keyboard.h"
#include "state/calc_state.h"

int main() {
    using namespace spiraldo;
    ScreenModel screen;
    StreamKeyboard keyboard(0);
    MemoryPrinterDevice printer;
    PlainTextDisplay display(screen, stdout);
    Console console(screen, keyboard, printer, display);
    CalcState state;
    return run_program(state, console);
}
