// The terminal session against what a user's terminal may do to it, in a
// tmux pane: stopped and continued from an interactive shell, the suspend
// key, the modes a terminal may be left in, a terminal left non-blocking, a
// reader that stops reading, a corrupt terminfo entry. As elsewhere the pane
// is compared with the screen model, and the terminal's settings after the
// program with those before it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "harness/eventually.h"
#include "harness/process_watch.h"
#include "harness/temporary_folder.h"
#include "dialogue/dialogue_in_a_pane.h"
#include "dialogue/start_up_screen.h"
#include "dialogue/typical_run_in_a_pane.h"

namespace spiraldo {
namespace {

using namespace std::chrono_literals;
using namespace testing;
using Kind = Key::Kind;

using TerminalSessionInTmux = PaneTest;

// The pane shows a row that begins so.
::testing::AssertionResult shows_a_row_starting(const Pane& pane, const std::string& start) {
    const bool shown = eventually(
        [&] {
            const Picture now = pane.picture();
            return std::any_of(now.rows.begin(), now.rows.end(),
                               [&](const std::string& row) { return row.rfind(start, 0) == 0; });
        },
        eventually_limit, 20ms);
    if (shown) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no row begins [" << start << "] in\n" << pane.picture().text();
}

// --- Stopped and continued, from an interactive shell

TEST_F(TerminalSessionInTmux, StoppedFromOutsideTheProgramTakesTheTerminalAgainWhenContinued) {
    Pane pane{InteractiveShell{}};
    pane.start_from_shell();
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.send({text("1"), enter, text("12")});
    ASSERT_TRUE(pane.shows_model());
    const std::string raw_modes = terminal_settings(pane);

    // Stopped by a signal it cannot catch: the shell takes the terminal and
    // says so on the program's screen.
    ASSERT_EQ(kill(pane.program_pid(), SIGSTOP), 0);
    ASSERT_TRUE(shows_a_row_starting(pane, "[1]+  Stopped"));
    ASSERT_TRUE(pane.wait_for_prompt());
    pane.type_to_shell("fg");

    // The whole screen drawn again, the program's modes again: the 3 is a
    // key of the answer, echoed once, and Enter takes the answer.
    ASSERT_TRUE(pane.shows_model());
    EXPECT_EQ(terminal_settings(pane), raw_modes);
    pane.send(text("3"));
    ASSERT_TRUE(pane.shows_model());
    ASSERT_TRUE(pane.shows_row(8, "POTENZA PRIMARIA =VA 123"));
    pane.send(enter);
    ASSERT_TRUE(pane.shows_row(15, "TENSIONI PRIMARIE < ZERO PER FINIRE >"));
    ASSERT_TRUE(pane.shows_model());

    ASSERT_EQ(kill(pane.program_pid(), SIGTERM), 0);
    EXPECT_EQ(pane.exit_status(), "0\n");
    EXPECT_EQ(pane.file("after"), pane.file("before"));
}

TEST_F(TerminalSessionInTmux, TheSuspendKeyGivesTheTerminalToTheShellAndFgDrawsTheScreenAgain) {
    Pane pane{InteractiveShell{}};
    pane.start_from_shell();
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.send({text("1"), enter, text("12")});
    ASSERT_TRUE(pane.shows_model());
    const std::string raw_modes = terminal_settings(pane);

    // Ctrl+Z, the terminal's susp: the shell's own screen again, with the
    // command that started the program, the shell's word on the stop and its
    // prompt below.
    pane.tmux({"send-keys", "-t", "t", "C-z"});
    ASSERT_TRUE(shows_a_row_starting(pane, "$ stty -g > "));
    ASSERT_TRUE(shows_a_row_starting(pane, "[1]+  Stopped"));
    ASSERT_TRUE(pane.wait_for_prompt());
    EXPECT_NE(terminal_settings(pane), raw_modes);

    pane.type_to_shell("fg");
    ASSERT_TRUE(pane.shows_model());
    EXPECT_EQ(terminal_settings(pane), raw_modes);
    pane.send({text("3"), enter});
    ASSERT_TRUE(pane.shows_row(8, "POTENZA PRIMARIA =VA 123"));
    ASSERT_TRUE(pane.shows_model());

    // Suspended again at the next question, and this time ended while stopped.
    pane.tmux({"send-keys", "-t", "t", "C-z"});
    ASSERT_TRUE(shows_a_row_starting(pane, "[1]+  Stopped"));
    ASSERT_TRUE(pane.wait_for_prompt());
    pane.type_to_shell("fg");
    ASSERT_TRUE(pane.shows_model());
    ASSERT_EQ(kill(pane.program_pid(), SIGTERM), 0);
    EXPECT_EQ(pane.exit_status(), "0\n");
    EXPECT_EQ(pane.file("after"), pane.file("before"));
    EXPECT_EQ(pane.file("err"), "");
}

// Started with SIGTSTP ignored, as a shell without job control may start it:
// the suspend key is one that cannot be taken, and rings the bell.
TEST_F(TerminalSessionInTmux, TheSuspendKeyIsRefusedWhereTheProgramCannotBeSuspended) {
    Pane pane("trap '' TSTP;");
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.record_output();
    pane.send({text("12"), named("C-z", Kind::other), text("3")});
    ASSERT_TRUE(pane.shows_model());
    ASSERT_TRUE(pane.shows_row(14, "          QUALE ?    123"));
    EXPECT_NE(pane.output().find('\a'), std::string::npos);
    pane.send({backspace, backspace, backspace, text("3"), enter});
    expect_clean_end(pane);
}

// The suspend key is the terminal's own, as stty has it at the start.
TEST_F(TerminalSessionInTmux, TheSuspendKeyIsTheTerminalsSuspendCharacter) {
    Pane pane(SPIRALDO_TEST_LAUNCHER, "stty susp ^X");
    ASSERT_TRUE(pane.shows(start_up_screen()));
    // Ctrl+Z is now a key like any other that cannot be taken...
    pane.send({text("12"), named("C-z", Kind::other)});
    ASSERT_TRUE(pane.shows_model());
    // ... and Ctrl+X suspends: the terminal given back (the launcher's job
    // is stopped with no shell to say so), then drawn again when it goes on.
    pane.tmux({"send-keys", "-t", "t", "C-x"});
    ASSERT_TRUE(pane.shows(blank_screen()));
    EXPECT_EQ(terminal_settings(pane), pane.file("before"));
    ASSERT_EQ(kill(pane.program_pid(), SIGCONT), 0);
    ASSERT_TRUE(pane.shows_model());
    pane.send({backspace, backspace, text("3"), enter});
    expect_clean_end(pane);
}

// --- Starting modes

struct ModesCase {
    const char* label;
    const char* stty;  // the settings the terminal is left in before the program
};

std::ostream& operator<<(std::ostream& out, const ModesCase& c) { return out << c.label; }

class StartingModes : public TerminalSessionInTmux, public ::testing::WithParamInterface<ModesCase> {};

// Whatever the terminal was left in, the program's own raw mode: Enter is
// Enter, every row where the model has it, and the settings given back as
// they were.
TEST_P(StartingModes, DrawTheTypicalRunAndAreGivenBackAsTheyWere) {
    Pane pane("", std::string("stty ") + GetParam().stty);
    ASSERT_TRUE(pane.shows(start_up_screen()));
    expect_the_typical_run(pane);
    if (HasFatalFailure()) return;
    pane.send({text("3"), enter});
    expect_clean_end(pane);
}

INSTANTIATE_TEST_SUITE_P(
    Stty, StartingModes,
    ::testing::Values(ModesCase{"igncr", "igncr"}, ModesCase{"inlcr", "inlcr"}, ModesCase{"icrnl_off", "-icrnl"},
                      ModesCase{"istrip", "istrip"}, ModesCase{"ocrnl", "ocrnl"}, ModesCase{"olcuc", "olcuc"},
                      ModesCase{"onlret", "onlret"}, ModesCase{"onocr", "onocr"}, ModesCase{"opost_off", "-opost"},
                      ModesCase{"delays", "tab1 cr1 nl1 bs1 vt1 ff1"}, ModesCase{"tabs_expanded", "tab3"},
                      ModesCase{"erase_control_h", "erase ^H"}, ModesCase{"iuclc", "iuclc"},
                      ModesCase{"min_5_time_10", "-icanon min 5 time 10"}),
    [](const ::testing::TestParamInfo<ModesCase>& c) { return std::string(c.param.label); });

// --- A terminal that does not read

// The tmux server stopped: nothing reads what the program writes into the
// pane until it goes on (at the latest when this goes).
class ServerStopped {
public:
    explicit ServerStopped(const Pane& pane) {
        const std::string pid = pane.tmux({"display-message", "-p", "#{pid}"});
        server_ = std::atoi(pid.c_str());
        if (server_ > 0) kill(server_, SIGSTOP);
    }
    ~ServerStopped() { resume(); }
    ServerStopped(const ServerStopped&) = delete;
    ServerStopped& operator=(const ServerStopped&) = delete;
    void resume() {
        if (server_ > 0) kill(server_, SIGCONT);
        server_ = -1;
    }
    bool stopped() const { return server_ > 0; }

private:
    pid_t server_ = -1;
};

// The program waits in a write (system call 1 on x86-64).
bool in_a_write(pid_t pid) { return system_call(pid).number == "1"; }

// The program waits for room to write: ppoll (system call 271) with no time
// limit (a null timeout) on the wake pipe and on standard output for
// POLLOUT, as its memory holds the descriptors watched; its waits for keys
// are the same call for POLLIN.
bool waiting_for_room(pid_t pid) {
    const SystemCall call = system_call(pid);
    if (call.number != "271" || call.arguments.size() < 3 || call.arguments[1] != "0x2" || call.arguments[2] != "0x0")
        return false;
    std::ifstream memory("/proc/" + std::to_string(pid) + "/mem", std::ios::binary);
    memory.seekg(static_cast<std::streamoff>(std::stoull(call.arguments[0], nullptr, 16)));
    struct pollfd watched[2] = {};
    memory.read(reinterpret_cast<char*>(watched), sizeof watched);
    return memory && watched[1].fd == STDOUT_FILENO && watched[1].events == POLLOUT;
}

// Changes of window size, each of which draws the whole screen again, until
// the terminal takes no more and the program stays in the wait that held
// tells, writing nothing.
template <typename Held>
bool hold(pid_t pid, Held held) {
    const auto still_held = [&] {
        if (!held(pid)) return false;
        const long written = characters_written(pid);
        std::this_thread::sleep_for(50ms);
        return held(pid) && characters_written(pid) == written;
    };
    for (int redrawing = 0; redrawing < 2000; ++redrawing) {
        if (still_held()) return true;
        const long written = characters_written(pid);
        kill(pid, SIGWINCH);
        eventually([&] { return characters_written(pid) > written || held(pid); }, 2s, 1ms);
    }
    return false;
}

// Left non-blocking (a crashed program leaves it so), the terminal says it
// is full instead of making the program wait: the program waits for room
// and goes on, nothing dropped, and the descriptor is left as it was found.
// The screen changes while nothing reads it: a warning pause ends, and the
// question is asked again.
TEST_F(TerminalSessionInTmux, ATerminalLeftNonBlockingLosesNothingAndStaysNonBlocking) {
    Pane pane(SPIRALDO_TEST_NONBLOCKING);
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.send({text("1"), enter, text("3")});
    ASSERT_TRUE(pane.shows_row(8, "POTENZA PRIMARIA =VA 3"));
    const auto pause_start = std::chrono::steady_clock::now();
    pane.send(enter);
    ASSERT_TRUE(pane.shows_row(9, "   VALORE MINIMO 5 VA (W)"));
    {
        ServerStopped reader(pane);
        ASSERT_TRUE(reader.stopped());
        EXPECT_TRUE(hold(pane.program_pid(), waiting_for_room)) << "the program never waited for room to write";
        // Past the pause of 1,400 counts, after which the question is asked again.
        std::this_thread::sleep_until(pause_start + 1600ms);
    }
    ASSERT_TRUE(pane.shows_row(10, "POTENZA PRIMARIA =VA"));
    ASSERT_TRUE(pane.shows_model());

    // On to the report, which the run ends on, and the menu after it.
    pane.send({text("100"), enter, text("220"), enter, text("0"), enter, text("12"), enter, enter, enter, enter});
    ASSERT_TRUE(pane.shows(typical_report_picture()));
    ASSERT_TRUE(pane.shows_model());
    pane.send(enter);
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.send({text("3"), enter});
    expect_clean_end(pane);
    // Still non-blocking after the program: O_NONBLOCK is 04000 (octal).
    const std::string flags = pane.file("flags_after");
    ASSERT_EQ(flags.rfind("flags:", 0), 0u) << flags;
    EXPECT_NE(std::stol(flags.substr(6), nullptr, 8) & O_NONBLOCK, 0) << flags;
}

// --- A second end signal

class SecondEndSignal : public TerminalSessionInTmux, public ::testing::WithParamInterface<int> {};

// Held in a write to a terminal that does not read, the program does not get
// to its end after the first signal; a second one gives the terminal back
// and ends the program as that signal does, as in plain text mode.
TEST_P(SecondEndSignal, EndsAProgramHeldInAWriteAsThatSignalDoes) {
    const int number = GetParam();
    Pane pane;
    ASSERT_TRUE(pane.shows(start_up_screen()));
    const pid_t pid = pane.program_pid();
    {
        ServerStopped reader(pane);
        ASSERT_TRUE(reader.stopped());
        ASSERT_TRUE(hold(pid, in_a_write)) << "the program never waited in a write";
        kill(pid, number);
        ASSERT_TRUE(wait_for_no_pending_signal(pid));
        // The first is taken, and the program is still held.
        std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(in_a_write(pid));
        kill(pid, number);
        ASSERT_TRUE(wait_for_no_pending_signal(pid));
    }
    EXPECT_EQ(pane.exit_status(), std::to_string(128 + number) + "\n");
    expect_terminal_given_back(pane);
}

INSTANTIATE_TEST_SUITE_P(Signals, SecondEndSignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& c) { return std::string(sigabbrev_np(c.param)); });

// --- A corrupt terminfo entry

// The compiled entry of xterm-256color as the system has it.
std::string system_entry() {
    for (const char* folder : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
        const std::filesystem::path entry = std::string(folder) + "/x/xterm-256color";
        if (std::filesystem::exists(entry)) return file_contents(entry);
    }
    return {};
}

// The entry with 60 of its bytes changed, at places and to values drawn with
// a fixed seed; with this one the terminfo library of Debian 12 (ncurses 6.4)
// reads past a buffer, then crashes when the entry is freed.
std::string corrupt_entry(const std::string& entry, unsigned seed) {
    std::string bytes = entry;
    std::mt19937 random(seed);
    std::set<std::size_t> changed;
    while (changed.size() < 60) {
        const std::size_t at = random() % bytes.size();
        if (!changed.insert(at).second) continue;
        bytes[at] = static_cast<char>(static_cast<unsigned char>(bytes[at]) ^ (1 + random() % 255));
    }
    return bytes;
}

TEST_F(TerminalSessionInTmux, ACorruptTerminfoEntryStillEndsInOrder) {
    const std::string entry = system_entry();
    if (entry.empty()) GTEST_SKIP() << "no compiled terminfo entry for xterm-256color";
    TemporaryFolder terminfo("terminfo");
    ASSERT_TRUE(terminfo.made());
    std::filesystem::create_directories(terminfo.path() / "x");
    std::ofstream(terminfo.path() / "x" / "xterm-256color", std::ios::binary) << corrupt_entry(entry, 3200);

    // The library leaks a few bytes of its own on such an entry.
    Pane pane("env ASAN_OPTIONS=detect_leaks=0 TERM=xterm-256color TERMINFO='" + terminfo.path().string() + "'");
    const pid_t pid = pane.program_pid();
    // The entry's cursor addressing is corrupt too, so the screen is not the
    // model's; the program reads its keys all the same.
    ASSERT_TRUE(eventually([&] {
        const SystemCall call = system_call(pid);
        return call.number == "271" && call.arguments.size() >= 2 && call.arguments[1] == "0x2";
    }));
    pane.send({text("3"), enter});
    EXPECT_EQ(pane.exit_status(), "0\n");
    EXPECT_EQ(pane.file("after"), pane.file("before"));
}

}  // namespace
}  // namespace spiraldo
