#pragma once
// The one scoped signal mask, the one retry of a call that a signal cut
// short (EINTR), and the one keeper of errno for the signal handlers.

#include <cerrno>
#include <csignal>

namespace spiraldo {

// These signals blocked for as long as it lives, then the mask as it was.
class SignalsBlocked {
public:
    explicit SignalsBlocked(const sigset_t& signals) { ::sigprocmask(SIG_BLOCK, &signals, &usual_); }
    // Every signal: from before a fork until the child has made itself ready,
    // so that no handler of the program runs in the child.
    struct Every {};
    explicit SignalsBlocked(Every) {
        sigset_t all;
        sigfillset(&all);
        ::sigprocmask(SIG_BLOCK, &all, &usual_);
    }
    ~SignalsBlocked() { ::sigprocmask(SIG_SETMASK, &usual_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

    // The mask as it was, for ppoll to wait with.
    const sigset_t* usual() const { return &usual_; }

private:
    sigset_t usual_;
};

// errno as it was when made, put back when it goes: a signal handler must
// leave errno as it found it. Async-signal-safe.
class ErrnoSaved {
public:
    ErrnoSaved() : saved_(errno) {}
    ~ErrnoSaved() { errno = saved_; }
    ErrnoSaved(const ErrnoSaved&) = delete;
    ErrnoSaved& operator=(const ErrnoSaved&) = delete;

private:
    int saved_;
};

// Makes the call again for as long as a signal cuts it short: it gives -1
// with errno EINTR. Async-signal-safe when the call is.
template <class Call>
auto retry_interrupted(Call call) {
    auto result = call();
    while (result == -1 && errno == EINTR) result = call();
    return result;
}

}  // namespace spiraldo
