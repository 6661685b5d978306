#pragma once
// A running process held at its system calls (ptrace): the test lets it go
// on from one system call to the next until it enters the one the test
// waits for, and holds it there, before the call has begun, for as long as
// it likes. What would otherwise be a race against the process's own timers
// (a key that must come within a few milliseconds) is then a fixed order.
// Letting go (or the end of the test) lets the call go on as usual.

#include <sys/ptrace.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string_view>

#include "harness/system_call_names.h"

namespace spiraldo::testing {

class HeldAtSystemCalls {
public:
    // A system call at its entry: its number, in the numbers of the
    // architecture the process runs as, and its arguments.
    struct Entry {
        Architecture architecture;
        std::uint64_t number;
        std::uint64_t arguments[6];

        // Whether it is the call <sys/syscall.h> names so: "ppoll".
        bool is(std::string_view name) const {
            return is_system_call(architecture, static_cast<long>(number), name);
        }
    };
    using Wanted = std::function<bool(const Entry&)>;

    explicit HeldAtSystemCalls(pid_t pid) : pid_(pid), architecture_(architecture_of(pid)) {
        if (::ptrace(PTRACE_SEIZE, pid_, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD)) != 0) return;
        seized_ = true;
        ::ptrace(PTRACE_INTERRUPT, pid_, nullptr, nullptr);
        held_ = wait_for_stop();
    }
    ~HeldAtSystemCalls() { let_go(); }
    HeldAtSystemCalls(const HeldAtSystemCalls&) = delete;
    HeldAtSystemCalls& operator=(const HeldAtSystemCalls&) = delete;

    bool held() const { return held_; }

    // Lets the process run until it enters a system call that `wanted`
    // takes, and holds it there; false when the process went first.
    bool hold_at(const Wanted& wanted) {
        while (held_) {
            if (::ptrace(PTRACE_SYSCALL, pid_, nullptr, reinterpret_cast<void*>(static_cast<long>(signal_owed_))) != 0)
                return held_ = false;
            signal_owed_ = 0;
            if (!wait_for_stop()) return false;
            __ptrace_syscall_info info{};
            if (!at_system_call_) continue;
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid_, reinterpret_cast<void*>(sizeof info), &info) <= 0) continue;
            if (info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
            Entry entry{architecture_, info.entry.nr, {}};
            for (int i = 0; i < 6; ++i) entry.arguments[i] = info.entry.args[i];
            if (wanted(entry)) return true;
        }
        return false;
    }

    void let_go() {
        if (!seized_) return;
        seized_ = false;
        if (held_) ::ptrace(PTRACE_DETACH, pid_, nullptr, reinterpret_cast<void*>(static_cast<long>(signal_owed_)));
        held_ = false;
    }

private:
    // Waits for the next stop; a signal for the process is passed on to it
    // when it goes on.
    bool wait_for_stop() {
        int status = 0;
        pid_t got;
        do got = ::waitpid(pid_, &status, __WALL);
        while (got < 0 && errno == EINTR);
        if (got != pid_ || !WIFSTOPPED(status)) return held_ = false;
        const int stop = WSTOPSIG(status);
        at_system_call_ = stop == (SIGTRAP | 0x80);
        const bool event = (status >> 16) != 0;
        if (!at_system_call_ && !event) signal_owed_ = stop;
        return held_ = true;
    }

    pid_t pid_;
    Architecture architecture_;
    bool seized_ = false;
    bool held_ = false;
    bool at_system_call_ = false;
    int signal_owed_ = 0;
};

}  // namespace spiraldo::testing
