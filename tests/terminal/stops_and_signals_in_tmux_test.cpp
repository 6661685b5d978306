// The program's stops and signals on a real terminal, in a tmux pane:
// stopped from outside and continued, the suspend key under an interactive
// shell's job control, the break key, the signals that end it in order, a
// second end signal while a terminal that does not read holds it, the
// signals that end it at once as they would and those it ignores, and a
// crash, with a corrupt terminfo entry too. Each time the terminal must be
// given back as it was found, or with the modes someone set while it was
// stopped, and the pane is compared with the screen model.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "dialogue/dialogue_in_a_pane.h"
#include "dialogue/start_up_screen.h"
#include "dialogue/terminal_held.h"
#include "harness/eventually.h"
#include "harness/process.h"
#include "harness/process_watch.h"
#include "harness/temporary_folder.h"

namespace spiraldo {
namespace {

using namespace std::chrono_literals;
using namespace testing;
using Kind = Key::Kind;

using WholeProgramInTmux = PaneTest;
using TerminalSessionInTmux = PaneTest;
using StoppedFromOutside = PaneTest;
using JobControlInTmux = PaneTest;

// --- Stopped and continued

TEST_F(WholeProgramInTmux, AStopGivesTheTerminalBackAndGoingOnDrawsTheScreenAgain) {
    // In a process group of its own, in the terminal's foreground, as a
    // shell with job control starts it: the kernel never stops the pane's
    // own group, which has no parent in the session.
    Pane pane(SPIRALDO_LAUNCHER_COMMAND);
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.send(text("12"));
    ASSERT_TRUE(pane.shows_model());

    pane.signal_program(SIGTSTP);
    ASSERT_TRUE(pane.shows(blank_screen()));
    EXPECT_EQ(terminal_settings(pane), pane.file("before"));

    pane.signal_program(SIGCONT);
    ASSERT_TRUE(pane.shows_model());
    pane.send({backspace, backspace, text("3"), enter});
    expect_clean_end(pane);
}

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
    ASSERT_TRUE(pane.shows_a_row_starting("[1]+  Stopped"));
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
    EXPECT_EQ(pane.exit_status(), std::to_string(128 + SIGTERM) + "\n");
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
    ASSERT_TRUE(pane.shows_a_row_starting("$ stty -g > "));
    ASSERT_TRUE(pane.shows_a_row_starting("[1]+  Stopped"));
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
    ASSERT_TRUE(pane.shows_a_row_starting("[1]+  Stopped"));
    ASSERT_TRUE(pane.wait_for_prompt());
    pane.type_to_shell("fg");
    ASSERT_TRUE(pane.shows_model());
    ASSERT_EQ(kill(pane.program_pid(), SIGTERM), 0);
    EXPECT_EQ(pane.exit_status(), std::to_string(128 + SIGTERM) + "\n");
    EXPECT_EQ(pane.file("after"), pane.file("before"));
    EXPECT_TRUE(at_most_the_shells_report(pane.file("err"), SIGTERM));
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

// In an orphaned process group (the program and the pane's shell that
// started it, as `tmux new spiraldo` or `xterm -e spiraldo` start it) the
// kernel does not stop the program: the suspend key gives the terminal back
// and takes it again at once, raw, with the whole screen drawn again, and
// the program goes on with the answer.
TEST_F(TerminalSessionInTmux, TheSuspendKeyInAnOrphanedProcessGroupTakesTheTerminalAgainAtOnce) {
    Pane pane;
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.send(text("12"));
    ASSERT_TRUE(pane.shows_model());
    const std::string raw_modes = terminal_settings(pane);
    pane.record_output();
    pane.tmux({"send-keys", "-t", "t", "C-z"});
    const std::string leave = "\x1b[?1049l";
    const std::string enter_again = "\x1b[?1049h";
    ASSERT_TRUE(eventually([&] {
        const std::string output = pane.output();
        const std::size_t left = output.find(leave);
        return left != std::string::npos && output.find(enter_again, left) != std::string::npos;
    })) << "never gave the terminal back and took it again";
    ASSERT_TRUE(pane.shows_model());
    EXPECT_NE(process_state(pane.program_pid()), 'T');
    EXPECT_EQ(terminal_settings(pane), raw_modes);
    pane.send(text("3"));
    ASSERT_TRUE(pane.shows_row(14, "          QUALE ?    123"));
    pane.send({backspace, backspace, backspace, text("3"), enter});
    expect_clean_end(pane);
}

// The suspend key is the terminal's own, as stty has it at the start.
TEST_F(TerminalSessionInTmux, TheSuspendKeyIsTheTerminalsSuspendCharacter) {
    Pane pane(SPIRALDO_LAUNCHER_COMMAND, "stty susp ^X");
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

// Stopped from outside (SIGSTOP, which it cannot catch) while it holds the
// terminal in raw mode, then continued: modes that someone else set on the
// terminal meanwhile (a shell taking it back for its prompt) are those given
// back at the end, and a terminal that nobody touched is given back as it
// was found, never raw.

// Stops the program, lets `meanwhile` act on the pane's terminal, and
// continues it once it is stopped; the terminal's settings just before it
// goes on, as stty -g gives them.
void stop_and_continue(const Pane& pane, const std::string& meanwhile, std::string& settings) {
    const pid_t program = pane.program_pid();
    ASSERT_GT(program, 0);
    ASSERT_EQ(::kill(program, SIGSTOP), 0);
    ASSERT_TRUE(eventually([&] { return stopped(program); }));
    if (!meanwhile.empty()) {
        const ProcessResult result = run_shell("stty -F '" + pane.tty() + "' " + meanwhile);
        ASSERT_EQ(result.status, 0) << result.output;
    }
    settings = terminal_settings(pane);
    ASSERT_EQ(::kill(program, SIGCONT), 0);
    ASSERT_TRUE(eventually([&] { return !stopped(program); }));
}

TEST_F(StoppedFromOutside, ATerminalNobodyTouchedIsGivenBackAsItWasFound) {
    Pane pane;
    ASSERT_TRUE(pane.shows(start_up_screen()));
    std::string settings;
    stop_and_continue(pane, "", settings);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.send({text("3"), enter});
    expect_clean_end(pane);
}

TEST_F(StoppedFromOutside, ModesSetMeanwhileAreThoseGivenBack) {
    Pane pane;
    ASSERT_TRUE(pane.shows(start_up_screen()));
    // As a shell does when its job stops: its own modes (those found), with
    // another interrupt key.
    ASSERT_TRUE(pane.wait_for_file("before"));
    std::string meanwhile;
    stop_and_continue(pane,
                      pane.file("before").substr(0, pane.file("before").find('\n')) + " && stty -F '" +
                          pane.tty() + "' intr ^X",
                      meanwhile);
    if (HasFatalFailure()) return;
    ASSERT_NE(meanwhile, pane.file("before"));
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.send({text("3"), enter});
    EXPECT_EQ(pane.exit_status(), "0\n");
    EXPECT_EQ(pane.file("after"), meanwhile);
}

// --- The suspend key of a job with more than one process

// Under an interactive shell's job control, when the program is not the
// job's only process: a parent in the same process group (sh -c, make run)
// must stop with it, as the terminal's own suspend character stops the
// whole foreground process group, or the shell never gets the terminal.

TEST_F(JobControlInTmux, TheSuspendKeyStopsAParentInTheSameProcessGroupAndTheShellTakesTheTerminal) {
    Pane pane{InteractiveShell{}};
    ASSERT_TRUE(pane.wait_for_prompt());
    const std::string folder = pane.file_path("");
    // The program under a parent that waits for it, in the shell's one job.
    pane.type_to_shell("stty -g > '" + folder + "before'; sh -c 'echo $$ > \"$2/shpid\"; $1 2> \"$2/err\"; "
                       "echo after > \"$2/after\"' sh '" SPIRALDO_PROGRAM_COMMAND "' '" + folder + "'");
    ASSERT_TRUE(pane.shows(start_up_screen()));
    const pid_t parent = pane.pid_in_file("shpid");
    ASSERT_GT(parent, 0);
    const pid_t program = first_child(parent);
    ASSERT_GT(program, 0);
    pane.send({text("1"), enter});
    ASSERT_TRUE(pane.shows_model());
    const std::string raw_modes = terminal_settings(pane);

    // Ctrl+Z: both stopped, the shell says so and gives its prompt.
    pane.tmux({"send-keys", "-t", "t", "C-z"});
    EXPECT_TRUE(eventually([&] { return process_state(program) == 'T' && process_state(parent) == 'T'; }))
        << "program " << process_state(program) << ", parent " << process_state(parent);
    ASSERT_TRUE(pane.shows_a_row_starting("[1]+  Stopped"));
    ASSERT_TRUE(pane.wait_for_prompt());

    // fg: both go on, the program with its screen and modes again.
    pane.type_to_shell("fg");
    ASSERT_TRUE(pane.shows_model());
    EXPECT_EQ(terminal_settings(pane), raw_modes);
    EXPECT_EQ(process_state(parent), 'S');
    pane.send(text("12"));
    ASSERT_TRUE(pane.shows_model());

    // The end: the parent goes on after the program, and the shell's prompt comes.
    ASSERT_EQ(kill(program, SIGTERM), 0);
    ASSERT_TRUE(pane.wait_for_file("after"));
    ASSERT_TRUE(pane.wait_for_prompt());
    pane.type_to_shell("stty -g > '" + folder + "settings-after'");
    ASSERT_TRUE(pane.wait_for_file("settings-after"));
    EXPECT_TRUE(eventually([&] { return pane.file("settings-after") == pane.file("before"); }));
    // The parent's shell reports the end by the signal.
    EXPECT_TRUE(at_most_the_shells_report(pane.file("err"), SIGTERM));
}

// --- The break key

TEST_F(WholeProgramInTmux, BreakKeyWaitsForAKeyAndGivesTheTerminalBack) {
    Pane pane;
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.send({text("12"), named("C-c", Kind::brk)});
    ASSERT_TRUE(pane.shows_row(14, "          QUALE ?    12*Interruzione*"));
    ASSERT_TRUE(pane.shows_row(15, "Premere un tasto per tornare al sistema"));
    // Keys typed during the brief pause are thrown away.
    pane.press_until_the_end("z");
    expect_clean_end(pane);
}

// --- Signals that end the program in order, or at once as they would, and those it ignores

struct SignalCase {
    const char* name;
    int number;
};

std::ostream& operator<<(std::ostream& out, const SignalCase& c) { return out << c.name; }

class TerminalSignal : public WholeProgramInTmux, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(TerminalSignal, EndsTheProgramAndGivesTheTerminalBack) {
    Pane pane;
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.send(text("12"));
    ASSERT_TRUE(pane.shows_model());
    pane.signal_program(GetParam().number);
    expect_clean_end_by(pane, GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignal,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGHUP", SIGHUP},
                                           SignalCase{"SIGINT", SIGINT}));

// Every signal whose default action ends the process, but the three that
// end the program in order and the two that the program ignores.
std::vector<SignalCase> ending_signals() {
    std::vector<SignalCase> signals = {
        {"SIGQUIT", SIGQUIT},     {"SIGILL", SIGILL},   {"SIGTRAP", SIGTRAP},     {"SIGABRT", SIGABRT},
        {"SIGBUS", SIGBUS},       {"SIGFPE", SIGFPE},   {"SIGUSR1", SIGUSR1},     {"SIGSEGV", SIGSEGV},
        {"SIGUSR2", SIGUSR2},     {"SIGALRM", SIGALRM}, {"SIGSTKFLT", SIGSTKFLT}, {"SIGXCPU", SIGXCPU},
        {"SIGVTALRM", SIGVTALRM}, {"SIGPROF", SIGPROF}, {"SIGIO", SIGIO},         {"SIGPWR", SIGPWR},
        {"SIGSYS", SIGSYS},
    };
    static std::vector<std::string> real_time_names;
    real_time_names.clear();
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
        real_time_names.push_back("SIGRTMIN_plus_" + std::to_string(number - SIGRTMIN));
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
        signals.push_back({real_time_names[static_cast<std::size_t>(number - SIGRTMIN)].c_str(), number});
    return signals;
}

class TerminalEndingSignal : public WholeProgramInTmux, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(TerminalEndingSignal, GivesTheTerminalBackThenEndsAsTheSignalWould) {
    if (under_emulator && GetParam().number >= SIGRTMIN)
        GTEST_SKIP() << "qemu-user keeps real-time signals of the build machine for itself and gives the emulated "
                        "program the others under other numbers: the shell sees it end by another signal";
    Pane pane;
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.signal_program(GetParam().number);
    EXPECT_EQ(pane.exit_status(), std::to_string(128 + GetParam().number) + "\n");
    expect_terminal_given_back(pane);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalEndingSignal, ::testing::ValuesIn(ending_signals()),
                         [](const ::testing::TestParamInfo<SignalCase>& c) { return std::string(c.param.name); });

TEST_F(WholeProgramInTmux, SignalsTheProgramIgnoresLeaveItRunning) {
    for (int number : {SIGXFSZ, SIGPIPE}) {
        Pane pane;
        ASSERT_TRUE(pane.shows(start_up_screen()));
        pane.signal_program(number);
        pane.send(text("12"));
        ASSERT_TRUE(pane.shows_model()) << number;
        pane.send({backspace, backspace, text("3"), enter});
        expect_clean_end(pane);
    }
}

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

// --- A crash

TEST_F(WholeProgramInTmux, CrashSignalGivesTheTerminalBackAndKeepsItsDefault) {
    Pane pane;
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.signal_program(SIGSEGV);
    EXPECT_EQ(pane.exit_status(), std::to_string(128 + SIGSEGV) + "\n");
    EXPECT_EQ(pane.file("after"), pane.file("before"));
}

struct ResetCase {
    const char* type;
    const char* bytes;
};

std::ostream& operator<<(std::ostream& out, const ResetCase& c) { return out << c.type; }

class CrashPath : public WholeProgramInTmux, public ::testing::WithParamInterface<ResetCase> {};

// A crash writes the terminal's reset (attributes, cursor, keypad, screen)
// and nothing else; the padding marks of terminfo ($<2> in vt100's sgr0)
// are not bytes for the terminal.
TEST_P(CrashPath, WritesOnlyTheResetSequenceToThePane) {
    Pane pane(std::string("env TERM=") + GetParam().type);
    ASSERT_TRUE(pane.shows(start_up_screen()));
    const std::string bytes_file = pane.file_path("bytes");
    pane.tmux({"pipe-pane", "-O", "-t", "t", "cat > '" + bytes_file + "'"});
    pane.signal_program(SIGSEGV);
    EXPECT_EQ(pane.exit_status(), std::to_string(128 + SIGSEGV) + "\n");
    const std::string expected = GetParam().bytes;
    eventually([&] { return pane.file("bytes").size() >= expected.size(); });
    std::this_thread::sleep_for(100ms);  // anything more would be there by now
    EXPECT_EQ(pane.file("bytes"), expected);
    EXPECT_EQ(pane.file("after"), pane.file("before"));
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, CrashPath,
    ::testing::Values(ResetCase{"vt100", "\x1b[m\x0f\x1b[?1l\x1b>\r\n"},
                      ResetCase{"screen", "\x1b[m\x0f\x1b[34h\x1b[?25h\x1b[?1l\x1b>\x1b[?1049l"}));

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
        return call.is("ppoll") && call.arguments.size() >= 2 && call.arguments[1] == "0x2";
    }));
    pane.send({text("3"), enter});
    EXPECT_EQ(pane.exit_status(), "0\n");
    EXPECT_EQ(pane.file("after"), pane.file("before"));
}

}  // namespace
}  // namespace spiraldo
