// The watchdog of a test process: started once by the harness, in a session
// of its own and no child of the test, it waits for the test process to end
// (a normal exit, SIGKILL to the group of a ctest run, a ctest timeout) on a
// pidfd of it, its descriptor 3 when told "pidfd"; where there is none (an emulator without
// pidfds), on the end of a pipe whose writing end only the test process
// holds. Then every process that carries the test's mark in its environment
// is killed (tmux servers with their shells and programs, schedulers, print
// commands), and every child the test forked without starting a program,
// and the folders the test named are removed.
//   spiraldo_test_watchdog MARK [pidfd]        (standard input: the pipe)
// The test writes "folder PATH", "removed PATH" and "child PID START" lines
// into the pipe.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "process_start.h"

namespace {

// Whether the environment of the process holds the entry; false for a
// zombie or a process gone, whose environment reads empty.
bool carries(const std::filesystem::path& process, const std::string& entry) {
    std::ifstream in(process / "environ", std::ios::binary);
    const std::string environment{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (std::size_t at = 0; at < environment.size();) {
        const std::size_t end = environment.find('\0', at);
        if (environment.compare(at, (end == std::string::npos ? environment.size() : end) - at, entry) == 0)
            return true;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return false;
}

// Kills every marked process but this one; how many there were.
int kill_marked(const std::string& entry) {
    int found = 0;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = item.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == ::getpid() || !carries(item.path(), entry)) continue;
        ::kill(pid, SIGKILL);
        ++found;
    }
    return found;
}

// Kills the test's forked children that are still the processes it named;
// how many there were.
int kill_children(const std::map<pid_t, std::string>& children) {
    int found = 0;
    for (const auto& [pid, start] : children) {
        if (spiraldo::testing::start_time_of(pid) != start) continue;
        ::kill(pid, SIGKILL);
        ++found;
    }
    return found;
}

// What the test tells in the pipe.
struct Told {
    std::set<std::string> folders;
    std::map<pid_t, std::string> children;
    std::string pending;

    // Reads what the pipe holds; false at its end.
    bool read_from(int pipe) {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(pipe, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && errno == EAGAIN) return true;
            if (got <= 0) return false;
            pending.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
                take(pending.substr(0, end));
        }
    }
    void take(const std::string& line) {
        if (line.rfind("folder ", 0) == 0) folders.insert(line.substr(7));
        if (line.rfind("removed ", 0) == 0) folders.erase(line.substr(8));
        if (line.rfind("child ", 0) == 0) {
            const std::size_t blank = line.find(' ', 6);
            if (blank != std::string::npos)
                children[static_cast<pid_t>(std::stol(line.substr(6, blank - 6)))] = line.substr(blank + 1);
        }
    }
};

// Waits for the test process to end: its pidfd readable, or without one the
// pipe's end; the pipe is read meanwhile.
void wait_for_the_test(Told& told, bool has_pidfd) {
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {has_pidfd ? 3 : -1, POLLIN, 0}};
    for (;;) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watched[0].revents != 0 && !told.read_from(STDIN_FILENO)) {
            if (!has_pidfd) return;
            watched[0].fd = -1;  // a forked child's copy may keep it open: the pidfd says
        }
        if (watched[1].revents != 0) {
            told.read_from(STDIN_FILENO);
            return;
        }
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2 && !(argc == 3 && std::strcmp(argv[2], "pidfd") == 0)) return 2;
    // Out of the test's session and process group: a kill of the group of a
    // ctest run, or of the test's children, does not reach the watchdog.
    ::setsid();
    for (int number : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGPIPE}) std::signal(number, SIG_IGN);
    const std::string entry = std::string("SPIRALDO_TEST_WATCH=") + argv[1];

    Told told;
    wait_for_the_test(told, argc == 3);

    // A process may fork while the others are killed, or just before a scan
    // passes it: scans go on until two, some way apart, find nothing, for a
    // bounded while (a process that cannot be killed would otherwise hold
    // the watchdog for ever).
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    for (int quiet = 0; quiet < 2 && std::chrono::steady_clock::now() < deadline;) {
        const int found = kill_marked(entry) + kill_children(told.children);
        quiet = found == 0 ? quiet + 1 : 0;
        std::this_thread::sleep_for(found == 0 ? 250ms : 10ms);
    }
    for (const std::string& folder : told.folders) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    return 0;
}
