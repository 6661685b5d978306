#include "terminal/terminal_session.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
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
// The session holds the terminal: from its start to its end, also while stopped.
volatile std::sig_atomic_t terminal_wanted = 0;
// The terminal is in the program's modes, on its screen, with its keypad.
volatile std::sig_atomic_t terminal_taken = 0;
// How many times the program has gone on after a stop (SIGCONT).
volatile std::sig_atomic_t continue_count = 0;
// SIGTSTP was not ignored at the start: the program can be suspended.
volatile std::sig_atomic_t stop_handled = 0;
int wake_pipe[2] = {-1, -1};

// The modes found, to give back; the program's own raw mode as the terminal
// took it, to tell whether someone else set other modes meanwhile.
struct termios saved_input_modes;
struct termios saved_output_modes;
struct termios raw_modes;
volatile std::sig_atomic_t input_modes_saved = 0;
volatile std::sig_atomic_t output_modes_saved = 0;
volatile std::sig_atomic_t raw_modes_known = 0;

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
constexpr int continue_signal = SIGCONT;

// The signals that wake the program's waits: blocked from the look at what
// they asked for until ppoll, which unblocks them while it waits.
sigset_t wake_signals;
// A stop and the return from one, kept from the program's own changes of
// the terminal (and from each other).
sigset_t stop_and_continue;

struct SavedAction {
    int signal;
    struct sigaction action;
};
// Room for every signal there is.
std::array<SavedAction, NSIG> saved_actions;
std::size_t saved_action_count = 0;

// The terminal's output, all of it. A descriptor left non-blocking (by a
// program that crashed) says when it is full: wait for room, and go on.
// Async-signal-safe, as everything below that a handler calls: only write,
// poll, raise, signal, sigaction, sigprocmask, tcgetattr, tcsetattr and
// cfgetispeed/cfgetospeed.
void write_fully(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            struct pollfd room = {fd, POLLOUT, 0};
            if (::poll(&room, 1, -1) < 0 && errno != EINTR) return;
            continue;
        }
        return;  // the terminal is gone
    }
}

void write_fully(int fd, const Bytes& bytes) { write_fully(fd, bytes.data, bytes.length); }

// --- The terminal's modes

void save_modes() {
    input_modes_saved = tcgetattr(STDIN_FILENO, &saved_input_modes) == 0;
    output_modes_saved = tcgetattr(STDOUT_FILENO, &saved_output_modes) == 0;
}

void set_saved_modes() {
    if (output_modes_saved) tcsetattr(STDOUT_FILENO, TCSANOW, &saved_output_modes);
    if (input_modes_saved) tcsetattr(STDIN_FILENO, TCSANOW, &saved_input_modes);
}

// Raw mode from the modes found, as cfmakeraw makes it: every byte as it is
// typed, no echo, no signals or editing from the keyboard, the bytes written
// as they are; of the modes found only what the line itself needs is kept
// (character size, parity and its checks, speed, which are all of c_cflag),
// and the background writes of job control. A read gives what is waiting at
// once, nothing when nothing is (VMIN and VTIME 0).
struct termios raw_from(const struct termios& found) {
    struct termios modes = found;
    modes.c_iflag &= static_cast<tcflag_t>(INPCK | IGNPAR);
    modes.c_oflag = 0;
    modes.c_lflag &= static_cast<tcflag_t>(TOSTOP);
    modes.c_cflag |= CREAD;
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    return modes;
}

bool same_modes(const struct termios& a, const struct termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           a.c_line == b.c_line && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// --- The terminal taken and given back

void take_terminal() {
    terminal_taken = 1;
    if (input_modes_saved) {
        const struct termios modes = raw_from(saved_input_modes);
        raw_modes_known = tcsetattr(STDIN_FILENO, TCSANOW, &modes) == 0 && tcgetattr(STDIN_FILENO, &raw_modes) == 0;
    }
    write_fully(STDOUT_FILENO, enter_bytes);
}

// The way out in order (the end, a stop): the bottom row, the first screen.
// The terminal counts as taken until its modes are back, so that a signal
// that ends the program meanwhile still gives them back.
void leave_terminal() {
    if (!terminal_taken) return;
    write_fully(STDOUT_FILENO, leave_bytes[leave_in_use]);
    set_saved_modes();
    terminal_taken = 0;
}

// The way out at once, for a signal that ends the program.
void put_terminal_back() {
    terminal_wanted = 0;
    if (!terminal_taken) return;
    write_fully(STDOUT_FILENO, reset_bytes);
    set_saved_modes();
    terminal_taken = 0;
}

// For the waits: a byte in the pipe that every wait watches.
void wake_up(char why) {
    if (wake_pipe[1] >= 0) {
        const ssize_t ignored = ::write(wake_pipe[1], &why, 1);
        (void)ignored;
    }
}

// The terminal taken again after a stop, and the whole screen to draw. Given
// back at the stop (SIGTSTP), the modes it has now are those to give back at
// the end (the user may have changed them meanwhile); stopped from outside
// (SIGSTOP) with the terminal still taken, the same holds of modes other
// than the program's that someone (the shell) set meanwhile.
void take_terminal_again() {
    if (!terminal_wanted) return;
    if (!terminal_taken) {
        save_modes();
    } else if (raw_modes_known) {
        struct termios now;
        if (tcgetattr(STDIN_FILENO, &now) == 0 && !same_modes(now, raw_modes)) save_modes();
    }
    take_terminal();
    resize_pending = 1;
    wake_up('C');
}

// --- The signal handlers

// Before the program ends at once: no print command outlives it.
void kill_print_command() {
    if (const int group = print_command_group(); group > 0) ::kill(-group, SIGKILL);
}

// A signal that ends the program: the print command under way killed, the
// terminal back at once, then the signal's own default course, which it
// takes as soon as the handler returns (the signal is blocked while its
// handler runs).
void end_as_the_signal_does(int number) {
    kill_print_command();
    put_terminal_back();
    std::signal(number, SIG_DFL);
    std::raise(number);
}

extern "C" void on_end_signal(int number) {
    const int saved_errno = errno;
    if (end_requested) {
        // The first request has not ended the program: it is held (in a
        // write to a terminal that does not read) or still on its way out.
        end_as_the_signal_does(number);
    } else {
        end_requested = 1;
        end_signal_seen = number;
        wake_up('E');
    }
    errno = saved_errno;
}

extern "C" void on_resize_signal(int) {
    const int saved_errno = errno;
    resize_pending = 1;
    wake_up('W');
    errno = saved_errno;
}

// The deadly signals but the three above: a crash, SIGQUIT, SIGUSR1... The
// handler was reset to the default on entry (SA_RESETHAND).
extern "C" void on_ending_signal(int number) { end_as_the_signal_does(number); }

// Stops the process as the signal's default action does, until SIGCONT.
void stop_as_the_signal_does(int number) {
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
    // Stopped here; SIGCONT's handler runs before raise returns.
    sigprocmask(SIG_BLOCK, &just_this, nullptr);
    sigaction(number, &mine, nullptr);
}

// SIGTSTP, also raised by the suspend key: the terminal back before the
// program stops; SIGCONT's handler takes it again.
extern "C" void on_stop_signal(int number) {
    const int saved_errno = errno;
    const bool had_terminal = terminal_taken != 0;
    leave_terminal();
    const std::sig_atomic_t continues_before = continue_count;
    stop_as_the_signal_does(number);
    // No SIGCONT came: the kernel did not stop the process (it never stops
    // an orphaned process group), which goes on with the terminal.
    if (had_terminal && continue_count == continues_before) take_terminal_again();
    errno = saved_errno;
}

// Going on after a stop, however the program was stopped.
extern "C" void on_continue_signal(int) {
    const int saved_errno = errno;
    continue_count = continue_count + 1;
    take_terminal_again();
    errno = saved_errno;
}

// Catches the signal, with the signals in also_blocked blocked while its
// handler runs; one that is ignored (as under nohup) stays ignored when
// keep_ignored is set. Whether the handler is installed.
bool install(int number, void (*handler)(int), int flags, bool keep_ignored, const sigset_t* also_blocked = nullptr) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    if (also_blocked != nullptr) {
        action.sa_mask = *also_blocked;
    } else {
        sigemptyset(&action.sa_mask);
    }
    action.sa_flags = flags;
    struct sigaction previous;
    if (sigaction(number, nullptr, &previous) != 0) return false;
    if (keep_ignored && previous.sa_handler == SIG_IGN) return false;
    SavedAction& saved = saved_actions[saved_action_count++];
    saved.signal = number;
    saved.action = previous;
    return sigaction(number, &action, nullptr) == 0;
}

void install_handlers() {
    saved_action_count = 0;
    sigemptyset(&wake_signals);
    for (int number : {SIGTERM, SIGHUP, SIGINT, resize_signal, stop_signal, continue_signal})
        sigaddset(&wake_signals, number);
    sigemptyset(&stop_and_continue);
    sigaddset(&stop_and_continue, stop_signal);
    sigaddset(&stop_and_continue, continue_signal);
    sigset_t stop_only;
    sigemptyset(&stop_only);
    sigaddset(&stop_only, stop_signal);

    // Without SA_RESTART, as before the waits were ppoll (which is never
    // restarted): every call that they cut short the program makes again.
    for (int number : end_signals) install(number, on_end_signal, 0, true);
    install(resize_signal, on_resize_signal, 0, false);
    // Not where a shell without job control started the program with it
    // ignored; a suspend would not come either where it is blocked.
    sigset_t blocked;
    const bool stop_blocked = sigprocmask(SIG_BLOCK, nullptr, &blocked) == 0 && sigismember(&blocked, stop_signal) == 1;
    stop_handled = install(stop_signal, on_stop_signal, 0, true) && !stop_blocked;
    // A stop that comes while the terminal is taken again waits until it is.
    install(continue_signal, on_continue_signal, 0, false, &stop_only);
    for (int number : crash_signals) install(number, on_ending_signal, SA_RESETHAND, false);
    for (int number : ending_signals) install(number, on_ending_signal, SA_RESETHAND, true);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) install(number, on_ending_signal, SA_RESETHAND, true);
}

void uninstall_handlers() {
    stop_handled = 0;
    while (saved_action_count > 0) {
        const SavedAction& saved = saved_actions[--saved_action_count];
        sigaction(saved.signal, &saved.action, nullptr);
    }
}

// These signals blocked for as long as it lives, then as they were.
class SignalsBlocked {
public:
    explicit SignalsBlocked(const sigset_t& signals) { sigprocmask(SIG_BLOCK, &signals, &usual_); }
    ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &usual_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;
    // The mask as it was, for ppoll to wait with.
    const sigset_t* usual() const { return &usual_; }

private:
    sigset_t usual_;
};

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
    install_handlers();
    // Keys typed in the user's character set come as one key each.
    const char* current_locale = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous_locale = current_locale != nullptr ? current_locale : "C";
    std::setlocale(LC_CTYPE, "");

    // Everything back as it was, for the plain text mode to take over.
    const auto give_up = [&](std::string why) -> std::unique_ptr<TerminalSession> {
        reason = std::move(why);
        unload_terminfo();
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
    {
        const SignalsBlocked blocked(stop_and_continue);
        terminal_wanted = 1;
        take_terminal();
    }
    session->active_ = true;
    return session;
}

TerminalSession::~TerminalSession() {
    restore();
    uninstall_handlers();
    close_pipe();
    unload_terminfo();
    session_open = false;
}

void TerminalSession::restore() {
    if (!active_) return;
    active_ = false;
    // Not stopped, nor taken again, half way.
    const SignalsBlocked blocked(stop_and_continue);
    terminal_wanted = 0;
    leave_terminal();
}

bool TerminalSession::ending() const { return end_requested != 0; }

int TerminalSession::erase_character() const {
    if (!input_modes_saved || saved_input_modes.c_cc[VERASE] == _POSIX_VDISABLE) return -1;
    return saved_input_modes.c_cc[VERASE];
}

TerminalSession::Wake TerminalSession::wait(int timeout_ms, bool keys) {
    if (!keys) ++pauses_;
    return wait_for(timeout_ms, keys);
}

TerminalSession::Wake TerminalSession::wait_for(int timeout_ms, bool keys) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline;
    if (timeout_ms >= 0) deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // From the look at the flags to ppoll, a signal that sets one waits, and
    // is then taken inside ppoll, which it ends at once.
    const SignalsBlocked blocked(wake_signals);
    for (;;) {
        if (end_requested) return Wake::ending;
        if (take_resize()) return Wake::resized;
        struct timespec left;
        const struct timespec* limit = nullptr;
        if (timeout_ms >= 0) {
            const auto remaining = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
            if (remaining <= 0) return Wake::timeout;
            left.tv_sec = static_cast<time_t>(remaining / 1000000000);
            left.tv_nsec = static_cast<long>(remaining % 1000000000);
            limit = &left;
        }
        struct pollfd watched[2] = {{wake_pipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int ready = ::ppoll(watched, keys ? 2 : 1, limit, blocked.usual());
        if (ready < 0) {
            if (errno == EINTR) continue;
            return Wake::hangup;
        }
        if (ready == 0) continue;  // the time is up, as the next look finds
        if (watched[0].revents != 0) {
            drain_pipe();
            continue;
        }
        if (keys) {
            if ((watched[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Wake::hangup;
            if ((watched[1].revents & POLLIN) != 0) return Wake::input;
        }
    }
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

long TerminalSession::read_input(unsigned char* into, std::size_t room) {
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, into, room);
        if (got >= 0) return static_cast<long>(got);
        if (errno == EINTR) continue;
        // A descriptor left non-blocking says so when nothing is waiting.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

void TerminalSession::discard_input() { tcflush(STDIN_FILENO, TCIFLUSH); }

int TerminalSession::suspend_character() const {
    if (!stop_handled || !input_modes_saved) return -1;
    const cc_t character = saved_input_modes.c_cc[VSUSP];
    return character == _POSIX_VDISABLE ? -1 : character;
}

bool TerminalSession::suspend() {
    if (!active_ || suspend_character() < 0) return false;
    // The handler, at once: the wake signals are not blocked here.
    std::raise(stop_signal);
    return true;
}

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
