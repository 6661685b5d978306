#include "terminal/terminal_session.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "process/events.h"
#include "process/signal_policy.h"
#include "process/signals_blocked.h"
#include "process/terminal_modes.h"
#include "process/write_all.h"
#include "terminal/terminfo.h"

namespace spiraldo {

namespace {

// The way in: the alternate screen, plain characters, the keypad transmit mode;
// and what puts the terminal's attributes, cursor, keypad and screen back at
// once, after a crash or another deadly signal.
void prepare_bytes() {
    std::string reset = terminfo_string("sgr0");
    reset += terminfo_string("cnorm");
    reset += terminfo_string("rmkx");
    const std::string alternate_screen_off = terminfo_string("rmcup");
    // No alternate screen to leave: at least begin a fresh line.
    reset += alternate_screen_off.empty() ? "\r\n" : alternate_screen_off;

    std::string enter = terminfo_string("smcup");
    enter += terminfo_string("sgr0");
    enter += terminfo_string("smkx");
    set_terminal_entry_bytes(enter, reset);
}

// The way out in order: the cursor to the bottom row, the normal screen back,
// the keypad as it was.
void prepare_leave_bytes(const std::string& cursor_address, int lines) {
    std::string leave = terminfo_format(cursor_address, lines - 1, 0);
    leave += terminfo_string("rmcup");
    leave += terminfo_string("cr");
    leave += terminfo_string("rmkx");
    set_terminal_leave_bytes(leave);
}

bool present(const char* text) { return text != nullptr && *text != '\0'; }

bool session_open = false;

}  // namespace

TerminalSession::TerminalSession() : capabilities_(TerminalCapabilities::from_terminfo()) {
    bell_ = terminfo_string("bel");
    if (bell_.empty()) bell_ = terminfo_string("flash");
}

std::unique_ptr<TerminalSession> TerminalSession::open(std::string& reason) {
    if (session_open) {
        reason = "the terminal is already in use";
        return nullptr;
    }
    const char* type = std::getenv("TERM");
    if (!present(type)) {
        reason = "TERM is not set";
        return nullptr;
    }
    if (!install_signal_policy(SignalMode::terminal)) {
        reason = std::string("no pipe for the signals: ") + std::strerror(errno);
        uninstall_signal_policy();
        return nullptr;
    }
    find_terminal_modes(STDIN_FILENO, STDOUT_FILENO);
    // Keys typed in the user's character set come as one key each.
    const char* current_locale = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous_locale = current_locale != nullptr ? current_locale : "C";
    std::setlocale(LC_CTYPE, "");

    // Everything back as it was, for the plain text mode to take over.
    const auto give_up = [&](std::string why) -> std::unique_ptr<TerminalSession> {
        reason = std::move(why);
        unload_terminfo();
        const bool end_asked = (pending_events() & event::end) != 0;
        const int end_signal = event_signal();
        uninstall_signal_policy();
        std::setlocale(LC_CTYPE, previous_locale.c_str());
        // A request to end that came meanwhile goes to the disposition it would have had.
        if (end_asked && end_signal != 0) std::raise(end_signal);
        return nullptr;
    };

    if (!load_terminfo(type, STDOUT_FILENO))
        return give_up(std::string("the terminal type \"") + type + "\" is unknown to terminfo");
    if (terminfo_pattern("cup").empty())
        return give_up(std::string("the terminal type \"") + type + "\" cannot place the cursor");
    if (const char* corrupt = capability_taking_a_string())
        return give_up(std::string("the terminfo entry of \"") + type + "\" is corrupt: its " + corrupt +
                       " reads a number as a string");

    session_open = true;
    std::unique_ptr<TerminalSession> session(new TerminalSession());
    prepare_bytes();
    session->take_window_size();
    session->redraw_owed_ = false;
    {
        const StopsHeld held;
        take_terminal(TerminalModes::raw);
    }
    session->active_ = true;
    return session;
}

TerminalSession::~TerminalSession() {
    restore();
    uninstall_signal_policy();
    unload_terminfo();
    session_open = false;
}

void TerminalSession::restore() {
    if (!active_) return;
    active_ = false;
    // Not stopped, nor taken again, half way.
    const StopsHeld held;
    release_terminal();
}

bool TerminalSession::ending() const { return (pending_events() & event::end) != 0; }

int TerminalSession::erase_character() const { return found_control_character(VERASE); }

TerminalSession::Wake TerminalSession::wait(int timeout_ms, bool keys) {
    if (!keys) ++pauses_;
    return wait_for(timeout_ms, keys);
}

TerminalSession::Wake TerminalSession::wait_for(int timeout_ms, bool keys) {
    struct pollfd terminal = {STDIN_FILENO, POLLIN, 0};
    switch (wait_for_events(&terminal, keys ? 1 : 0, timeout_ms, event::end | event::resize)) {
        case Woken::event:
            if (ending()) return Wake::ending;
            take_event(event::resize);
            take_window_size();
            return Wake::resized;
        case Woken::ready:
            if ((terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Wake::hangup;
            return Wake::input;
        case Woken::timeout: return Wake::timeout;
        case Woken::failed: break;
    }
    return Wake::hangup;
}

TerminalSession::Wake TerminalSession::read_keys(unsigned char* into, std::size_t room, long& got) {
    got = 0;
    for (;;) {
        const Wake woken = wait_for(-1, true);
        if (woken != Wake::input) return woken;
        // One read takes every byte waiting; it never blocks.
        const long count = read_input(into, room);
        if (count < 0) return Wake::hangup;
        if (count > 0) {
            got = count;
            return Wake::input;
        }
        // Taken by someone else after all: wait again.
    }
}

bool TerminalSession::input_waiting() const {
    struct pollfd watched = {STDIN_FILENO, POLLIN, 0};
    return ::poll(&watched, 1, 0) > 0 && (watched.revents & POLLIN) != 0;
}

bool TerminalSession::hung_up() const {
    struct pollfd watched = {STDIN_FILENO, POLLIN, 0};
    return ::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

long TerminalSession::read_input(unsigned char* into, std::size_t room) {
    const ssize_t got = retry_interrupted([&] { return ::read(STDIN_FILENO, into, room); });
    if (got >= 0) return static_cast<long>(got);
    // A descriptor left non-blocking says so when nothing is waiting.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
}

void TerminalSession::discard_input() { tcflush(STDIN_FILENO, TCIFLUSH); }

int TerminalSession::suspend_character() const {
    return program_can_suspend() ? found_control_character(VSUSP) : -1;
}

bool TerminalSession::suspend() {
    if (!active_ || suspend_character() < 0) return false;
    return suspend_job();
}

void TerminalSession::write(std::string_view bytes) { write_all(STDOUT_FILENO, bytes.data(), bytes.size()); }

void TerminalSession::take_window_size() {
    struct winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row != 0 && size.ws_col != 0) {
        lines_ = size.ws_row;
        columns_ = size.ws_col;
    }
    prepare_leave_bytes(capabilities_.cursor_address, lines_);
    redraw_owed_ = true;
}

}  // namespace spiraldo
