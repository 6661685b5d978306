#include "process/events.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <vector>

#include "process/signals_blocked.h"

namespace spiraldo {

namespace {

volatile std::sig_atomic_t noted = 0;
volatile std::sig_atomic_t noted_signal = 0;
int self_pipe[2] = {-1, -1};
sigset_t wake_signals;
bool wake_signals_set = false;

const sigset_t& no_signals() {
    static const sigset_t none = [] {
        sigset_t made;
        sigemptyset(&made);
        return made;
    }();
    return none;
}

void drain_self_pipe() {
    char bytes[64];
    while (self_pipe[0] >= 0 && retry_interrupted([&] { return ::read(self_pipe[0], bytes, sizeof bytes); }) > 0) {
    }
}

}  // namespace

bool open_self_pipe() {
    if (self_pipe[0] >= 0) return true;
    return ::pipe2(self_pipe, O_CLOEXEC | O_NONBLOCK) == 0;
}

void close_self_pipe() {
    for (int& fd : self_pipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void set_wake_signals(const sigset_t& signals) {
    wake_signals = signals;
    wake_signals_set = true;
}

void note_event(unsigned event, int signal) {
    const ErrnoSaved errno_kept;
    noted = static_cast<std::sig_atomic_t>(static_cast<unsigned>(noted) | event);
    if (signal != 0 && (event & (event::end | event::brk)) != 0) noted_signal = signal;
    if (self_pipe[1] >= 0) {
        const char why = static_cast<char>('0' + event);
        const ssize_t ignored = ::write(self_pipe[1], &why, 1);
        (void)ignored;
    }
}

unsigned pending_events() { return static_cast<unsigned>(noted); }

bool take_event(unsigned event) {
    // The look needs no mask: a handler only adds to the flags.
    if ((static_cast<unsigned>(noted) & event) == 0) return false;
    const unsigned cleared = event & ~event::end;
    if (cleared == 0) return true;
    // The clearing does: a handler between the read and the write would be lost.
    const SignalsBlocked blocked(wake_signals_set ? wake_signals : no_signals());
    noted = static_cast<std::sig_atomic_t>(static_cast<unsigned>(noted) & ~cleared);
    return true;
}

int event_signal() { return noted_signal; }

void clear_events() {
    noted = 0;
    noted_signal = 0;
    drain_self_pipe();
}

Woken wait_for_events(struct pollfd* fds, std::size_t count, int timeout_ms, unsigned watched) {
    using Clock = std::chrono::steady_clock;
    // No clock to read for a wait without limit, the wait for a key.
    const Clock::time_point deadline =
        timeout_ms < 0 ? Clock::time_point{} : Clock::now() + std::chrono::milliseconds(timeout_ms);
    // With the self-pipe, a handler that runs after the look at the events,
    // even just before ppoll begins, has made the pipe readable: no mask is
    // needed. Without it the signals that note events are blocked from the
    // look until ppoll, which unblocks them while it waits.
    const bool piped = self_pipe[0] >= 0;
    std::optional<SignalsBlocked> blocked;
    if (!piped) blocked.emplace(wake_signals_set ? wake_signals : no_signals());
    const sigset_t* mask_while_waiting = piped ? nullptr : blocked->usual();
    // The self-pipe first, then the caller's descriptors: one array for ppoll.
    struct pollfd small[8];
    std::vector<struct pollfd> large;
    struct pollfd* all = small;
    if (count + 1 > sizeof small / sizeof small[0]) {
        large.resize(count + 1);
        all = large.data();
    }
    for (;;) {
        if ((pending_events() & watched) != 0) return Woken::event;
        struct timespec left;
        const struct timespec* limit = nullptr;
        if (timeout_ms >= 0) {
            const auto remaining = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
            if (remaining <= 0) return Woken::timeout;
            left.tv_sec = static_cast<time_t>(remaining / 1000000000);
            left.tv_nsec = static_cast<long>(remaining % 1000000000);
            limit = &left;
        }
        all[0] = {self_pipe[0], POLLIN, 0};
        for (std::size_t i = 0; i < count; ++i) {
            all[i + 1] = fds[i];
            all[i + 1].revents = 0;
        }
        const int ready = ::ppoll(all, count + 1, limit, mask_while_waiting);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return Woken::failed;
        }
        if (ready == 0) continue;  // the time is up, as the next look finds
        if (all[0].revents != 0) drain_self_pipe();
        bool any = false;
        for (std::size_t i = 0; i < count; ++i) {
            fds[i].revents = all[i + 1].revents;
            any = any || fds[i].revents != 0;
        }
        if (any) return Woken::ready;
    }
}

}  // namespace spiraldo
