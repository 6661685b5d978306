#include "plain_text/quiet_terminal.h"

#include <csignal>
#include <termios.h>

namespace spiraldo {

namespace {

// Set up before the modes change, read by the signal handlers.
struct termios saved_modes;
int quiet_fd = -1;
volatile std::sig_atomic_t modes_taken = 0;

}  // namespace

QuietTerminal::QuietTerminal(int fd) {
    if (tcgetattr(fd, &saved_modes) != 0) return;
    quiet_fd = fd;
    struct termios modes = saved_modes;
    // Every key as it is typed, none echoed by the terminal; Ctrl+C comes as
    // the break key, not as a signal to the reader of the output as well.
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    modes_taken = 1;
    if (tcsetattr(fd, TCSANOW, &modes) != 0) modes_taken = 0;
}

QuietTerminal::~QuietTerminal() { give_quiet_terminal_back(); }

bool QuietTerminal::taken() const { return modes_taken != 0; }

// Only tcsetattr: safe in a signal handler.
void give_quiet_terminal_back() {
    if (!modes_taken) return;
    modes_taken = 0;
    tcsetattr(quiet_fd, TCSANOW, &saved_modes);
}

}  // namespace spiraldo
