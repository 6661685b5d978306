// The process's events room with a scripted source of signals and bytes: a
// script of steps (bytes typed, a signal) replayed against the real handlers,
// the one wait and the terminal's modes, on a pipe or a pseudo-terminal of
// the test's own, without tmux. What could end or stop the process runs in a
// child of the test.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include <memory>
#include <ostream>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "harness/eventually.h"
#include "harness/process.h"
#include "harness/process_watch.h"
#include "harness/pseudo_terminal.h"
#include "harness/watchdog.h"
#include "plain_text/stream_keyboard.h"
#include "printer/print_command_device.h"
#include "process/child_groups.h"
#include "process/events.h"
#include "process/signal_policy.h"
#include "process/terminal_modes.h"
#include "state/run_error.h"
#include "terminal/terminal_key_decoder.h"
#include "terminal/terminal_keyboard.h"
#include "terminal/terminal_session.h"

namespace spiraldo {
namespace {

using namespace std::chrono_literals;
using namespace testing;

// One step of a script: bytes typed at the keys' descriptor, or a signal
// sent to the process itself.
struct Step {
    std::string bytes;
    int signal = 0;
};

Step typed(std::string bytes) { return {std::move(bytes), 0}; }
Step signalled(int number) { return {"", number}; }

// Replays the script against a keyboard's loop as the terminal keyboard has
// it: after each step one wait (with the escape delay while a key is begun),
// what woke it, and the keys decoded. Gives the log of the wakes and keys.
std::string replay_against_the_key_wait(const std::vector<Step>& script) {
    int keys[2];
    if (pipe2(keys, O_CLOEXEC | O_NONBLOCK) != 0) return "no pipe";
    TerminalKeyDecoder decoder({});
    std::string log;
    for (const Step& step : script) {
        if (step.signal != 0) raise(step.signal);
        if (!step.bytes.empty() && write(keys[1], step.bytes.data(), step.bytes.size()) < 0) log += "(not typed) ";
        struct pollfd watched = {keys[0], POLLIN, 0};
        const int limit = decoder.holds_partial() ? 100 : -1;
        switch (wait_for_events(&watched, 1, limit, event::end | event::resize)) {
            case Woken::ready: {
                std::size_t room = 0;
                unsigned char* into = decoder.room(room);
                const ssize_t got = read(keys[0], into, room);
                decoder.added(got > 0 ? static_cast<std::size_t>(got) : 0, true);
                log += "ready ";
                break;
            }
            case Woken::event:
                if ((pending_events() & event::end) != 0) return log + "end";
                take_event(event::resize);
                log += "resize ";
                break;
            case Woken::timeout:
                decoder.expire();
                log += "timeout ";
                break;
            case Woken::failed: log += "failed "; break;
        }
        for (Key key; decoder.next(key);) log += key.kind == Key::Kind::left ? "Left " : "Key ";
    }
    close(keys[0]);
    close(keys[1]);
    return log.substr(0, log.size() - (log.empty() ? 0 : 1));
}

class EventsReplay : public ::testing::Test {
protected:
    void TearDown() override {
        uninstall_signal_policy();
        clear_events();
    }
};

// A change of window size in the middle of a key wakes the wait at once and
// leaves the key begun whole: its rest still makes it one key.
TEST_F(EventsReplay, AResizeInTheMiddleOfAKeyLeavesTheKeyWhole) {
    ASSERT_TRUE(install_signal_policy(SignalMode::terminal));
    EXPECT_EQ(replay_against_the_key_wait({typed("\x1b["), signalled(SIGWINCH), typed("D")}), "ready resize ready Left");
    // A resize with nothing begun, and two before a wait: one wake each time.
    EXPECT_EQ(replay_against_the_key_wait({signalled(SIGWINCH), typed("\x1b[D")}), "resize ready Left");
    raise(SIGWINCH);
    EXPECT_EQ(replay_against_the_key_wait({signalled(SIGWINCH), typed("\x1b[D")}), "resize ready Left");
}

// The end signal comes between two parts of a key: the wait gives the end,
// and keeps giving it (it is not taken like a resize).
TEST_F(EventsReplay, AnEndSignalInTheMiddleOfAKeyEndsTheWait) {
    ASSERT_TRUE(install_signal_policy(SignalMode::terminal));
    EXPECT_EQ(replay_against_the_key_wait({typed("\x1b["), signalled(SIGTERM), typed("D")}), "ready end");
    struct pollfd nothing = {-1, POLLIN, 0};
    EXPECT_EQ(wait_for_events(&nothing, 1, -1, event::end), Woken::event);
}

// In plain text mode SIGINT is the break key, taken once; the other end
// signals are the end. A wait that does not watch an event is not woken by it.
TEST_F(EventsReplay, InPlainTextModeSigintIsTheBreakKeyTakenOnce) {
    ASSERT_TRUE(install_signal_policy(SignalMode::plain_text));
    raise(SIGINT);
    struct pollfd nothing = {-1, POLLIN, 0};
    EXPECT_EQ(wait_for_events(&nothing, 1, 50, event::end), Woken::timeout);
    EXPECT_EQ(wait_for_events(&nothing, 1, -1, event::end | event::brk), Woken::event);
    EXPECT_TRUE(take_event(event::brk));
    EXPECT_FALSE(take_event(event::brk));
    EXPECT_EQ(event_signal(), SIGINT);
}

// The policy of each mode installed over what the program was started with,
// and put back as it was; the mask the program needs, whatever it inherited.
TEST_F(EventsReplay, EachModesPolicyIsInstalledWithItsMaskAndPutBack) {
    sigset_t inherited;
    sigemptyset(&inherited);
    sigaddset(&inherited, SIGTERM);
    sigaddset(&inherited, SIGWINCH);
    sigset_t usual;
    ASSERT_EQ(sigprocmask(SIG_BLOCK, &inherited, &usual), 0);
    const auto handler_of = [](int number) {
        struct sigaction now {};
        sigaction(number, nullptr, &now);
        return now.sa_handler;
    };
    ASSERT_TRUE(install_signal_policy(SignalMode::plain_text));
    sigset_t now;
    sigprocmask(SIG_BLOCK, nullptr, &now);
    EXPECT_EQ(sigismember(&now, SIGTERM), 0);
    EXPECT_EQ(handler_of(SIGPIPE), SIG_IGN);
    EXPECT_EQ(handler_of(SIGTSTP), SIG_DFL);
    EXPECT_NE(handler_of(SIGINT), SIG_DFL);
    EXPECT_FALSE(program_can_suspend());
    ASSERT_TRUE(install_signal_policy(SignalMode::quiet_terminal));
    EXPECT_TRUE(program_can_suspend());
    EXPECT_EQ(handler_of(SIGWINCH), SIG_DFL);
    uninstall_signal_policy();
    EXPECT_EQ(handler_of(SIGINT), SIG_DFL);
    EXPECT_EQ(handler_of(SIGTSTP), SIG_DFL);
    sigprocmask(SIG_SETMASK, &usual, nullptr);

    // Every signal handled is named once in the table.
    std::size_t count = 0;
    const SignalPolicy* policies = signal_policies(count);
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = i + 1; j < count; ++j) EXPECT_NE(policies[i].signal, policies[j].signal) << i << " " << j;
}

// A child of the test with a pseudo-terminal's other end in raw mode: the
// terminal's modes taken, the given entry, leave and reset bytes. What the
// child starts (a print command) goes with the test, however it ends.
struct RawChild {
    PseudoTerminal terminal;
    const int master = terminal.master;
    const int slave = terminal.slave;
    struct termios found {};

    RawChild() {
        watch_what_this_test_starts();
        if (master < 0) return;
        fcntl(master, F_SETFL, O_NONBLOCK);
        tcgetattr(master, &found);
    }
    // In the child: the terminal taken over as the session does.
    void take() const {
        close(master);
        install_signal_policy(SignalMode::terminal);
        find_terminal_modes(slave, -1);
        set_terminal_entry_bytes("<enter>", "<reset>");
        set_terminal_leave_bytes("<leave>");
        take_terminal(TerminalModes::raw);
    }
    std::string output() const {
        std::string bytes;
        char buffer[4096];
        for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(got));
        return bytes;
    }
};

// Two end signals that come at once: the first asks for the orderly end,
// the second ends the process at once, as that signal does, with the child
// group killed and the terminal given back (the reset bytes, the modes).
TEST(EventsReplayInAChild, TwoEndSignalsAtOnceEndTheProcessWithTheGroupKilledAndTheTerminalBack) {
    RawChild terminal;
    ASSERT_GE(terminal.master, 0);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = start_in_a_child([&] {
        terminal.take();
        // A child group of its own, as a print command is.
        const pid_t command = start_in_a_child([] {
            setpgid(0, 0);
            execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
            return 127;
        });
        setpgid(command, command);
        note_child_group(command);
        if (write(ready[1], &command, sizeof command) != sizeof command) return 2;
        sigset_t both;
        sigemptyset(&both);
        sigaddset(&both, SIGTERM);
        sigaddset(&both, SIGHUP);
        sigprocmask(SIG_BLOCK, &both, nullptr);
        raise(SIGTERM);
        raise(SIGHUP);
        sigprocmask(SIG_UNBLOCK, &both, nullptr);
        return 3;  // still here
    });
    ASSERT_GT(child, 0);
    close(ready[1]);
    pid_t command = -1;
    ASSERT_EQ(read(ready[0], &command, sizeof command), static_cast<ssize_t>(sizeof command));
    close(ready[0]);
    const int status = end_status_of(child);
    EXPECT_TRUE(status == 128 + SIGTERM || status == 128 + SIGHUP) << status;
    EXPECT_TRUE(eventually([&] { return running_in_group(command).empty(); }));
    struct termios after {};
    ASSERT_EQ(tcgetattr(terminal.master, &after), 0);
    EXPECT_EQ(after.c_lflag, terminal.found.c_lflag);
    EXPECT_EQ(after.c_iflag, terminal.found.c_iflag);
    EXPECT_EQ(after.c_oflag, terminal.found.c_oflag);
    // The way out at once: the reset bytes, not the way out in order.
    const std::string output = terminal.output();
    EXPECT_TRUE(output.ends_with("<reset>")) << output;
    EXPECT_EQ(output.find("<leave>"), std::string::npos) << output;
}

// Stopped and continued while it waits for a print command: the wait goes
// on to the command's end, the terminal is taken again in the program's
// modes (those someone set meanwhile become the ones to give back), and the
// display has the whole screen to draw.
TEST(EventsReplayInAChild, AContinueDuringAPrintTakesTheTerminalAgainAndThePrintGoesOn) {
    RawChild terminal;
    ASSERT_GE(terminal.master, 0);
    const pid_t child = start_in_a_child([&] {
        terminal.take();
        PrintCommandDevice device("cat > /dev/null; sleep 0.5");
        try {
            device.open();
            device.write("report\r\n");
            device.end_job();
        } catch (...) {
            return 1;
        }
        if ((pending_events() & event::resize) == 0) return 2;
        struct termios now {};
        if (tcgetattr(terminal.slave, &now) != 0 || (now.c_lflag & ICANON) != 0) return 3;
        release_terminal();
        return 0;
    });
    ASSERT_GT(child, 0);
    ASSERT_TRUE(eventually([&] { return system_call(child).is("ppoll"); })) << "never waited for the command";
    std::string output = terminal.output();
    ASSERT_EQ(kill(child, SIGSTOP), 0);
    ASSERT_TRUE(eventually([&] { return process_state(child) == 'T'; }));
    // A shell's own modes meanwhile, told by their erase character.
    struct termios shell = terminal.found;
    shell.c_cc[VERASE] = '#';
    ASSERT_EQ(tcsetattr(terminal.master, TCSANOW, &shell), 0);
    ASSERT_EQ(kill(child, SIGCONT), 0);
    EXPECT_EQ(end_status_of(child), 0) << "1: the print failed; 2: no redraw owed; 3: not raw again";
    struct termios after {};
    ASSERT_EQ(tcgetattr(terminal.master, &after), 0);
    EXPECT_EQ(after.c_cc[VERASE], '#');
    EXPECT_NE(after.c_lflag & ICANON, 0u);
    output += terminal.output();
    EXPECT_EQ(output, "<enter><enter><leave>");
}

// The watch of the printer's waits in each mode: the break byte typed or
// the keys' end (a hang-up, the writer of a pipe gone) while the program
// waits for a print command, with SIGHUP ignored as under nohup so that
// only the keys can tell. A terminal, drawn on or in quiet mode, is
// watched: the wait ends at once with the break key or the end of the
// input. The bytes of a pipe are left for the questions: the print goes on
// to its end.
enum class KeysEnd { break_byte, hang_up };

struct WatchCase {
    const char* name;
    SignalMode mode;
    KeysEnd what;
    int expected;  // what the child ends with, as below
};

constexpr int printed = 0;
constexpr int broken = 10;
constexpr int input_ended = 11;

std::ostream& operator<<(std::ostream& out, const WatchCase& c) { return out << c.name; }

class PrinterWatch : public ::testing::TestWithParam<WatchCase> {};

// In the child: the keyboard of the mode on keys, and the print.
[[noreturn]] void print_with_the_keyboard_of(SignalMode mode, int keys) {
    std::signal(SIGHUP, SIG_IGN);
    std::unique_ptr<TerminalSession> session;
    std::unique_ptr<TerminalKeyboard> terminal_keys;
    std::unique_ptr<StreamKeyboard> stream_keys;
    WaitWatch* watch = nullptr;
    if (mode == SignalMode::terminal) {
        setsid();
        ioctl(keys, TIOCSCTTY, 0);
        dup2(keys, STDIN_FILENO);
        dup2(keys, STDOUT_FILENO);
        setenv("TERM", "xterm-256color", 1);
        std::string reason;
        session = TerminalSession::open(reason);
        if (!session) _exit(2);
        terminal_keys = std::make_unique<TerminalKeyboard>(*session);
        watch = terminal_keys.get();
    } else {
        install_signal_policy(mode);
        const bool typed = mode == SignalMode::quiet_terminal;
        if (typed && !(find_terminal_modes(keys) && take_terminal(TerminalModes::quiet))) _exit(2);
        stream_keys = std::make_unique<StreamKeyboard>(keys, nullptr, typed);
        watch = stream_keys.get();
    }
    PrintCommandDevice device("cat > /dev/null; sleep 2", std::chrono::milliseconds(20000));
    device.watch_waits(watch);
    int status = printed;
    try {
        device.open();
        device.write("report\r\n");
        device.end_job();
    } catch (const BreakKeyPressed&) {
        status = broken;
    } catch (const InputEnded&) {
        status = input_ended;
    } catch (...) {
        status = 3;
    }
    if (session) session->restore();
    release_terminal();
    _exit(status);
}

TEST_P(PrinterWatch, SeesTheKeysOfTheModeDuringAPrint) {
    const WatchCase& c = GetParam();
    watch_what_this_test_starts();
    PseudoTerminal terminal;
    ASSERT_GE(terminal.master, 0);
    int pipe_ends[2];
    ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
    const bool piped = c.mode == SignalMode::plain_text;
    const pid_t child = start_in_a_child([&] {
        // The other ends are the test's alone: their close is the hang-up.
        close(terminal.master);
        close(pipe_ends[1]);
        print_with_the_keyboard_of(c.mode, piped ? pipe_ends[0] : terminal.slave);
        return 0;
    });
    ASSERT_GT(child, 0);
    close(pipe_ends[0]);
    ASSERT_TRUE(eventually([&] { return first_child(child) > 0 && system_call(child).is("ppoll"); }))
        << "never waited for the command";
    if (c.what == KeysEnd::break_byte) {
        ASSERT_EQ(write(piped ? pipe_ends[1] : terminal.master, "7\x03", 2), 2);
    } else if (piped) {
        close(pipe_ends[1]);
        pipe_ends[1] = -1;
    } else {
        terminal.close_master();
    }
    EXPECT_EQ(end_status_of(child), c.expected) << "10: the break key; 11: the end of the input; 0: printed";
    if (pipe_ends[1] >= 0) close(pipe_ends[1]);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PrinterWatch,
    ::testing::Values(WatchCase{"TerminalBreak", SignalMode::terminal, KeysEnd::break_byte, broken},
                      WatchCase{"TerminalHangUp", SignalMode::terminal, KeysEnd::hang_up, input_ended},
                      WatchCase{"QuietBreak", SignalMode::quiet_terminal, KeysEnd::break_byte, broken},
                      WatchCase{"QuietHangUp", SignalMode::quiet_terminal, KeysEnd::hang_up, input_ended},
                      WatchCase{"PlainTextBreakByte", SignalMode::plain_text, KeysEnd::break_byte, printed},
                      WatchCase{"PlainTextWriterGone", SignalMode::plain_text, KeysEnd::hang_up, printed}),
    [](const ::testing::TestParamInfo<WatchCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace spiraldo
