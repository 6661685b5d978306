#include "process/signal_policy.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "process/child_groups.h"
#include "process/events.h"
#include "process/signals_blocked.h"
#include "process/terminal_modes.h"

namespace spiraldo {

namespace {

using A = SignalAction;

// The one place the program's signals are named.
constexpr SignalPolicy policies[] = {
    //  signal             terminal    plain text  quiet terminal
    {SIGTERM,           A::end,     A::end,     A::end},
    {SIGHUP,            A::end,     A::end,     A::end},
    {SIGINT,            A::end,     A::brk,     A::brk},
    {SIGTSTP,           A::suspend, A::none,    A::suspend},
    {SIGCONT,           A::resume,  A::none,    A::resume},
    {SIGWINCH,          A::resize,  A::none,    A::none},
    {SIGPIPE,           A::ignore,  A::ignore,  A::ignore},
    {SIGXFSZ,           A::ignore,  A::ignore,  A::ignore},
    {SIGCHLD,           A::usual,   A::usual,   A::usual},
    {SIGSEGV,           A::crash,   A::crash,   A::crash},
    {SIGBUS,            A::crash,   A::crash,   A::crash},
    {SIGFPE,            A::crash,   A::crash,   A::crash},
    {SIGILL,            A::crash,   A::crash,   A::crash},
    {SIGABRT,           A::crash,   A::crash,   A::crash},
    {SIGQUIT,           A::deadly,  A::deadly,  A::deadly},
    {SIGTRAP,           A::deadly,  A::deadly,  A::deadly},
    {SIGUSR1,           A::deadly,  A::deadly,  A::deadly},
    {SIGUSR2,           A::deadly,  A::deadly,  A::deadly},
    {SIGALRM,           A::deadly,  A::deadly,  A::deadly},
    {SIGSTKFLT,         A::deadly,  A::deadly,  A::deadly},
    {SIGXCPU,           A::deadly,  A::deadly,  A::deadly},
    {SIGVTALRM,         A::deadly,  A::deadly,  A::deadly},
    {SIGPROF,           A::deadly,  A::deadly,  A::deadly},
    {SIGIO,             A::deadly,  A::deadly,  A::deadly},
    {SIGPWR,            A::deadly,  A::deadly,  A::deadly},
    {SIGSYS,            A::deadly,  A::deadly,  A::deadly},
    {real_time_signals, A::deadly,  A::deadly,  A::deadly},
};

SignalAction action_in(const SignalPolicy& policy, SignalMode mode) {
    switch (mode) {
        case SignalMode::terminal: return policy.terminal;
        case SignalMode::plain_text: return policy.plain_text;
        case SignalMode::quiet_terminal: return policy.quiet_terminal;
    }
    return A::none;
}

bool in_row(const SignalPolicy& policy, int number) {
    if (policy.signal == real_time_signals) return number >= SIGRTMIN && number <= SIGRTMAX;
    return policy.signal == number;
}

// The first signal of the table with this action in the terminal's column.
int signal_for(SignalAction action) {
    for (const SignalPolicy& policy : policies)
        if (policy.terminal == action) return policy.signal;
    return 0;
}

const sigset_t& stops() {
    static const sigset_t set = [] {
        sigset_t made;
        sigemptyset(&made);
        sigaddset(&made, signal_for(A::suspend));
        sigaddset(&made, signal_for(A::resume));
        return made;
    }();
    return set;
}

// Set up before the handlers are installed, read by them.
volatile std::sig_atomic_t requests = 0;  // ends and breaks so far
volatile std::sig_atomic_t can_suspend = 0;

struct Saved {
    int signal;
    struct sigaction action;
};
std::array<Saved, NSIG> saved;
std::size_t saved_count = 0;
// The signals the program handles.
sigset_t handled_here;

// The one way to set a signal back to its default action, the one before
// in previous when asked. Async-signal-safe.
int set_to_default(int number, struct sigaction* previous = nullptr) {
    struct sigaction usual;
    std::memset(&usual, 0, sizeof usual);
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    return ::sigaction(number, &usual, previous);
}

// The signal's default course, unblocked; one whose default is not to end
// (none of the table's) ends with the status a shell gives it.
// Async-signal-safe.
[[noreturn]] void end_by(int number) {
    set_to_default(number);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, number);
    ::raise(number);
    ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    ::_exit(128 + number);
}

// The way out that never comes back: no child group outlives the program,
// the terminal is back without waiting, then the signal's default course.
[[noreturn]] void leave_at_once(int number) {
    kill_child_groups();
    give_terminal_back_at_once();
    end_by(number);
}

// An end or a break asked for: the first is noted for the waits, a second
// one, while the first is still under way, is the way out at once.
void note_request(int number, unsigned what) {
    const ErrnoSaved errno_kept;
    if (requests > 0) leave_at_once(number);
    requests = requests + 1;
    note_event(what, number);
}

extern "C" void on_end(int number) { note_request(number, event::end); }

extern "C" void on_break(int number) { note_request(number, event::brk); }

extern "C" void on_resize(int) { note_event(event::resize, 0); }

extern "C" void on_deadly(int number) { leave_at_once(number); }

// Stops the process as the signal's default action does, until SIGCONT,
// whose handler runs before this returns.
void stop_as_the_signal_does(int number) {
    struct sigaction mine;
    set_to_default(number, &mine);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, number);
    ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    ::raise(number);
    ::sigprocmask(SIG_BLOCK, &just_this, nullptr);
    ::sigaction(number, &mine, nullptr);
}

extern "C" void on_suspend(int number) {
    const ErrnoSaved errno_kept;
    give_terminal_back();
    stop_as_the_signal_does(number);
    // No SIGCONT came: the kernel did not stop the process (it never stops
    // an orphaned process group), which goes on with the terminal.
    if (terminal_wanted() && !terminal_taken()) {
        take_terminal_again();
        note_event(event::resize, 0);
    }
}

extern "C" void on_resume(int) {
    const ErrnoSaved errno_kept;
    if (terminal_wanted()) {
        take_terminal_again();
        note_event(event::resize, 0);
    }
}

void (*handler_of(SignalAction action))(int) {
    switch (action) {
        case A::end: return on_end;
        case A::brk: return on_break;
        case A::suspend: return on_suspend;
        case A::resume: return on_resume;
        case A::resize: return on_resize;
        case A::deadly:
        case A::crash: return on_deadly;
        case A::ignore: return SIG_IGN;
        case A::usual: return SIG_DFL;
        case A::none: break;
    }
    return nullptr;
}

bool keeps_ignored(SignalAction action) {
    return action == A::end || action == A::brk || action == A::suspend || action == A::deadly;
}

bool wakes(SignalAction action) {
    return action == A::end || action == A::brk || action == A::suspend || action == A::resume || action == A::resize;
}

void install_one(int number, SignalAction action) {
    // Not by the handler: SIG_DFL, the usual action, is a null pointer too.
    if (action == A::none) return;
    void (*handler)(int) = handler_of(action);
    struct sigaction wanted;
    std::memset(&wanted, 0, sizeof wanted);
    wanted.sa_handler = handler;
    sigemptyset(&wanted.sa_mask);
    // A stop that comes while the terminal is taken again waits until it is.
    if (action == A::resume) sigaddset(&wanted.sa_mask, signal_for(A::suspend));
    // Interrupted writes go on where they were; the waits are ppoll, which
    // a signal always cuts short.
    wanted.sa_flags = SA_RESTART;
    if (action == A::deadly || action == A::crash) wanted.sa_flags |= SA_RESETHAND;
    // Set and read in one call; one that was ignored and stays so is put
    // back at once (every signal is held off until the install is done).
    struct sigaction previous;
    if (::sigaction(number, &wanted, &previous) != 0) return;
    if (keeps_ignored(action) && previous.sa_handler == SIG_IGN) {
        ::sigaction(number, &previous, nullptr);
        return;
    }
    saved[saved_count++] = {number, previous};
    if (handler != SIG_IGN && handler != SIG_DFL) sigaddset(&handled_here, number);
    if (action == A::suspend) can_suspend = 1;
}

}  // namespace

const SignalPolicy* signal_policies(std::size_t& count) {
    count = sizeof policies / sizeof policies[0];
    return policies;
}

SignalAction signal_action(int number, SignalMode mode) {
    for (const SignalPolicy& policy : policies)
        if (in_row(policy, number)) return action_in(policy, mode);
    return A::none;
}

bool install_signal_policy(SignalMode mode) {
    uninstall_signal_policy();
    // The wait of the terminal's mode also watches the self-pipe. In plain
    // text mode (a descriptor as few as before) and wherever the pipe cannot
    // be made, the waits still end at once: ppoll, which alone unblocks the
    // signals that note events, is cut short by them.
    const bool piped = mode != SignalMode::terminal || open_self_pipe();
    clear_events();
    requests = 0;
    sigemptyset(&handled_here);
    sigset_t waking;
    sigemptyset(&waking);
    sigset_t table;
    sigemptyset(&table);
    // None taken half way: a signal ignored at the start is ignored again
    // before any can come.
    sigset_t every;
    sigfillset(&every);
    sigset_t usual;
    ::sigprocmask(SIG_BLOCK, &every, &usual);
    for (const SignalPolicy& policy : policies) {
        const SignalAction action = action_in(policy, mode);
        const int first = policy.signal == real_time_signals ? SIGRTMIN : policy.signal;
        const int last = policy.signal == real_time_signals ? SIGRTMAX : policy.signal;
        for (int number = first; number <= last; ++number) {
            sigaddset(&table, number);
            if (wakes(action)) sigaddset(&waking, number);
            install_one(number, action);
        }
    }
    set_wake_signals(waking);
    // The mask the program needs, whatever it inherited: a blocked end
    // signal would never end it.
    for (int number = 1; number < NSIG; ++number)
        if (sigismember(&table, number) == 1) sigdelset(&usual, number);
    ::sigprocmask(SIG_SETMASK, &usual, nullptr);
    return piped;
}

void uninstall_signal_policy() {
    can_suspend = 0;
    while (saved_count > 0) {
        const Saved& one = saved[--saved_count];
        ::sigaction(one.signal, &one.action, nullptr);
    }
    sigemptyset(&handled_here);
    close_self_pipe();
}

bool program_can_suspend() { return can_suspend != 0; }

bool suspend_job() {
    if (!can_suspend) return false;
    {
        // Given back before anyone of the group stops: the shell's prompt
        // comes on the normal screen, in the modes found.
        const StopsHeld held;
        give_terminal_back();
        ::kill(0, signal_for(A::suspend));
    }
    // Unblocked: the handler stops the program here, and it goes on once
    // continued.
    return true;
}

void end_as_a_signal_asked() {
    if (const int number = event_signal(); number != 0) end_by(number);
}

StopsHeld::StopsHeld() : blocked_(stops()) {}

bool ignored_by_the_program(int number) {
    // Whatever it was started with: the program ignores them in every mode.
    for (const SignalPolicy& policy : policies)
        if (policy.signal == number && policy.terminal == A::ignore) return true;
    return false;
}

void reset_signals_for_child() {
    for (int number = 1; number < NSIG; ++number) {
        if (sigismember(&handled_here, number) == 1 || ignored_by_the_program(number)) {
            set_to_default(number);
            continue;
        }
        // A handler of another kind (the tests' own) is not the command's either.
        struct sigaction current;
        if (::sigaction(number, nullptr, &current) == 0 && current.sa_handler != SIG_DFL &&
            current.sa_handler != SIG_IGN)
            set_to_default(number);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace spiraldo
