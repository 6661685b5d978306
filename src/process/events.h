#pragma once
// The process's events, as the signal handlers note them (a request to end,
// the break key sent as a signal, a change of window size or a return from a
// stop), and the one wait of the program: ppoll on the descriptors the caller
// watches and on the self-pipe, into which every handler
// writes: a signal that comes between the look at the events and ppoll has
// made the pipe readable, and ppoll ends at once. Where there is no pipe
// (plain text mode), the signals that note events are blocked from the look
// until ppoll begins, which unblocks them while it waits.

#include <poll.h>

#include <csignal>
#include <cstddef>

namespace spiraldo {

namespace event {
constexpr unsigned end = 1u << 0;     // a signal asked the program to end
constexpr unsigned brk = 1u << 1;     // a signal stands for the break key
constexpr unsigned resize = 1u << 2;  // the window changed, or the terminal came back after a stop
}  // namespace event

// The self-pipe, made before the handlers are installed.
bool open_self_pipe();
void close_self_pipe();
// The signals that note events, blocked around the look at them.
void set_wake_signals(const sigset_t& signals);

// From a handler: the event noted, with the signal that brought it, and
// every wait woken. Async-signal-safe.
void note_event(unsigned event, int signal);
// The events noted and not yet taken.
unsigned pending_events();
// Takes the event: whether it was noted. A request to end stays noted.
bool take_event(unsigned event);
// The signal of the last request to end or break, 0 when none came.
int event_signal();
// Forgets every event (a fresh start, the tests).
void clear_events();

enum class Woken {
    ready,    // a descriptor watched has revents set
    event,    // an event watched is noted
    timeout,  // the time is up
    failed,   // ppoll failed
};

// The one wait: until a descriptor of fds is ready, an event of watched is
// noted, or timeout_ms milliseconds have passed (negative: no limit).
Woken wait_for_events(struct pollfd* fds, std::size_t count, int timeout_ms, unsigned watched);

}  // namespace spiraldo
