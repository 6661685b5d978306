/*
 * Construction finds the modes before taking the terminal, destruction releases it, and each does
 * so under a StopsHeld.
 */
#include "plain_text/quiet_terminal.h"

#include "process/signal_policy.h"
#include "process/terminal_modes.h"

namespace spiraldo {

QuietTerminal::QuietTerminal(int fd) {
    const StopsHeld held;
    taken_ = find_terminal_modes(fd) && take_terminal(TerminalModes::quiet);
}

QuietTerminal::~QuietTerminal() {
    const StopsHeld held;
    release_terminal();
}

}  // namespace spiraldo
