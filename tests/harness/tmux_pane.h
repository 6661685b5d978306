#pragma once
// The built program on a real terminal: a tmux server of its own with one
// pane of 80x25, keys sent with send-keys, the pane read with capture-pane,
// and the screen model that the same keys give, to compare the pane with.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/main_sequence.h"
#include "console_fixture.h"
#include "harness/eventually.h"
#include "harness/process.h"
#include "harness/watchdog.h"
#include "start_up_screen.h"

namespace spiraldo::testing {

using namespace std::chrono_literals;
using Kind = Key::Kind;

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

// One thing typed: what tmux is told to send, and the keys it stands for.
struct Stroke {
    std::vector<std::string> tmux;
    std::vector<Key> keys;
};

inline Stroke text(const std::string& typed) {
    Stroke stroke{{"-l", typed}, {}};
    for (char c : typed) stroke.keys.push_back(Key::character(c));
    return stroke;
}

inline Stroke named(const std::string& name, Kind kind) { return {{name}, {Key::of(kind)}}; }

// Keys that reach the program together, as a paste does; a carriage return is Enter.
inline Stroke pasted(const std::string& typed) {
    Stroke stroke{{"-l", typed}, {}};
    for (char c : typed) stroke.keys.push_back(c == '\r' ? Key::of(Kind::enter) : Key::character(c));
    return stroke;
}

const Stroke enter = named("Enter", Kind::enter);
const Stroke backspace = named("BSpace", Kind::backspace);  // DEL
const Stroke control_h = named("C-h", Kind::backspace);
const Stroke left = named("Left", Kind::left);
const Stroke right = named("Right", Kind::right);
const Stroke home = named("Home", Kind::home);
const Stroke end = named("End", Kind::end);
const Stroke del = named("DC", Kind::del);
const Stroke function_key = named("F1", Kind::other);

// The screen model after the program has taken these keys.
inline Picture model_after(const std::vector<Stroke>& strokes) {
    ConsoleFixture fixture;
    for (const Stroke& stroke : strokes)
        for (const Key& key : stroke.keys) fixture.keyboard.press(key);
    run_program(fixture.state, fixture.console);  // ends where the keys run out
    Picture picture;
    for (int row = 1; row <= ScreenModel::rows; ++row) picture.rows.push_back(fixture.screen.trimmed_row(row));
    picture.cursor_row = fixture.screen.row();
    picture.cursor_column = fixture.screen.column();
    return picture;
}

// The pane runs an interactive shell (bash with job control, its prompt
// "$ "), from which the test starts the program.
struct InteractiveShell {};

// A tmux server of its own (no user configuration) with one pane of 80x25
// that runs the program between two readings of the terminal's settings;
// setup goes before the first reading (stty settings to start with), launch
// before the program's command (env settings). After the program, the flags
// of the terminal's open file are kept too (flags_after, octal, as
// /proc/PID/fdinfo has them).
class Pane {
public:
    explicit Pane(const std::string& launch = "", const std::string& setup = "") {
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
    explicit Pane(InteractiveShell) : shell_(true) {
        if (!make_folder()) return;
        std::ofstream script(dir_ + "/run.sh");
        script << "export TERM=screen\nulimit -c 0\n"
               << "exec env PS1='$ ' HISTFILE=/dev/null bash --norc --noprofile -i\n";
        script.close();
        tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "t", "sh " + quoted_dir() + "/run.sh"});
    }
    ~Pane() {
        if (dir_.empty()) return;
        // A program that did not end (a failed test) goes with the test.
        const std::string pid = has_file("status") ? "" : file("pid");
        if (!pid.empty() && std::isdigit(static_cast<unsigned char>(pid[0]))) kill(std::stoi(pid), SIGKILL);
        tmux({"kill-server"});
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        folder_removed(dir_);
    }
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;

    std::string tmux(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"tmux", "-S", socket_, "-f", "/dev/null"});
        return run_command(arguments, Streams::output_only).output;
    }

    void send(const Stroke& stroke) {
        std::vector<std::string> arguments{"send-keys", "-t", "t"};
        arguments.insert(arguments.end(), stroke.tmux.begin(), stroke.tmux.end());
        tmux(arguments);
        sent_.push_back(stroke);
    }
    void send(std::initializer_list<Stroke> strokes) {
        for (const Stroke& stroke : strokes) send(stroke);
    }
    const std::vector<Stroke>& sent() const { return sent_; }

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
    ::testing::AssertionResult shows_model() const { return shows(model_after(sent_)); }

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

    std::string file_path(const std::string& name) const { return dir_ + "/" + name; }
    bool has_file(const std::string& name) const { return std::filesystem::exists(dir_ + "/" + name); }
    bool wait_for_file(const std::string& name) const {
        return eventually([&] { return has_file(name); }, eventually_limit, 20ms);
    }
    std::string file(const std::string& name) const {
        std::ifstream in(dir_ + "/" + name);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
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

    void signal_program(int number) const {
        ASSERT_TRUE(wait_for_file("pid"));
        ASSERT_EQ(kill(std::stoi(file("pid")), number), 0);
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
    // The program, its process id kept, its standard error into err.
    std::string program_command() const {
        return "sh -c 'echo $$ > \"$1/pid\"; exec \"$2\"' sh " + quoted_dir() + " '" + SPIRALDO_BINARY + "' 2> " +
               quoted_dir() + "/err";
    }
    // Once the program has gone (and the shell has reaped it), its status
    // and the terminal's settings, as the other panes keep them.
    void end_shell_job() const {
        if (shell_job_ended_) return;
        shell_job_ended_ = true;
        if (!wait_for_file("pid")) return;
        const pid_t pid = std::stoi(file("pid"));
        if (!eventually([&] { return kill(pid, 0) != 0 && errno == ESRCH; })) return;
        EXPECT_TRUE(wait_for_prompt());
        const std::string d = quoted_dir();
        type_to_shell("echo $? > " + d + "/status.part; stty -g > " + d + "/after; mv " + d + "/status.part " + d +
                      "/status");
    }

    std::string socket_;
    std::string dir_;
    std::vector<Stroke> sent_;
    bool shell_ = false;
    mutable bool shell_job_ended_ = false;
};

// A screen with nothing on it and the cursor at Home: the shell's screen
// again, or the terminal given back during a stop.
inline Picture blank_screen() {
    Picture blank;
    blank.rows.assign(ScreenModel::rows, "");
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
inline void expect_terminal_given_back(const Pane& pane) {
    EXPECT_FALSE(pane.file("before").empty());
    EXPECT_EQ(pane.file("after"), pane.file("before"));
    EXPECT_TRUE(pane.shows(blank_screen()));
}

// The same after an end with status 0.
inline void expect_clean_end(const Pane& pane) {
    EXPECT_EQ(pane.exit_status(), "0\n");
    EXPECT_EQ(pane.file("err"), "");
    expect_terminal_given_back(pane);
}

inline Picture start_up_screen() {
    Picture picture;
    picture.rows = start_up_rows;
    picture.rows.resize(ScreenModel::rows);
    picture.cursor_row = 14;
    picture.cursor_column = 22;
    return picture;
}

// The settings of the pane's terminal now, as stty -g gives them.
inline std::string terminal_settings(const Pane& pane) {
    std::string tty = pane.tmux({"display-message", "-p", "-t", "t", "#{pane_tty}"});
    while (!tty.empty() && tty.back() == '\n') tty.pop_back();
    return run_command({"sh", "-c", "stty -g < '" + tty + "'"}, Streams::output_only).output;
}


}  // namespace spiraldo::testing
