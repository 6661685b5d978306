#pragma once
// Programs run as processes: the built program with its keys piped into
// standard input, a shell command line, a tool with its arguments. Every process started here runs in a process group of its own, which is
// killed when it runs longer than allowed or when the test lets go of it
// early: a hung run never outlives its test.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <csignal>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include <thread>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harness/inherited_signals.h"
#include "harness/watchdog.h"

namespace spiraldo::testing {

inline constexpr std::chrono::seconds process_time_limit{60};
inline constexpr std::chrono::seconds keyed_run_time_limit{30};
// The output kept: a program that goes wrong may write without end.
inline constexpr std::size_t process_output_cap = 1 << 22;

struct ProcessResult {
    std::string output;  // standard output and standard error
    int status;          // the exit status, -1 when it did not exit
    int signal = 0;      // the signal that ended it, 0 when it exited
};

// Which of the program's streams the test reads; the other goes to /dev/null.
enum class Streams { output_and_errors, output_only };

// Whether the built programs run here under an emulator (qemu-user, in a
// cross build), the tests among them.
inline constexpr bool under_emulator = sizeof(SPIRALDO_EMULATOR) > 1;

// A program built here, with its arguments, as words to start it by without
// a shell: in a cross build the emulator that runs it here comes first.
inline std::vector<std::string> emulated(const std::vector<std::string>& command) {
    std::vector<std::string> words;
    std::istringstream emulator(SPIRALDO_EMULATOR);
    for (std::string word; emulator >> word;) words.push_back(word);
    words.insert(words.end(), command.begin(), command.end());
    return words;
}

// The built program with these arguments, so. On a shell's command line,
// SPIRALDO_PROGRAM_COMMAND says the same.
inline std::vector<std::string> program_arguments(const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> words = emulated({SPIRALDO_BINARY});
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

// A program with its arguments (no shell in between), or `sh -c command`,
// with standard output (and standard error) into a pipe that finish() reads;
// standard input from input_fd, or /dev/null when it is -1. It never talks
// to a tmux server the test may itself be running in.
class TestProcess {
public:
    explicit TestProcess(const std::string& command, int input_fd = -1)
        : TestProcess(std::vector<std::string>{"/bin/sh", "-c", command}, input_fd) {}
    explicit TestProcess(const std::vector<std::string>& arguments, int input_fd = -1,
                         Streams streams = Streams::output_and_errors) {
        for (const std::string& argument : arguments) command_ += (command_.empty() ? "" : " ") + argument;
        watch_what_this_test_starts();
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            unsetenv("TMUX");
            const int input = input_fd >= 0 ? input_fd : ::open("/dev/null", O_RDONLY);
            dup2(input, STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            if (streams == Streams::output_and_errors) {
                dup2(out[1], STDERR_FILENO);
            } else {
                const int null = ::open("/dev/null", O_WRONLY);
                dup2(null, STDERR_FILENO);
            }
            std::vector<char*> argv;
            for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        ::close(out[1]);
        output_fd_ = out[0];
        if (pid_ < 0) return;
        setpgid(pid_, pid_);  // also here, so that a kill can never miss the group
    }
    ~TestProcess() {
        if (running()) kill_group();
        if (output_fd_ >= 0) ::close(output_fd_);
    }
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    pid_t pid() const { return pid_; }
    int output_fd() const { return output_fd_; }

    // Reads all the output and waits for the end, for at most `limit` from
    // now; past it the process group is killed and the test fails.
    ProcessResult finish(std::chrono::seconds limit = process_time_limit) {
        ProcessResult result{{}, -1};
        if (pid_ <= 0) {
            ADD_FAILURE() << "could not start: " << command_;
            return result;
        }
        const auto deadline = std::chrono::steady_clock::now() + limit;
        char buffer[4096];
        while (output_fd_ >= 0) {
            struct pollfd watched = {output_fd_, POLLIN, 0};
            const int ready = ::poll(&watched, 1, milliseconds_left(deadline));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            const ssize_t got = ::read(output_fd_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            if (result.output.size() < process_output_cap) result.output.append(buffer, static_cast<std::size_t>(got));
        }
        int status = 0;
        for (;;) {
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) break;
            if (done < 0 && errno != EINTR) return result;
            if (std::chrono::steady_clock::now() >= deadline) {
                kill_group();
                ADD_FAILURE() << "still running after " << limit.count() << " s, killed: " << command_;
                return result;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ended_ = true;
        if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
        return result;
    }

private:
    bool running() const { return pid_ > 0 && !ended_; }
    void kill_group() {
        ::kill(-pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        ended_ = true;
    }
    static int milliseconds_left(std::chrono::steady_clock::time_point deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

    std::string command_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int output_fd_ = -1;
};

// A program and its arguments; what it writes on standard output (and
// standard error, unless told otherwise).
inline ProcessResult run_command(const std::vector<std::string>& arguments,
                                 Streams streams = Streams::output_and_errors,
                                 std::chrono::seconds limit = process_time_limit) {
    return TestProcess(arguments, -1, streams).finish(limit);
}

// A text in single quotes for the shell.
inline std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A shell command line; what it writes on standard output and standard error.
inline ProcessResult run_shell(const std::string& command,
                               std::chrono::seconds limit = process_time_limit) {
    return TestProcess(command).finish(limit);
}

// The input is printf's format, so that its escapes give the bytes; the
// environment, when given, stands before the program (an env command).
// A run of given keys takes milliseconds: one that has not ended in this
// time never will (the program waits for keys that do not come, or loops).
inline ProcessResult run_with_input(const std::string& input, const std::string& environment = "") {
    return run_shell("printf '" + input + "' | " + environment + SPIRALDO_PROGRAM_COMMAND " 2>&1", keyed_run_time_limit);
}

// Starts a program with its arguments (no shell in between), its standard
// input, output and error on the given descriptors; or, when a terminal is
// named, input and output on that terminal, opened as the controlling
// terminal of a session of its own; TERM is the terminal type. An alarm ends
// it after `limit` seconds: a program that waits for keys that never come
// ends, and the test fails on its status.
inline pid_t start_program(const std::vector<std::string>& arguments, int in, int out, int err,
                           const std::string& terminal = "", const std::string& terminal_type = "xterm",
                           unsigned limit = 10) {
    watch_what_this_test_starts();
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(limit);
        if (!terminal.empty()) {
            ::setsid();
            in = out = ::open(terminal.c_str(), O_RDWR);
        }
        ::setenv("TERM", terminal_type.c_str(), 1);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

// Waits for a child's end; its exit status, -1 when it did not exit.
inline int exit_status_of(pid_t child) {
    int status = 0;
    pid_t done;
    do done = ::waitpid(child, &status, 0);
    while (done < 0 && errno == EINTR);
    if (done != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits, for at most `limit`, for a child's end: its exit status, or 128
// and the number of the signal that ended it, as a shell gives them; past
// the limit the child is killed and the status is -1.
inline int end_status_of(pid_t child, std::chrono::seconds limit = process_time_limit) {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts `body` in a child of the test made by fork alone (no program
// started), which exits with the status `body` gives back; the child's id,
// or -1. The watchdog kills the child should the test end first: the child
// waits to begin until the watchdog has been told of it, so that a test
// killed just after the fork leaves no child unnamed.
inline pid_t start_in_a_child(const std::function<int()>& body) {
    watch_what_this_test_starts();
    int told[2];
    if (::pipe2(told, O_CLOEXEC) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(told[1]);
        char byte = 0;
        while (::read(told[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::close(told[0]);
        ::_exit(byte == 1 ? body() : 127);
    }
    ::close(told[0]);
    if (child > 0) {
        watch_child(child);
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(told[1], &byte, 1);
    }
    ::close(told[1]);
    return child;
}

// Runs `body` in a child of the test made by fork alone (no program
// started): what it gives back, and whether the child exited with status 0
// (the body may end it early with another status).
struct ChildResult {
    std::string text;
    bool exited_cleanly = false;
};
inline ChildResult in_a_child(const std::function<std::string()>& body) {
    ChildResult result;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return result;
    const pid_t child = start_in_a_child([&] {
        ::close(out[0]);
        const std::string text = body();
        const ssize_t written = ::write(out[1], text.data(), text.size());
        return written == static_cast<ssize_t>(text.size()) ? 0 : 3;
    });
    ::close(out[1]);
    char buffer[256];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        result.text.append(buffer, static_cast<std::size_t>(got));
    ::close(out[0]);
    result.exited_cleanly = child > 0 && exit_status_of(child) == 0;
    return result;
}

}  // namespace spiraldo::testing
