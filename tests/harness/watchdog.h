#pragma once
// Nothing a test starts outlives the test process, however that ends. The
// first time a test starts a process, a watchdog (watchdog.cpp) is started
// with a mark that the test's environment carries from then on, and so does
// everything started after it: the programs, tmux servers with their shells,
// schedulers, print commands. The watchdog holds a pidfd of this process;
// when this process ends, by SIGKILL or a ctest timeout too, the watchdog
// kills every marked process, and every child this process forked without
// starting a program (which carries no mark /proc can read), and removes the
// folders named to it. A pipe that only this process writes tells it those
// children and folders.

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "harness/process_start.h"

namespace spiraldo::testing {

inline constexpr const char* watch_variable = "SPIRALDO_TEST_WATCH";

namespace watchdog_detail {
inline int& pipe_end() {
    static int end = -1;
    return end;
}
inline void tell(const std::string& line) {
    if (pipe_end() < 0) return;
    const std::string text = line + "\n";
    // One write of less than a pipe's atomic size: lines never mix.
    [[maybe_unused]] const ssize_t written = ::write(pipe_end(), text.data(), text.size());
}
}  // namespace watchdog_detail

// Starts the watchdog, once a process; idempotent.
inline void watch_what_this_test_starts() {
    static std::once_flag started;
    std::call_once(started, [] {
        const std::string mark = std::to_string(::getpid()) + "-" +
                                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        // The watchdog's descriptor 3, where the kernel gives pidfds (an
        // emulator may not): the watchdog waits on it rather than on the
        // pipe, which a child forked without a program keeps open.
        const int self = static_cast<int>(::syscall(SYS_pidfd_open, ::getpid(), 0));
        // In a cross build the watchdog runs under the emulator, as the tests
        // do; its words are ready before the forks, which only exec them.
        std::vector<std::string> words;
        std::istringstream emulator(SPIRALDO_EMULATOR);
        for (std::string word; emulator >> word;) words.push_back(word);
        words.insert(words.end(), {SPIRALDO_TEST_WATCHDOG, mark});
        if (self >= 0) words.push_back("pidfd");
        std::vector<char*> arguments;
        for (std::string& word : words) arguments.push_back(word.data());
        arguments.push_back(nullptr);
        // Twice forked, so that the watchdog is no child of this process: a
        // ctest timeout kills the test's children with it.
        const pid_t middle = ::fork();
        if (middle == 0) {
            if (::fork() == 0) {
                ::dup2(ends[0], STDIN_FILENO);
                const int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, STDOUT_FILENO);
                ::dup2(null, STDERR_FILENO);
                // (A pidfd is close-on-exec; dup2 onto itself would keep that.)
                if (self == 3) ::fcntl(3, F_SETFD, 0);
                else if (self >= 0) ::dup2(self, 3);
                ::close_range(self >= 0 ? 4 : 3, ~0u, 0);
                ::execv(arguments[0], arguments.data());
            }
            ::_exit(0);
        }
        ::close(ends[0]);
        if (self >= 0) ::close(self);
        if (middle > 0) {
            int status = 0;
            ::waitpid(middle, &status, 0);
        }
        watchdog_detail::pipe_end() = ends[1];
        ::setenv(watch_variable, mark.c_str(), 1);
    });
}

// A folder the watchdog removes should this process end before it does.
inline void watch_folder(const std::string& path) {
    watch_what_this_test_starts();
    watchdog_detail::tell("folder " + path);
}
inline void folder_removed(const std::string& path) { watchdog_detail::tell("removed " + path); }

// A child this process forked without starting a program, which the
// watchdog kills should this process end before it: named by its id and
// its start, so that another process given the id later is left alone.
inline void watch_child(pid_t child) {
    const std::string start = start_time_of(child);
    if (!start.empty()) watchdog_detail::tell("child " + std::to_string(child) + " " + start);
}

}  // namespace spiraldo::testing
