#include "terminal/terminal_session.h"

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
#include <time.h>
#include <unistd.h>

#include "console/printer.h"
#include "terminal/terminfo.h"

namespace spiraldo {

namespace {

// Everything the signal handlers use lives here, set up before the handlers
// are installed.
volatile std::sig_atomic_t end_requested = 0;
volatile std::sig_atomic_t end_signal_seen = 0;
volatile std::sig_atomic_t resize_pending = 0;
volatile std::sig_atomic_t terminal_taken = 0;
int wake_pipe[2] = {-1, -1};

// The wait for a key is a read of the terminal, which the signals that wake
// the program cut short. One that comes just before the read begins would
// not: while reading_keys is set, its handler also starts a timer whose
// signal comes every millisecond until the read is over, so that the read
// is cut short even when the program gets to it only after the first tick.
volatile std::sig_atomic_t reading_keys = 0;
volatile std::sig_atomic_t cut_short_set = 0;
timer_t cut_short_timer;
bool cut_short_timer_made = false;
constexpr int cut_short_signal = SIGURG;
constexpr long cut_short_nanoseconds = 1000000;

struct termios saved_input_modes;
struct termios saved_output_modes;
volatile std::sig_atomic_t input_modes_saved = 0;
volatile std::sig_atomic_t output_modes_saved = 0;

// Bytes for the terminal, taken from terminfo when it is taken over.
struct Bytes {
    char data[512];
    std::size_t length = 0;

    void add(std::string_view text) {
        for (char c : text)
            if (length < sizeof data) data[length++] = c;
    }
};
// What puts the terminal's attributes, cursor, keypad and screen back at
// once, after a crash or another deadly signal.
Bytes reset_bytes;
// The way in: the second screen, plain characters, the keypad's own keys.
Bytes enter_bytes;
// The way out in order: the cursor to the bottom row, the first screen back,
// the keypad as it was. Made again at each change of the window's size, in
// the buffer not in use, which then becomes the one in use.
Bytes leave_bytes[2];
volatile std::sig_atomic_t leave_in_use = 0;

constexpr int end_signals[] = {SIGTERM, SIGHUP, SIGINT};
// Faults of the program itself: caught even where they were ignored.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Every other signal whose default action ends the process, with the
// real-time ones (SIGRTMIN to SIGRTMAX); one that is ignored stays ignored,
// as SIGPIPE and SIGXFSZ are by the program itself.
constexpr int ending_signals[] = {SIGQUIT, SIGTRAP, SIGUSR1, SIGUSR2,   SIGPIPE, SIGALRM, SIGSTKFLT,
                                  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
constexpr int resize_signal = SIGWINCH;
constexpr int stop_signal = SIGTSTP;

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

void write_fully(int fd, const Bytes& bytes) { write_fully(fd, bytes.data, bytes.length); }

void set_saved_modes() {
    if (output_modes_saved) tcsetattr(STDOUT_FILENO, TCSANOW, &saved_output_modes);
    if (input_modes_saved) tcsetattr(STDIN_FILENO, TCSANOW, &saved_input_modes);
}

// Async-signal-safe, as everything below that a handler calls: only write,
// tcgetattr and tcsetattr.
void put_terminal_back() {
    if (!terminal_taken) return;
    terminal_taken = 0;
    write_fully(STDOUT_FILENO, reset_bytes);
    set_saved_modes();
}

void save_modes() {
    input_modes_saved = tcgetattr(STDIN_FILENO, &saved_input_modes) == 0;
    output_modes_saved = tcgetattr(STDOUT_FILENO, &saved_output_modes) == 0;
}

// Keys in raw mode: every byte as it is typed, no echo, no signals from
// the keyboard, carriage return and line feed as they are, in and out.
void take_terminal() {
    terminal_taken = 1;
    if (input_modes_saved) {
        struct termios modes = saved_input_modes;
        modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
        modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
        modes.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | IEXTEN);
        modes.c_lflag |= NOFLSH;
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    }
    write_fully(STDOUT_FILENO, enter_bytes);
}

void leave_terminal() {
    if (!terminal_taken) return;
    terminal_taken = 0;
    write_fully(STDOUT_FILENO, leave_bytes[leave_in_use]);
    set_saved_modes();
}

// Every so many nanoseconds from now on; 0 stops it.
void set_cut_short_timer(long nanoseconds) {
    struct itimerspec when;
    std::memset(&when, 0, sizeof when);
    when.it_value.tv_nsec = nanoseconds;
    when.it_interval.tv_nsec = nanoseconds;
    timer_settime(cut_short_timer, 0, &when, nullptr);
}

// For the waits: a byte in the pipe that the waits for a time watch, and
// the read of keys cut short.
void wake_up(char why) {
    if (wake_pipe[1] >= 0) {
        const ssize_t ignored = ::write(wake_pipe[1], &why, 1);
        (void)ignored;
    }
    if (reading_keys && !cut_short_set && cut_short_timer_made) {
        cut_short_set = 1;
        set_cut_short_timer(cut_short_nanoseconds);
    }
}

// Before the program ends at once: no print command outlives it.
void kill_print_command() {
    if (const int group = print_command_group(); group > 0) ::kill(-group, SIGKILL);
}

// Its only work is to interrupt the read it comes in.
extern "C" void on_cut_short_signal(int) {}

extern "C" void on_end_signal(int number) {
    const int saved_errno = errno;
    if (end_requested && terminal_taken) {
        // The first request was not acted upon: leave without the program's help.
        kill_print_command();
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
    resize_pending = 1;
    wake_up('W');
    errno = saved_errno;
}

// A signal that ends the process: the terminal first, then the signal's own end.
extern "C" void on_ending_signal(int number) {
    kill_print_command();
    put_terminal_back();
    // The handler was reset to the default on entry (SA_RESETHAND): raised
    // again, the signal takes its default course once the handler returns.
    std::signal(number, SIG_DFL);
    std::raise(number);
}

// The terminal back before the program stops, and taken again when it goes
// on: the modes it was left in are those to give back at the end, and the
// program is told to draw the whole screen.
extern "C" void on_stop_signal(int number) {
    const int saved_errno = errno;
    const bool had_terminal = terminal_taken != 0;
    leave_terminal();
    struct sigaction stop;
    std::memset(&stop, 0, sizeof stop);
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction mine;
    sigaction(number, &stop, &mine);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(number);
    // Stopped until SIGCONT.
    sigprocmask(SIG_BLOCK, &just_this, nullptr);
    sigaction(number, &mine, nullptr);
    if (had_terminal) {
        save_modes();
        take_terminal();
        resize_pending = 1;
        wake_up('W');
    }
    errno = saved_errno;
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
    // Without SA_RESTART, so that they cut the wait for a key short; every
    // other call that they may cut short the program makes again.
    for (int number : end_signals) install(number, on_end_signal, 0, true);
    install(resize_signal, on_resize_signal, 0, false);
    install(stop_signal, on_stop_signal, 0, true);
    install(cut_short_signal, on_cut_short_signal, 0, false);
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

void prepare_bytes() {
    reset_bytes.length = 0;
    reset_bytes.add(terminfo_string("sgr0"));
    reset_bytes.add(terminfo_string("cnorm"));
    reset_bytes.add(terminfo_string("rmkx"));
    const std::string second_screen_off = terminfo_string("rmcup");
    // No second screen to leave: at least begin a fresh line.
    reset_bytes.add(second_screen_off.empty() ? "\r\n" : second_screen_off);

    enter_bytes.length = 0;
    enter_bytes.add(terminfo_string("smcup"));
    enter_bytes.add(terminfo_string("sgr0"));
    enter_bytes.add(terminfo_string("smkx"));
}

void prepare_leave_bytes(const std::string& cursor_address, int lines) {
    Bytes& bytes = leave_bytes[1 - leave_in_use];
    bytes.length = 0;
    bytes.add(terminfo_format(cursor_address, lines - 1, 0));
    bytes.add(terminfo_string("rmcup"));
    bytes.add(terminfo_string("cr"));
    bytes.add(terminfo_string("rmkx"));
    leave_in_use = 1 - leave_in_use;
}

void close_pipe() {
    for (int& fd : wake_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void drain_pipe() {
    char bytes[64];
    for (;;) {
        const ssize_t got = ::read(wake_pipe[0], bytes, sizeof bytes);
        if (got > 0 || (got < 0 && errno == EINTR)) continue;
        return;
    }
}

// A change of size (or a return from a stop) not yet seen by a wait.
bool take_resize() {
    if (!resize_pending) return false;
    resize_pending = 0;
    drain_pipe();
    return true;
}

void make_cut_short_timer() {
    struct sigevent event;
    std::memset(&event, 0, sizeof event);
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = cut_short_signal;
    cut_short_timer_made = timer_create(CLOCK_MONOTONIC, &event, &cut_short_timer) == 0;
}

void delete_cut_short_timer() {
    if (cut_short_timer_made) timer_delete(cut_short_timer);
    cut_short_timer_made = false;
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
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        reason = std::string("no pipe for the signals: ") + std::strerror(errno);
        return nullptr;
    }
    save_modes();
    end_requested = 0;
    resize_pending = 0;
    make_cut_short_timer();
    install_handlers();
    // Keys typed in the user's character set come as one key each.
    const char* current_locale = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous_locale = current_locale != nullptr ? current_locale : "C";
    std::setlocale(LC_CTYPE, "");

    // Everything back as it was, for the plain text mode to take over.
    const auto give_up = [&](std::string why) -> std::unique_ptr<TerminalSession> {
        reason = std::move(why);
        unload_terminfo();
        delete_cut_short_timer();
        uninstall_handlers();
        close_pipe();
        std::setlocale(LC_CTYPE, previous_locale.c_str());
        // A request to end that came meanwhile goes to the disposition it would have had.
        if (end_requested) std::raise(end_signal_seen);
        end_requested = 0;
        return nullptr;
    };

    if (!load_terminfo(type, STDOUT_FILENO))
        return give_up(std::string("the terminal type \"") + type + "\" is unknown to terminfo");
    if (terminfo_pattern("cup").empty())
        return give_up(std::string("the terminal type \"") + type + "\" cannot place the cursor");

    session_open = true;
    std::unique_ptr<TerminalSession> session(new TerminalSession());
    prepare_bytes();
    session->take_window_size();
    take_terminal();
    session->active_ = true;
    return session;
}

TerminalSession::~TerminalSession() {
    restore();
    delete_cut_short_timer();
    uninstall_handlers();
    close_pipe();
    unload_terminfo();
    session_open = false;
}

void TerminalSession::restore() {
    if (!active_) return;
    active_ = false;
    // Not stopped half way.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, stop_signal);
    sigset_t usual;
    sigprocmask(SIG_BLOCK, &stop, &usual);
    leave_terminal();
    sigprocmask(SIG_SETMASK, &usual, nullptr);
}

bool TerminalSession::ending() const { return end_requested != 0; }

int TerminalSession::erase_character() const {
    if (!input_modes_saved || saved_input_modes.c_cc[VERASE] == _POSIX_VDISABLE) return -1;
    return saved_input_modes.c_cc[VERASE];
}

TerminalSession::Wake TerminalSession::wait(int timeout_ms, bool keys) {
    using Clock = std::chrono::steady_clock;
    if (!keys) ++pauses_;
    Clock::time_point deadline;
    if (timeout_ms >= 0) deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (end_requested) return Wake::ending;
        if (take_resize()) return Wake::resized;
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
        if (watched[0].revents != 0) {
            drain_pipe();
            continue;
        }
        if (keys) {
            if ((watched[1].revents & POLLIN) != 0) return Wake::input;
            if ((watched[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Wake::hangup;
        }
    }
}

TerminalSession::Wake TerminalSession::read_keys(unsigned char* into, std::size_t room, long& got) {
    got = 0;
    for (;;) {
        if (end_requested) return Wake::ending;
        if (take_resize()) return Wake::resized;
        reading_keys = 1;
        ssize_t count = -1;
        int error = EINTR;
        // Looked at again, now that a signal sets the timer.
        if (!end_requested && !resize_pending) {
            count = ::read(STDIN_FILENO, into, room);
            error = errno;
        }
        reading_keys = 0;
        if (cut_short_set) {
            set_cut_short_timer(0);
            cut_short_set = 0;
        }
        if (count > 0) {
            got = static_cast<long>(count);
            return Wake::input;
        }
        if (count < 0 && error == EINTR) continue;
        // Someone made the terminal's reads return at once: wait for the keys.
        if (count < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
            const Wake woken = wait(-1, true);
            if (woken != Wake::input) return woken;
            continue;
        }
        return Wake::hangup;
    }
}

bool TerminalSession::input_waiting() const {
    struct pollfd watched = {STDIN_FILENO, POLLIN, 0};
    return ::poll(&watched, 1, 0) > 0 && (watched.revents & POLLIN) != 0;
}

long TerminalSession::read_input(unsigned char* into, std::size_t room) {
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, into, room);
        if (got > 0) return static_cast<long>(got);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        return -1;
    }
}

void TerminalSession::discard_input() { tcflush(STDIN_FILENO, TCIFLUSH); }

void TerminalSession::write(std::string_view bytes) { write_fully(STDOUT_FILENO, bytes.data(), bytes.size()); }

void TerminalSession::take_window_size() {
    struct winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row != 0 && size.ws_col != 0) {
        lines_ = size.ws_row;
        columns_ = size.ws_col;
    }
    prepare_leave_bytes(capabilities_.cursor_address, lines_);
}

}  // namespace spiraldo
