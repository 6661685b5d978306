#include "system/terminal_session.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "system/curses_api.h"
#include "system/terminfo_entry.h"

namespace spiraldo {

namespace {

// Everything the signal handlers use lives here, set up before the handlers
// are installed.
volatile std::sig_atomic_t end_requested = 0;
volatile std::sig_atomic_t end_signal_seen = 0;
volatile std::sig_atomic_t terminal_taken = 0;
int wake_pipe[2] = {-1, -1};

struct termios saved_input_modes;
struct termios saved_output_modes;
bool input_modes_saved = false;
bool output_modes_saved = false;

// The bytes that put the terminal's attributes, cursor, keypad and screen
// back, taken from terminfo while curses is set up.
char reset_bytes[512];
std::size_t reset_length = 0;

constexpr int end_signals[] = {SIGTERM, SIGHUP, SIGINT};
// Faults of the program itself: caught even where they were ignored.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Every other signal whose default action ends the process, with the
// real-time ones (SIGRTMIN to SIGRTMAX); one that is ignored stays ignored,
// as SIGPIPE and SIGXFSZ are by the program itself.
constexpr int ending_signals[] = {SIGQUIT, SIGTRAP, SIGUSR1, SIGUSR2,   SIGPIPE, SIGALRM, SIGSTKFLT,
                                  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
constexpr int resize_signal = SIGWINCH;

struct SavedAction {
    int signal;
    struct sigaction action;
};
// Room for every signal there is.
std::array<SavedAction, NSIG> saved_actions;
std::size_t saved_action_count = 0;

void write_fully(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

// Async-signal-safe: only write and tcsetattr.
void put_terminal_back() {
    if (!terminal_taken) return;
    terminal_taken = 0;
    write_fully(STDOUT_FILENO, reset_bytes, reset_length);
    if (output_modes_saved) tcsetattr(STDOUT_FILENO, TCSANOW, &saved_output_modes);
    if (input_modes_saved) tcsetattr(STDIN_FILENO, TCSANOW, &saved_input_modes);
}

void wake_up(char why) {
    if (wake_pipe[1] >= 0) {
        const ssize_t ignored = ::write(wake_pipe[1], &why, 1);
        (void)ignored;
    }
}

extern "C" void on_end_signal(int number) {
    const int saved_errno = errno;
    if (end_requested && terminal_taken) {
        // The first request was not acted upon: leave without the program's help.
        put_terminal_back();
        _exit(0);
    }
    end_requested = 1;
    end_signal_seen = number;
    wake_up('E');
    errno = saved_errno;
}

extern "C" void on_resize_signal(int) {
    const int saved_errno = errno;
    wake_up('W');
    errno = saved_errno;
}

// A signal that ends the process: the terminal first, then the signal's own end.
extern "C" void on_ending_signal(int number) {
    put_terminal_back();
    // The handler was reset to the default on entry (SA_RESETHAND): raised
    // again, the signal takes its default course once the handler returns.
    std::signal(number, SIG_DFL);
    std::raise(number);
}

// Catches the signal; one that is ignored (as under nohup) stays ignored
// when keep_ignored is set.
void install(int number, void (*handler)(int), int flags, bool keep_ignored) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    struct sigaction previous;
    if (sigaction(number, nullptr, &previous) != 0) return;
    if (keep_ignored && previous.sa_handler == SIG_IGN) return;
    SavedAction& saved = saved_actions[saved_action_count++];
    saved.signal = number;
    saved.action = previous;
    sigaction(number, &action, nullptr);
}

void install_handlers() {
    saved_action_count = 0;
    // Installed before curses starts, so that curses keeps its own hands off
    // these signals (it only takes those still at their default).
    for (int number : end_signals) install(number, on_end_signal, SA_RESTART, true);
    install(resize_signal, on_resize_signal, SA_RESTART, false);
    for (int number : crash_signals) install(number, on_ending_signal, SA_RESETHAND, false);
    for (int number : ending_signals) install(number, on_ending_signal, SA_RESETHAND, true);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) install(number, on_ending_signal, SA_RESETHAND, true);
}

void uninstall_handlers() {
    while (saved_action_count > 0) {
        const SavedAction& saved = saved_actions[--saved_action_count];
        sigaction(saved.signal, &saved.action, nullptr);
    }
}

// Appends a terminfo string without its padding marks ("$<5>").
void add_reset(const char* capability) {
    const char* text = tigetstr(capability);
    if (text == nullptr || text == reinterpret_cast<const char*>(-1)) return;
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* close = std::strchr(p, '>');
            if (close != nullptr) {
                p = close;
                continue;
            }
        }
        if (reset_length < sizeof reset_bytes) reset_bytes[reset_length++] = *p;
    }
}

bool has_string(const char* capability) {
    const char* text = tigetstr(capability);
    return text != nullptr && text != reinterpret_cast<const char*>(-1) && *text != '\0';
}

void prepare_reset() {
    reset_length = 0;
    add_reset("sgr0");
    add_reset("cnorm");
    add_reset("rmkx");
    if (has_string("rmcup")) {
        add_reset("rmcup");
    } else if (reset_length + 2 <= sizeof reset_bytes) {
        // No second screen to leave: at least begin a fresh line.
        reset_bytes[reset_length++] = '\r';
        reset_bytes[reset_length++] = '\n';
    }
}

void close_pipe() {
    for (int& fd : wake_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

// Reads everything waiting in the pipe; true when a change of size was among it.
bool drain_pipe() {
    bool resized = false;
    char bytes[64];
    for (;;) {
        const ssize_t got = ::read(wake_pipe[0], bytes, sizeof bytes);
        if (got > 0) {
            for (ssize_t i = 0; i < got; ++i)
                if (bytes[i] == 'W') resized = true;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return resized;
    }
}

bool session_open = false;

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::open(std::string& reason) {
    if (session_open) {
        reason = "the terminal is already in use";
        return nullptr;
    }
    const char* type = std::getenv("TERM");
    if (type == nullptr || *type == '\0') {
        reason = "TERM is not set";
        return nullptr;
    }
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        reason = std::string("no pipe for the signals: ") + std::strerror(errno);
        return nullptr;
    }
    input_modes_saved = tcgetattr(STDIN_FILENO, &saved_input_modes) == 0;
    output_modes_saved = tcgetattr(STDOUT_FILENO, &saved_output_modes) == 0;
    end_requested = 0;
    install_handlers();
    // Keys typed in the user's character set come as one key each.
    const char* current_locale = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous_locale = current_locale != nullptr ? current_locale : "C";
    std::setlocale(LC_CTYPE, "");

    // Everything back as it was, for the plain text mode to take over.
    const auto give_up = [&](std::string why) -> std::unique_ptr<TerminalSession> {
        reason = std::move(why);
        uninstall_handlers();
        close_pipe();
        std::setlocale(LC_CTYPE, previous_locale.c_str());
        // A request to end that came meanwhile goes to the disposition it would have had.
        if (end_requested) std::raise(end_signal_seen);
        end_requested = 0;
        return nullptr;
    };

    // The size comes from the terminal, never from LINES and COLUMNS, with
    // which curses would size its screens before the real size is read
    // (3000 by 3000 is hundreds of megabytes).
    use_tioctl(TRUE);
    // Asked first: a failed start of curses does not give back all it took.
    if (!terminfo_has_entry(type, STDOUT_FILENO))
        return give_up(std::string("the terminal type \"") + type + "\" is unknown to terminfo");
    ::screen* terminal = newterm(type, stdout, stdin);
    if (terminal == nullptr) return give_up(std::string("the terminal type \"") + type + "\" cannot be used");
    prepare_reset();
    terminal_taken = 1;
    if (!has_string("cup")) {
        endwin();
        terminal_taken = 0;
        delscreen(terminal);
        return give_up(std::string("the terminal type \"") + type + "\" cannot place the cursor");
    }
    // Until it has once been left with endwin, curses sends every cursor
    // movement of a refresh in a write of its own; left here, before any
    // drawing, it comes back at the first refresh and sends each refresh in
    // one write.
    endwin();

    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    // A refresh goes to its end without looking for keys: the display
    // itself draws only when none is waiting.
    typeahead(-1);
    // A lone Escape is told from the start of a key's sequence this quickly.
    set_escdelay(100);

    session_open = true;
    std::unique_ptr<TerminalSession> session(new TerminalSession(terminal));
    session->take_window_size();
    return session;
}

TerminalSession::~TerminalSession() {
    restore();
    uninstall_handlers();
    close_pipe();
    session_open = false;
}

void TerminalSession::restore() {
    if (screen_ == nullptr) return;
    endwin();
    terminal_taken = 0;
    delscreen(screen_);
    screen_ = nullptr;
}

bool TerminalSession::ending() const { return end_requested != 0; }

TerminalSession::Wake TerminalSession::wait(int timeout_ms, bool keys) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
        const bool resized = drain_pipe();
        if (end_requested) return Wake::ending;
        if (resized) return Wake::resized;

        int remaining = -1;
        if (timeout_ms >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return Wake::timeout;
            remaining = static_cast<int>(left);
        }
        struct pollfd watched[2] = {{wake_pipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int ready = ::poll(watched, keys ? 2 : 1, remaining);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return Wake::hangup;
        }
        if (ready == 0) return Wake::timeout;
        if (watched[0].revents != 0) continue;
        if (keys) {
            if ((watched[1].revents & POLLIN) != 0) return Wake::input;
            if ((watched[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Wake::hangup;
        }
    }
}

void TerminalSession::take_window_size() {
    if (screen_ == nullptr) return;
    struct winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
    if (size.ws_row != LINES || size.ws_col != COLS) resize_term(size.ws_row, size.ws_col);
    // What the terminal shows after a change of size is not known: draw it all.
    clearok(curscr, TRUE);
}

int TerminalSession::lines() const { return LINES; }
int TerminalSession::columns() const { return COLS; }

}  // namespace spiraldo
