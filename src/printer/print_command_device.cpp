#include "printer/print_command_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>

#include "state/run_error.h"
#include "printer/device_write.h"
#include "process/child_groups.h"
#include "process/events.h"
#include "process/signal_policy.h"
#include "process/signals_blocked.h"

extern char** environ;

namespace spiraldo {

namespace {

using Clock = std::chrono::steady_clock;

// The wait for the command's end looks at the wait watch at least this
// often, also where nothing it watches wakes the wait; without a descriptor
// for the command's end, the naps grow from a millisecond to this.
constexpr std::chrono::milliseconds longest_nap{20};
constexpr std::chrono::milliseconds look_interval{100};

void close_descriptor(int& fd) {
    if (fd < 0) return;
    ::close(fd);
    fd = -1;
}

// In a child, before anything else: the kernel sends it the signal when this
// program ends, however it ends, SIGKILL included. False when the program has
// ended already.
bool follow_parent(int death_signal, pid_t parent) {
    return ::prctl(PR_SET_PDEATHSIG, death_signal) == 0 && ::getppid() == parent;
}

// The child of a fork, on its way to /bin/sh -c command: input as its
// standard input, standard output and error on /dev/null, no other
// descriptor, every signal this program catches or ignores at its default
// (one ignored by whoever started the program stays ignored), none blocked.
// Only calls that are safe after a fork.
// The shell starts nothing of the command before the guard is there: it
// waits until every copy of the writing end of `ready` is closed, which this
// program does once the guard has been forked (or when it dies, and then the
// kernel kills the shell too). A command that could fork before the guard
// exists would leave its children to see their input end.
[[noreturn]] void become_shell(char* const arguments[], int input, pid_t parent, const int ready[2]) {
    if (!follow_parent(SIGKILL, parent)) ::_exit(127);
    ::close(ready[1]);
    char ignored;
    retry_interrupted([&] { return ::read(ready[0], &ignored, 1); });
    ::setpgid(0, 0);
    if (input != STDIN_FILENO && ::dup2(input, STDIN_FILENO) < 0) ::_exit(127);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0 || ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0) ::_exit(127);
    ::close_range(STDERR_FILENO + 1, ~0u, 0);
    reset_signals_for_child();
    ::execve("/bin/sh", arguments, environ);
    ::_exit(127);
}

// The guard of a job: a child in the command's process group that holds a
// copy of the writing end of the command's input, so that the command never
// sees its input end because this program has gone. When this program ends,
// however it ends (SIGKILL too), the kernel sends the guard SIGTERM, and the
// guard kills the whole group before its copy is closed: a command that is a
// pipeline of its own is killed before any part of it has seen the end of its
// input. At the end of a report the program tells the guard to let go of the
// input (release_signal); the guard stays, so that a command still running
// when the program ends goes with it.
constexpr int guard_death_signal = SIGTERM;
constexpr int release_signal = SIGUSR1;

[[noreturn]] void guard_job(int group, int input, pid_t parent) {
    // Every signal stays blocked: only those waited for below are taken.
    if (!follow_parent(guard_death_signal, parent)) {
        ::kill(-group, SIGKILL);
        ::_exit(0);
    }
    ::setpgid(0, group);
    if (input != STDIN_FILENO && ::dup2(input, STDIN_FILENO) < 0) ::_exit(0);
    ::close_range(STDIN_FILENO + 1, ~0u, 0);
    sigset_t waited;
    sigemptyset(&waited);
    sigaddset(&waited, guard_death_signal);
    sigaddset(&waited, release_signal);
    for (;;) {
        const int number = ::sigwaitinfo(&waited, nullptr);
        if (number == release_signal) ::close(STDIN_FILENO);
        if (number == guard_death_signal) break;
    }
    ::kill(-group, SIGKILL);
    ::_exit(0);
}

}  // namespace

PrintCommandDevice::PrintCommandDevice(std::string command, std::chrono::milliseconds timeout)
    : command_(std::move(command)), timeout_(timeout) {}

PrintCommandDevice::~PrintCommandDevice() { close(); }

void PrintCommandDevice::open() {
    close();
    if (command_.find_first_not_of(" \t") == std::string::npos) raise_run_error(message::device_unavailable);

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) raise_run_error(message::device_unavailable);
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        raise_run_error(message::device_unavailable);
    }
    // Only this side waits without blocking: the command reads as it likes.
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    char shell[] = "sh";
    char option[] = "-c";
    char* arguments[] = {shell, option, command_.data(), nullptr};
    const pid_t parent = ::getpid();
    {
        const SignalsBlocked quiet(SignalsBlocked::Every{});
        const pid_t process = ::fork();
        if (process == 0) become_shell(arguments, ends[0], parent, ready);
        if (process > 0) {
            // Here too, so that a kill of the group can never miss the command.
            ::setpgid(process, process);
            note_child_group(process);
            const pid_t guard = ::fork();
            if (guard == 0) guard_job(process, ends[1], parent);
            if (guard > 0) ::setpgid(guard, process);
            // Without its guard the shell must never start the command: it
            // goes before it is let go.
            if (guard < 0) ::kill(process, SIGKILL);
            guard_ = guard;
        }
        child_ = process;
        // The guard closes its copy with the others it does not keep.
        ::close(ready[0]);
        ::close(ready[1]);
    }
    input_ = ends[1];
    unread_ = ends[0];
    if (child_ < 0) {
        close_descriptor(input_);
        close_descriptor(unread_);
        raise_run_error(message::device_unavailable);
    }
    // Unguarded, the command could take the end of the program for the end
    // of a report: a print that cannot be guarded does not start.
    if (guard_ < 0) fail(message::device_unavailable);
}

bool PrintCommandDevice::has_ended() {
    siginfo_t info{};
    const int done =
        retry_interrupted([&] { return ::waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOHANG | WNOWAIT); });
    // A process that cannot be waited for is not running for this program.
    return done != 0 || info.si_pid == child_;
}

namespace {

int reap(pid_t process) {
    int status = 0;
    const pid_t reaped = retry_interrupted([&] { return ::waitpid(process, &status, 0); });
    return reaped < 0 ? -1 : status;
}

}  // namespace

// Kills what is left of the command's process group, the guard with it,
// before its input is closed so that a job under way is not handed over,
// then reaps the command. Gives its wait status; -1 when it had gone unseen.
int PrintCommandDevice::kill_and_reap() {
    if (child_ < 0) return -1;
    ::kill(-child_, SIGKILL);
    // Before the reaping, after which the group's number may be another's.
    forget_child_group(child_);
    close_descriptor(input_);
    const int status = reap(child_);
    if (guard_ > 0) {
        ::kill(guard_, SIGKILL);  // also when it could not join the group
        reap(guard_);
        guard_ = -1;
    }
    close_descriptor(unread_);
    child_ = -1;
    return status;
}

// The verdict on a command that has ended, from its exit status and what it
// left unread; its leftovers are killed with it. nullptr: the job is done.
const char* PrintCommandDevice::take_verdict() {
    int unread = 0;
    if (::ioctl(unread_, FIONREAD, &unread) != 0) unread = 0;
    const int status = kill_and_reap();
    if (status == -1 || !WIFEXITED(status)) return message::device_io_error;  // killed by a signal
    if (WEXITSTATUS(status) != 0) return message::device_unavailable;
    return unread > 0 ? message::device_io_error : nullptr;
}

void PrintCommandDevice::fail(const char* text) {
    kill_and_reap();
    raise_run_error(text);
}

// A break key or a request to end, while the program waits for the command:
// the job is abandoned before the program goes on to do what was asked.
void PrintCommandDevice::look_meanwhile_or_abandon() {
    try {
        look_meanwhile();
    } catch (...) {
        kill_and_reap();
        throw;
    }
}

void PrintCommandDevice::write(std::string_view bytes) {
    if (child_ < 0) raise_run_error(message::device_unavailable);
    const int error = write_to_device(input_, bytes, timeout_, keys_watched(), [this] {
        look_meanwhile_or_abandon();
        // A command that ends before the report does has not taken all of it.
        if (!has_ended()) return;
        const char* text = take_verdict();
        raise_run_error(text != nullptr ? text : message::device_io_error);
    });
    if (error == ETIMEDOUT) fail(message::device_timeout);
    if (error != 0) fail(message::device_io_error);
}

void PrintCommandDevice::end_job() {
    if (child_ < 0) return;
    // The end of the input, once the guard has let go of its copy too: a
    // spooler hands the job over now.
    if (guard_ > 0) ::kill(guard_, release_signal);
    close_descriptor(input_);
    const auto deadline = Clock::now() + timeout_;
    // The command's end is a descriptor to wait on (pidfd), with the keys
    // and the events; without one, the wait is cut into naps.
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, child_, 0));
    std::chrono::milliseconds nap{1};
    while (!has_ended()) {
        try {
            look_meanwhile_or_abandon();
        } catch (...) {
            if (ended >= 0) ::close(ended);
            throw;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            if (ended >= 0) ::close(ended);
            fail(message::device_timeout);
        }
        auto left = std::min(std::chrono::ceil<std::chrono::milliseconds>(deadline - now), look_interval);
        if (ended < 0) {
            left = std::min(left, nap);
            nap = std::min(nap * 2, longest_nap);
        }
        struct pollfd watched[2] = {{ended, POLLIN, 0}, {keys_watched(), POLLIN, 0}};
        wait_for_events(watched, 2, static_cast<int>(left.count()), event::end | event::brk);
    }
    if (ended >= 0) ::close(ended);
    if (const char* text = take_verdict()) raise_run_error(text);
}

void PrintCommandDevice::close() { kill_and_reap(); }

}  // namespace spiraldo
