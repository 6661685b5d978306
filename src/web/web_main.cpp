// SPIRALDO in the browser's page: the screen drawn in the page, the keys
// from it, the printed reports kept by it. The program runs once; the page
// offers to start it again as a new instance.

#include "app/main_sequence.h"
#include "console/console.h"
#include "state/calc_state.h"
#include "web/page.h"
#include "web/web_display.h"
#include "web/web_keyboard.h"
#include "web/web_printer_device.h"

int main() {
    using namespace spiraldo;
    ScreenModel screen;
    WebDisplay display(screen);
    WebKeyboard keyboard;
    WebPrinterDevice printer;
    CalcState state;
    Console console(screen, keyboard, printer, display);
    const int status = run_program(state, console);
    page::program_ended(status);
    return status;
}
