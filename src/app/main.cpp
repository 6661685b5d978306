// SPIRALDO: the design of small mains transformers, at the console.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <fcntl.h>
#include <unistd.h>

#include "app/command_line.h"
#include "app/main_sequence.h"
#include "console/console.h"
#include "plain_text/plain_text_display.h"
#include "plain_text/quiet_terminal.h"
#include "plain_text/stream_keyboard.h"
#include "printer/system_printer.h"
#include "process/signal_policy.h"
#include "plain_text/teletype_display.h"
#ifndef SPIRALDO_NO_TERMINAL
#include "terminal/terminal_display.h"
#include "terminal/terminal_keyboard.h"
#include "terminal/terminal_session.h"
#endif
#include "state/calc_state.h"

namespace {

// The screen's text was lost: said on standard error, with status 1.
int standard_output_failed(int error) {
    std::fprintf(stderr, "spiraldo: standard output: %s\n", std::strerror(error));
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace spiraldo;
    // --help, --version and a wrong argument are answered before anything
    // else: the dialogue does not start and the terminal is left alone.
    if (const auto status = answer_command_line(argc, argv, stdout, stderr)) return *status;
    ScreenModel screen;
    const auto printer = make_system_printer();
    CalcState state;

    // Both sides a terminal: the screen is drawn and the keys are read raw.
    const bool keys_typed = isatty(STDIN_FILENO);
    const bool terminal = keys_typed && isatty(STDOUT_FILENO);
#ifndef SPIRALDO_NO_TERMINAL
    if (terminal) {
        std::string reason;
        if (const auto session = TerminalSession::open(reason)) {
            TerminalDisplay display(*session);
            TerminalKeyboard keyboard(*session);
            // A print command that keeps the program waiting gives way to the keys and the signals.
            printer->watch_waits(&keyboard);
            Console console(screen, keyboard, *printer, display);
            const int status = run_program(state, console);
            session->restore();
            end_as_a_signal_asked();
            return status;
        }
        std::fprintf(stderr, "spiraldo: %s; using plain text mode\n", reason.c_str());
    }
#endif

    // Plain text mode: the keys are the bytes of standard input and the
    // screen is written to standard output as plain lines; on a terminal
    // that cannot be drawn on, line by line as the dialogue goes. Keys typed
    // at a terminal whose output goes elsewhere (through tee, say) get the
    // dialogue line by line too, each key echoed by the program through its
    // output, the terminal's own echo being off.
    if (fcntl(STDOUT_FILENO, F_GETFL) < 0) return standard_output_failed(errno);
    // The signals of the mode first, so that a stop finds the quiet modes to give back.
    install_signal_policy(keys_typed && !terminal ? SignalMode::quiet_terminal : SignalMode::plain_text);
    std::optional<QuietTerminal> quiet;
    if (keys_typed && !terminal) quiet.emplace(STDIN_FILENO);
    const bool echoes_keys = quiet && quiet->taken();
    const std::unique_ptr<PlainTextDisplay> display =
        terminal || echoes_keys ? std::make_unique<TeletypeDisplay>(screen, stdout, echoes_keys)
                                : std::make_unique<PlainTextDisplay>(screen, stdout);
    StreamKeyboard keyboard(STDIN_FILENO, display.get(), echoes_keys);
    printer->watch_waits(&keyboard);
    Console console(screen, keyboard, *printer, *display);
    const int status = run_program(state, console);
    // A reader that went away ends the program as the end of the input does.
    if (const int error = display->error(); error != 0 && error != EPIPE) return standard_output_failed(error);
    // The terminal's own modes back before a signal that asked for the end ends the program.
    std::fflush(stdout);
    quiet.reset();
    end_as_a_signal_asked();
    return status;
}
