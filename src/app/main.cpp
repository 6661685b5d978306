// SPIRALDO: the design of small mains transformers, at the console.

#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "app/command_line.h"
#include "app/main_sequence.h"
#include "console/console.h"
#include "system/plain_text_display.h"
#include "system/stream_keyboard.h"
#include "system/system_printer.h"
#include "system/terminal_display.h"
#include "system/terminal_keyboard.h"
#include "system/terminal_session.h"
#include "state/calc_state.h"

int main(int argc, char* argv[]) {
    using namespace spiraldo;
    // --help, --version and a wrong argument are answered before anything
    // else: the dialogue does not start and the terminal is left alone.
    if (const auto status = answer_command_line(argc, argv, stdout, stderr)) return *status;
    // A reader of standard output that goes away must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    // A printer file over the file-size limit is a printer fault, not the end.
    std::signal(SIGXFSZ, SIG_IGN);
    ScreenModel screen;
    const auto printer = make_system_printer();
    CalcState state;

    // Both sides a terminal: the screen is drawn and the keys are read raw.
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        std::string reason;
        if (const auto session = TerminalSession::open(reason)) {
            TerminalDisplay display(*session);
            TerminalKeyboard keyboard(*session, display);
            Console console(screen, keyboard, *printer, display);
            return run_program(state, console);
        }
        std::fprintf(stderr, "spiraldo: %s; using plain text mode\n", reason.c_str());
    }

    // Plain text mode: the keys are the bytes of standard input and the
    // screen is written to standard output as plain lines.
    StreamKeyboard keyboard(0);
    StreamKeyboard::take_over_signals();
    PlainTextDisplay display(screen, stdout);
    Console console(screen, keyboard, *printer, display);
    return run_program(state, console);
}
