#pragma once
// The built program on a pseudo-terminal of the test's own: every byte it
// writes is kept, the keys go in with the exact timing the test gives them,
// the window has the size the test sets (0x0 included), and the test can
// hang the terminal up. The program is a session leader with the terminal
// as its controlling terminal, as a login shell's child would be.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harness/eventually.h"
#include "harness/process.h"
#include "harness/process_watch.h"
#include "harness/watchdog.h"

namespace spiraldo::testing {

// Both ends of a pseudo-terminal.
struct PseudoTerminal {
    int master = -1;
    int slave = -1;
    std::string slave_name;

    PseudoTerminal(int rows = 25, int columns = 80) {
        char name[128] = {};
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        if (::openpty(&master, &slave, name, nullptr, &size) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return;
        }
        ::fcntl(master, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave, F_SETFD, FD_CLOEXEC);
        slave_name = name;
    }
    ~PseudoTerminal() {
        close_master();
        if (slave >= 0) ::close(slave);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Keys typed, all in one write.
    void type(std::string_view bytes) const {
        EXPECT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The bytes typed that the reader of the terminal has not read yet.
    int waiting_to_be_read() const {
        int count = -1;
        if (slave < 0 || ::ioctl(slave, FIONREAD, &count) != 0) return -1;
        return count;
    }
    void close_master() {
        if (master >= 0) ::close(master);
        master = -1;
    }
};

struct PseudoTerminalRun {
    std::string terminal_type = "xterm-256color";
    int rows = 25;
    int columns = 80;
    bool hangup_ignored = false;  // as under nohup
    std::string typed_before;     // typed before the program starts
};

class ProgramOnAPseudoTerminal {
public:
    explicit ProgramOnAPseudoTerminal(const PseudoTerminalRun& run) : terminal_(run.rows, run.columns) {
        if (terminal_.master < 0) return;
        if (!run.typed_before.empty()) terminal_.type(run.typed_before);
        watch_what_this_test_starts();
        // Made before the fork, which only execs them: the program, after the
        // emulator in a cross build.
        std::vector<std::string> words = program_arguments();
        std::vector<char*> arguments;
        for (std::string& word : words) arguments.push_back(word.data());
        arguments.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            ::ioctl(terminal_.slave, TIOCSCTTY, 0);
            for (int fd = 0; fd <= 2; ++fd) ::dup2(terminal_.slave, fd);
            ::close_range(3, ~0u, 0);
            ::unsetenv("TMUX");
            ::setenv("TERM", run.terminal_type.c_str(), 1);
            if (run.hangup_ignored) std::signal(SIGHUP, SIG_IGN);
            ::execv(arguments[0], arguments.data());
            ::_exit(127);
        }
        // Only the program holds the terminal's other end: a hang-up reaches it.
        ::close(terminal_.slave);
        terminal_.slave = -1;
        ::fcntl(terminal_.master, F_SETFL, O_NONBLOCK);
    }
    ~ProgramOnAPseudoTerminal() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    ProgramOnAPseudoTerminal(const ProgramOnAPseudoTerminal&) = delete;
    ProgramOnAPseudoTerminal& operator=(const ProgramOnAPseudoTerminal&) = delete;

    pid_t pid() const { return pid_; }
    // The terminal's other end, for its modes (tcgetattr) without reading it.
    int master() const { return terminal_.master; }
    void type(std::string_view bytes) const { terminal_.type(bytes); }
    void set_window_size(int rows, int columns) const {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        ::ioctl(terminal_.master, TIOCSWINSZ, &size);
    }
    void hang_up() { terminal_.close_master(); }

    // What the program has written so far.
    const std::string& output() {
        take_output();
        return output_;
    }
    // Until the program waits for keys with everything it wrote read.
    bool waits_for_keys() {
        return eventually([&] {
            const bool waiting = waits_in_a_system_call(pid_);
            return !take_output() && waiting && waits_in_a_system_call(pid_);
        });
    }
    // Waits for the end; the exit status (128 + the signal's number for one
    // that ended it, as a shell gives it), or -1 when it did not end in time.
    int exit_status() {
        int status = 0;
        const bool done = eventually([&] {
            take_output();
            return ::waitpid(pid_, &status, WNOHANG) == pid_;
        });
        if (!done) return -1;
        ended_ = true;
        take_output();
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // The program's open descriptors, by number.
    std::vector<int> descriptors() const { return open_descriptors(pid_); }

private:
    // Reads what is waiting; whether anything was.
    bool take_output() {
        if (terminal_.master < 0) return false;
        bool taken = false;
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(terminal_.master, buffer, sizeof buffer);
            if (got <= 0) return taken;
            output_.append(buffer, static_cast<std::size_t>(got));
            taken = true;
        }
    }

    PseudoTerminal terminal_;
    pid_t pid_ = -1;
    bool ended_ = false;
    std::string output_;
};

}  // namespace spiraldo::testing
