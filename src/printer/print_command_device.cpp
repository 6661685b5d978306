#include "printer/print_command_device.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <thread>

#include "state/run_error.h"
#include "printer/device_write.h"

extern char** environ;

namespace spiraldo {

namespace {

using Clock = std::chrono::steady_clock;

// The waits for the command's end grow from a millisecond to this.
constexpr std::chrono::milliseconds longest_nap{20};

void close_descriptor(int& fd) {
    if (fd < 0) return;
    ::close(fd);
    fd = -1;
}

// A program started with SIGCHLD ignored would have its children reaped
// unseen, and no exit status to judge a job by.
void keep_exit_statuses() {
    struct sigaction current {};
    if (::sigaction(SIGCHLD, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) std::signal(SIGCHLD, SIG_DFL);
}

// /bin/sh -c command in a process group of its own, input as its standard
// input, standard output and error on /dev/null, no other descriptor, and
// the signals that this program ignores at their defaults. Gives the
// process, or -1.
pid_t start_shell(const std::string& command, int input) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    char shell[] = "sh";
    char option[] = "-c";
    char* arguments[] = {shell, option, const_cast<char*>(command.c_str()), nullptr};
    pid_t process = -1;
    const int failed = ::posix_spawn(&process, "/bin/sh", &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? process : -1;
}

}  // namespace

PrintCommandDevice::PrintCommandDevice(std::string command, std::chrono::milliseconds timeout)
    : command_(std::move(command)), timeout_(timeout) {}

PrintCommandDevice::~PrintCommandDevice() { close(); }

void PrintCommandDevice::open() {
    close();
    if (command_.find_first_not_of(" \t") == std::string::npos) raise_run_error(message::device_unavailable);
    keep_exit_statuses();

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) raise_run_error(message::device_unavailable);
    // Only this side waits without blocking: the command reads as it likes.
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    const pid_t process = start_shell(command_, ends[0]);
    if (process < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        raise_run_error(message::device_unavailable);
    }
    child_ = process;
    input_ = ends[1];
    unread_ = ends[0];
}

bool PrintCommandDevice::has_ended() {
    siginfo_t info{};
    int done;
    do done = ::waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOHANG | WNOWAIT);
    while (done != 0 && errno == EINTR);
    // A process that cannot be waited for is not running for this program.
    return done != 0 || info.si_pid == child_;
}

// Kills what is left of the command's process group, before its input is
// closed so that a job under way is not handed over, then reaps the command.
// Gives its wait status; -1 when it had gone unseen.
int PrintCommandDevice::kill_and_reap() {
    if (child_ < 0) return -1;
    ::kill(-child_, SIGKILL);
    close_descriptor(input_);
    int status = 0;
    pid_t reaped;
    do reaped = ::waitpid(child_, &status, 0);
    while (reaped < 0 && errno == EINTR);
    close_descriptor(unread_);
    child_ = -1;
    return reaped < 0 ? -1 : status;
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

void PrintCommandDevice::write(std::string_view bytes) {
    if (child_ < 0) raise_run_error(message::device_unavailable);
    const int error = write_to_device(input_, bytes, timeout_, [this] {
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
    // The end of the input: a spooler hands the job over now.
    close_descriptor(input_);
    const auto deadline = Clock::now() + timeout_;
    std::chrono::milliseconds nap{1};
    while (!has_ended()) {
        const auto now = Clock::now();
        if (now >= deadline) fail(message::device_timeout);
        std::this_thread::sleep_for(std::min<Clock::duration>(nap, deadline - now));
        nap = std::min(nap * 2, longest_nap);
    }
    if (const char* text = take_verdict()) raise_run_error(text);
}

void PrintCommandDevice::close() { kill_and_reap(); }

}  // namespace spiraldo
