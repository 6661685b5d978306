#include "plain_text/stream_keyboard.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

#include "plain_text/quiet_terminal.h"
#include "state/run_error.h"

namespace spiraldo {

namespace {

volatile std::sig_atomic_t signal_seen = 0;
volatile std::sig_atomic_t signals_noted = 0;
// The signals taken over, blocked while they are looked for before a wait.
sigset_t taken_signals;

// Before the program ends at once: no print command outlives it, and a
// terminal whose echo the program took over has it back.
void leave_at_once() {
    if (const int group = print_command_group(); group > 0) ::kill(-group, SIGKILL);
    give_quiet_terminal_back();
}

void note_signal(int number) {
    // A second one: the program did not get to its end (a reader that never
    // reads holds it in a write), so the signal takes its default course.
    const std::sig_atomic_t noted = signals_noted;
    signals_noted = noted + 1;
    if (noted > 0) {
        leave_at_once();
        std::signal(number, SIG_DFL);
        std::raise(number);
        return;
    }
    signal_seen = number;
}

void install(int number) {
    struct sigaction previous;
    if (sigaction(number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    // Interrupted writes go on, so that no text is lost; the wait for keys
    // is a poll, which a signal always cuts short.
    action.sa_flags = SA_RESTART;
    if (sigaction(number, &action, nullptr) == 0) sigaddset(&taken_signals, number);
}

// A signal that ends the process: the print command first, then the
// signal's own end (the handler was reset on entry: raised again, the signal
// takes its default course once the handler returns).
void on_ending_signal(int number) {
    leave_at_once();
    std::signal(number, SIG_DFL);
    std::raise(number);
}

// Faults of the program itself are caught even where they were ignored;
// every other signal whose default ends the process only where it is not.
void install_ending(int number, bool keep_ignored) {
    struct sigaction previous;
    if (sigaction(number, nullptr, &previous) != 0) return;
    if (keep_ignored && previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(number, &action, nullptr);
}

// Waits until the descriptor can be read; false when a signal came first.
// The signals are blocked from the look at the flag until the wait has
// begun, so that none can slip in between.
bool wait_for_bytes(int fd) {
    sigset_t usual;
    if (sigprocmask(SIG_BLOCK, &taken_signals, &usual) != 0) return signal_seen == 0;
    bool readable = false;
    while (signal_seen == 0) {
        struct pollfd watched = {fd, POLLIN, 0};
        const int ready = ::ppoll(&watched, 1, nullptr, &usual);
        if (ready > 0) {
            readable = true;
            break;
        }
        if (ready < 0 && errno != EINTR) {
            readable = true;  // let the read tell what is wrong
            break;
        }
    }
    sigprocmask(SIG_SETMASK, &usual, nullptr);
    return readable;
}

}  // namespace

void StreamKeyboard::take_over_signals() {
    sigemptyset(&taken_signals);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) install(number);
    for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) install_ending(number, false);
    for (int number : {SIGQUIT, SIGTRAP, SIGUSR1, SIGUSR2, SIGALRM, SIGSTKFLT, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,
                       SIGPWR, SIGSYS})
        install_ending(number, true);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) install_ending(number, true);
}

void StreamKeyboard::look_meanwhile() {
    const int number = signal_seen;
    if (number == 0) return;
    signal_seen = 0;
    ended_ = number != SIGINT;
    if (number == SIGINT) throw BreakKeyPressed{};
    throw InputEnded{};
}

bool StreamKeyboard::fill() {
    if (ended_) return false;
    if (watcher_ != nullptr) watcher_->before_wait();
    for (;;) {
        if (!wait_for_bytes(fd_)) return false;
        const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
        if (got > 0) {
            size_ = got;
            next_ = 0;
            return true;
        }
        if (got < 0 && errno == EINTR) continue;
        ended_ = true;
        return false;
    }
}

Key StreamKeyboard::handed_out(Key key) {
    if (key.kind == Key::Kind::enter && watcher_ != nullptr) watcher_->enter_read();
    return key;
}

Key StreamKeyboard::read_key() {
    Key key;
    if (const int number = signal_seen; number != 0) {
        signal_seen = 0;
        ended_ = number != SIGINT;
        return Key::of(number == SIGINT ? Key::Kind::brk : Key::Kind::end_of_input);
    }
    if (watcher_ != nullptr && watcher_->gone()) {
        ended_ = true;
        return Key::of(Key::Kind::end_of_input);
    }
    if (decoder_.take_pending(key)) return handed_out(key);
    for (;;) {
        if (next_ == size_ && !fill()) {
            if (signal_seen != 0) return read_key();
            if (decoder_.finish(key)) return handed_out(key);
            return Key::of(Key::Kind::end_of_input);
        }
        if (decoder_.feed(buffer_[next_++], key)) return handed_out(key);
    }
}

}  // namespace spiraldo
