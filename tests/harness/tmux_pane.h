#pragma once
// The built program on a real terminal: a tmux server of its own with one
// pane of 80x25, keys sent with send-keys, the pane read with capture-pane.
// It knows nothing of the dialogue: what the pane should show is the
// caller's (tests/dialogue_in_a_pane.h compares it with the screen model).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "harness/eventually.h"
#include "harness/process.h"
#include "harness/process_watch.h"
#include "harness/temporary_folder.h"
#include "harness/watchdog.h"

namespace spiraldo::testing {

using namespace std::chrono_literals;

// The pane's size.
inline constexpr int pane_rows = 25;
inline constexpr int pane_columns = 80;

inline bool tmux_available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// What the user should see: 25 rows without trailing blanks, and the cursor.
struct Picture {
    std::vector<std::string> rows;
    int cursor_row = 0;
    int cursor_column = 0;

    bool operator==(const Picture&) const = default;
    std::string text() const {
        std::ostringstream out;
        for (std::size_t i = 0; i < rows.size(); ++i) out << (i + 1 < 10 ? " " : "") << i + 1 << "|" << rows[i] << "\n";
        out << "cursor " << cursor_row << "," << cursor_column << "\n";
        return out.str();
    }
};

// The pane runs an interactive shell (bash with job control, its prompt
// "$ "), from which the test starts the program.
struct InteractiveShell {};

// A tmux server of its own (no user configuration) with one pane of 80x25
// that runs the program between two readings of the terminal's settings;
// setup goes before the first reading (stty settings to start with), launch
// before the program's command (env settings). After the program, the flags
// of the terminal's open file are kept too (flags_after, octal, as
// /proc/PID/fdinfo has them).
class TmuxPane {
public:
    explicit TmuxPane(const std::string& launch = "", const std::string& setup = "") {
        if (!make_folder()) return;
        const std::string d = quoted_dir();
        std::ofstream script(dir_ + "/run.sh");
        // A terminal type every terminfo has; no core file from the crash test.
        script << "export TERM=screen\nulimit -c 0\n"
               << setup << "\n"
               << "stty -g > " << d << "/before\n"
               << launch << " " << program_command() << "\n"
               << "echo $? > " << d << "/status.part\n"
               << "stty -g > " << d << "/after\n"
               << "grep '^flags' /proc/self/fdinfo/0 > " << d << "/flags_after\n"
               << "mv " << d << "/status.part " << d << "/status\n"
               << "exec sleep 60\n";
        script.close();
        tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "t", "sh " + d + "/run.sh"});
    }
    // The shell waits at its prompt; start_from_shell() starts the program.
    explicit TmuxPane(InteractiveShell) : shell_(true) {
        if (!make_folder()) return;
        std::ofstream script(dir_ + "/run.sh");
        script << "export TERM=screen\nulimit -c 0\n"
               << "exec env PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile -i\n";
        script.close();
        tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "t", "sh " + quoted_dir() + "/run.sh"});
    }
    ~TmuxPane() {
        if (dir_.empty()) return;
        // A program that did not end (a failed test) goes with the test.
        const std::string pid = has_file("status") ? "" : file("pid");
        if (!pid.empty() && std::isdigit(static_cast<unsigned char>(pid[0]))) kill(std::stoi(pid), SIGKILL);
        tmux({"kill-server"});
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        folder_removed(dir_);
    }
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    std::string tmux(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"tmux", "-S", socket_, "-f", "/dev/null"});
        return run_command(arguments, Streams::output_only).output;
    }

    // What tmux is told to send: key names, or -l and a text.
    void send_keys(const std::vector<std::string>& keys) const {
        std::vector<std::string> arguments{"send-keys", "-t", "t"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        tmux(arguments);
    }

    Picture picture() const {
        Picture picture;
        std::istringstream lines(tmux({"capture-pane", "-p", "-t", "t"}));
        for (std::string line; std::getline(lines, line);) picture.rows.push_back(line);
        std::istringstream cursor(tmux({"display-message", "-p", "-t", "t", "#{cursor_y} #{cursor_x}"}));
        cursor >> picture.cursor_row >> picture.cursor_column;
        ++picture.cursor_row;
        ++picture.cursor_column;
        return picture;
    }

    // Polls the pane until it shows the picture, for at most a few seconds.
    ::testing::AssertionResult shows(const Picture& expected) const {
        Picture seen;
        const bool shown = eventually(
            [&] {
                seen = picture();
                seen.rows.resize(expected.rows.size());
                return seen == expected;
            },
            eventually_limit, 20ms);
        if (shown) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the pane shows\n" << seen.text() << "instead of\n" << expected.text();
    }

    // Polls until the pane's row (1 = top) reads the text.
    ::testing::AssertionResult shows_row(int row, const std::string& expected) const {
        std::string seen;
        const bool shown = eventually(
            [&] {
                const Picture now = picture();
                seen = static_cast<int>(now.rows.size()) >= row ? now.rows[row - 1] : "";
                return seen == expected;
            },
            eventually_limit, 20ms);
        if (shown) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "row " << row << " reads [" << seen << "]";
    }

    // Polls until a row of the pane begins with the text.
    ::testing::AssertionResult shows_a_row_starting(const std::string& start) const {
        const bool shown = eventually(
            [&] {
                const Picture now = picture();
                return std::any_of(now.rows.begin(), now.rows.end(),
                                   [&](const std::string& row) { return row.rfind(start, 0) == 0; });
            },
            eventually_limit, 20ms);
        if (shown) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no row begins [" << start << "] in\n" << picture().text();
    }

    // The pane's terminal device, as stty -F takes it.
    std::string tty() const {
        std::string name = tmux({"display-message", "-p", "-t", "t", "#{pane_tty}"});
        while (!name.empty() && name.back() == '\n') name.pop_back();
        return name;
    }

    std::string file_path(const std::string& name) const { return dir_ + "/" + name; }
    bool has_file(const std::string& name) const { return std::filesystem::exists(dir_ + "/" + name); }
    bool wait_for_file(const std::string& name) const {
        return eventually([&] { return has_file(name); }, eventually_limit, 20ms);
    }
    std::string file(const std::string& name) const { return file_contents(dir_ + "/" + name); }
    // Waits for the program to end; gives its exit status as the shell saw it.
    std::string exit_status() const {
        if (shell_) end_shell_job();
        return wait_for_file("status") ? file("status") : "(still running)";
    }

    // In the interactive shell, at its prompt: the terminal's settings
    // kept, then the program as the shell's job in the foreground.
    void start_from_shell() const {
        EXPECT_TRUE(wait_for_prompt());
        type_to_shell("stty -g > " + quoted_dir() + "/before; " + program_command());
    }
    // A line typed to the shell, not to the program.
    void type_to_shell(const std::string& line) const {
        tmux({"send-keys", "-t", "t", "-l", line});
        tmux({"send-keys", "-t", "t", "Enter"});
    }
    // The shell shows its prompt, the cursor after it.
    bool wait_for_prompt() const {
        return eventually(
            [&] {
                const Picture now = picture();
                return now.cursor_row >= 1 && now.cursor_row <= static_cast<int>(now.rows.size()) &&
                       now.rows[static_cast<std::size_t>(now.cursor_row - 1)] == "$" && now.cursor_column == 3;
            },
            eventually_limit, 20ms);
    }

    // The process id a shell wrote to the file (echo $$ > file), once the
    // whole line is there: the shell makes the file before it writes to it.
    // -1 when none came.
    pid_t pid_in_file(const std::string& name) const {
        std::string pid;
        if (!eventually([&] { return !(pid = file(name)).empty() && pid.back() == '\n'; }, eventually_limit, 20ms))
            return -1;
        return std::isdigit(static_cast<unsigned char>(pid[0])) ? std::stoi(pid) : -1;
    }
    // The program's process, once it has started; -1 when it never did.
    pid_t program_pid() const { return pid_in_file("pid"); }
    // Presses key until the program has ended, each time while it waits for
    // keys: a key typed during a pause is thrown away, and one typed after
    // the program has given the terminal back would be echoed there, on a
    // machine slow enough for the key to come before the end.
    void press_until_the_end(const std::string& key) const {
        const pid_t program = program_pid();
        eventually(
            [&] {
                if (has_file("status")) return true;
                if (waits_in_a_system_call(program)) tmux({"send-keys", "-t", "t", key});
                return false;
            },
            eventually_limit, 100ms);
    }
    void signal_program(int number) const {
        const pid_t pid = program_pid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, number), 0);
    }

    void resize(int width, int height) const {
        tmux({"resize-window", "-t", "t", "-x", std::to_string(width), "-y", std::to_string(height)});
    }

    // From here on, what the program writes to the terminal is kept.
    void record_output() const { tmux({"pipe-pane", "-t", "t", "-o", "cat > '" + dir_ + "/output'"}); }
    std::string output() const { return file("output"); }

private:
    bool make_folder() {
        char pattern[] = "/tmp/spiraldo-terminal-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            ADD_FAILURE() << "no folder for the test";
            return false;
        }
        dir_ = pattern;
        watch_folder(dir_);
        // The server's socket lives in the test's own folder, which goes when
        // the test ends (tmux leaves its socket behind).
        socket_ = dir_ + "/tmux";
        return true;
    }
    std::string quoted_dir() const { return "'" + dir_ + "'"; }
    // The program (after the emulator in a cross build), its process id
    // kept, its standard error into err.
    std::string program_command() const {
        return "sh -c 'echo $$ > \"$1/pid\"; exec $2' sh " + quoted_dir() + " '" + SPIRALDO_PROGRAM_COMMAND + "' 2> " +
               quoted_dir() + "/err";
    }
    // Once the program has gone (and the shell has reaped it), its status
    // and the terminal's settings, as the other panes keep them.
    void end_shell_job() const {
        if (shell_job_ended_) return;
        shell_job_ended_ = true;
        const pid_t pid = program_pid();
        if (pid < 0) return;
        if (!eventually([&] { return kill(pid, 0) != 0 && errno == ESRCH; })) return;
        EXPECT_TRUE(wait_for_prompt());
        const std::string d = quoted_dir();
        type_to_shell("echo $? > " + d + "/status.part; stty -g > " + d + "/after; mv " + d + "/status.part " + d +
                      "/status");
    }

    std::string socket_;
    std::string dir_;
    bool shell_ = false;
    mutable bool shell_job_ended_ = false;
};

// A screen with nothing on it and the cursor at Home: the shell's screen
// again, or the terminal given back during a stop.
inline Picture blank_screen() {
    Picture blank;
    blank.rows.assign(pane_rows, "");
    blank.cursor_row = 1;
    blank.cursor_column = 1;
    return blank;
}

// The tests of the program in a tmux pane; without tmux there is nothing to run them on.
class PaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    }
};

// After the program: the terminal's settings as they were before it, and
// the program's screen gone (the pane shows the shell's screen again, on
// which nothing was written).
inline void expect_terminal_given_back(const TmuxPane& pane) {
    EXPECT_FALSE(pane.file("before").empty());
    EXPECT_EQ(pane.file("after"), pane.file("before"));
    EXPECT_TRUE(pane.shows(blank_screen()));
}

// The same after an end with status 0.
inline void expect_clean_end(const TmuxPane& pane) {
    EXPECT_EQ(pane.exit_status(), "0\n");
    EXPECT_EQ(pane.file("err"), "");
    expect_terminal_given_back(pane);
}

// The same after an orderly end asked by a signal, which then ends the
// program: the status a shell gives it (128 + its number), and in err at
// most the shell's own report of the signal (strsignal's words).
inline ::testing::AssertionResult at_most_the_shells_report(const std::string& err, int number) {
    if (err.empty() || err == std::string(strsignal(number)) + "\n") return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "err holds [" << err << "]";
}
inline void expect_clean_end_by(const TmuxPane& pane, int number) {
    EXPECT_EQ(pane.exit_status(), std::to_string(128 + number) + "\n");
    EXPECT_TRUE(at_most_the_shells_report(pane.file("err"), number));
    expect_terminal_given_back(pane);
}

// The settings of the pane's terminal now, as stty -g gives them.
inline std::string terminal_settings(const TmuxPane& pane) {
    return run_command({"sh", "-c", "stty -g < '" + pane.tty() + "'"}, Streams::output_only).output;
}

// The pane's tmux server stopped: nothing reads what the program writes
// into the pane until it goes on (at the latest when this goes).
class ServerStopped {
public:
    explicit ServerStopped(const TmuxPane& pane) {
        const std::string pid = pane.tmux({"display-message", "-p", "#{pid}"});
        server_ = std::atoi(pid.c_str());
        if (server_ > 0) ::kill(server_, SIGSTOP);
    }
    ~ServerStopped() { resume(); }
    ServerStopped(const ServerStopped&) = delete;
    ServerStopped& operator=(const ServerStopped&) = delete;
    void resume() {
        if (server_ > 0) ::kill(server_, SIGCONT);
        server_ = -1;
    }
    bool stopped() const { return server_ > 0; }

private:
    pid_t server_ = -1;
};


}  // namespace spiraldo::testing
