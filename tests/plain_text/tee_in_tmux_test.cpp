// Keys typed at a terminal whose output goes through tee, in a tmux pane:
// the terminal in quiet mode through stops and continues from an interactive
// shell, the suspend key and the end-of-file key doing what they do on a
// cooked terminal, and Enter ending an answer whatever the modes the
// terminal was left in.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include <unistd.h>

#include "dialogue/dialogue_in_a_pane.h"
#include "harness/eventually.h"
#include "harness/process_watch.h"
#include "harness/temporary_folder.h"
#include "harness/tmux_pane.h"

namespace spiraldo {
namespace {

using namespace std::chrono_literals;
using namespace testing;

using TeeInTmux = PaneTest;

// The log holds this text.
::testing::AssertionResult logged(const Pane& pane, const std::string& text) {
    if (eventually([&] { return pane.file("log").find(text) != std::string::npos; }, eventually_limit, 20ms))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the log lacks [" << text << "]:\n" << pane.file("log");
}

// spiraldo | tee log, the shell's one job; the program's process id in pid.
void start_through_tee(const Pane& pane) {
    ASSERT_TRUE(pane.wait_for_prompt());
    const std::string folder = pane.file_path("");
    pane.type_to_shell("stty -g > '" + folder + "before'; sh -c 'echo $$ > \"$2/pid\"; exec $1 2> \"$2/err\"' sh '" +
                       std::string(SPIRALDO_PROGRAM_COMMAND) + "' '" + folder + "' | tee '" + folder + "log'");
    ASSERT_TRUE(pane.wait_for_file("pid"));
    ASSERT_TRUE(logged(pane, "QUALE ?"));
}

TEST_F(TeeInTmux, StoppedAndContinuedTheTerminalIsQuietAgainAndTheSuspendAndEndOfFileKeysWork) {
    Pane pane{InteractiveShell{}};
    start_through_tee(pane);
    const pid_t program = pane.program_pid();
    ASSERT_GT(program, 0);
    pane.send({text("1"), enter});
    ASSERT_TRUE(logged(pane, "POTENZA PRIMARIA =VA"));
    const std::string quiet_modes = terminal_settings(pane);
    ASSERT_NE(quiet_modes + "", pane.file("before"));

    // Stopped from outside, the whole job, and continued by fg: quiet again.
    ASSERT_EQ(kill(-getpgid(program), SIGSTOP), 0);
    ASSERT_TRUE(pane.shows_a_row_starting("[1]+  Stopped"));
    ASSERT_TRUE(pane.wait_for_prompt());
    pane.type_to_shell("fg");
    EXPECT_TRUE(eventually([&] { return terminal_settings(pane) == quiet_modes; })) << terminal_settings(pane);
    // Each key reaches the program as it is typed, and the break key is a key.
    pane.send(text("100"));
    ASSERT_TRUE(logged(pane, "POTENZA PRIMARIA =VA 100"));
    pane.send(enter);
    ASSERT_TRUE(logged(pane, "V 1 ="));

    // The suspend key: the job stops, tee with it, and the shell's prompt comes.
    pane.tmux({"send-keys", "-t", "t", "C-z"});
    EXPECT_TRUE(eventually([&] { return process_state(program) == 'T'; })) << process_state(program);
    ASSERT_TRUE(pane.shows_a_row_starting("[1]+  Stopped"));
    ASSERT_TRUE(pane.wait_for_prompt());
    pane.type_to_shell("fg");
    EXPECT_TRUE(eventually([&] { return terminal_settings(pane) == quiet_modes; })) << terminal_settings(pane);

    // Ctrl+D after a typed key is nothing; at an empty answer, the end of the input.
    pane.send(text("5"));
    ASSERT_TRUE(logged(pane, "V 1 = 5"));
    pane.tmux({"send-keys", "-t", "t", "C-d"});
    pane.send(backspace);
    // The Backspace, after the Ctrl+D, is echoed: both keys are taken.
    ASSERT_TRUE(logged(pane, "V 1 = 5\b \b"));
    EXPECT_EQ(process_state(program), 'S');
    pane.tmux({"send-keys", "-t", "t", "C-d"});
    EXPECT_TRUE(eventually([&] { return kill(program, 0) != 0; }));
    ASSERT_TRUE(pane.wait_for_prompt());
    pane.type_to_shell("stty -g > '" + pane.file_path("after") + "'");
    ASSERT_TRUE(pane.wait_for_file("after"));
    EXPECT_TRUE(eventually([&] { return pane.file("after") == pane.file("before"); }));
    EXPECT_EQ(pane.file("err"), "");
}

// The typical run typed ahead in one burst, up to the S of the output
// question: while the print command keeps the program waiting, the terminal
// shows the dialogue up to the S, as tee passes it on.
TEST_F(TeeInTmux, KeysTypedAheadOfAPrintAreShownDuringItsWait) {
    Pane pane("SPIRALDO_PRINTER='|sleep 60' sh -c '\"$@\" | cat' sh");
    ASSERT_TRUE(pane.shows_a_row_starting("          QUALE ?"));
    pane.send(pasted("1\r100\r220\r0\r12\r\r\rS\r"));
    EXPECT_TRUE(pane.shows_a_row_starting("STAMPANTE O VIDEO ? <S/V>  S"));
    // Shown while the command still runs, not once the wait has timed out.
    EXPECT_GT(first_child(pane.program_pid()), 0);
}

// The row on which a terminal of 80 columns shows the end of the log's last
// line: the row of the cursor, or the full row above it when the cursor
// stands at the start of an empty row after the line wrapped. The line wraps
// at column 80, and a backspace moves back within the row, as in xterm and
// tmux.
std::string row_of_the_end(const std::string& log) {
    const std::string line = log.substr(log.rfind('\n') + 1);
    std::string row, above;
    std::size_t column = 0;
    bool wrap_pending = false;
    for (char c : line) {
        if (c == '\b') {
            wrap_pending = false;
            if (column > 0) --column;
            continue;
        }
        if (wrap_pending) {
            above = row;
            row.clear();
            column = 0;
            wrap_pending = false;
        }
        if (row.size() <= column) row.resize(column + 1, ' ');
        row[column] = c;
        if (column + 1 == 80) {
            wrap_pending = true;
        } else {
            ++column;
        }
    }
    const auto trimmed = [](const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); };
    return column == 0 && !wrap_pending && trimmed(row).empty() ? trimmed(above) : trimmed(row);
}

// The same on the pane.
std::string row_of_the_end(const Picture& picture) {
    const auto at = [&](int row) { return picture.rows[static_cast<std::size_t>(row - 1)]; };
    if (picture.cursor_column == 1 && at(picture.cursor_row).empty() && picture.cursor_row > 1)
        return at(picture.cursor_row - 1);
    return at(picture.cursor_row);
}

struct WrappedEraseCase {
    const char* label;
    std::string typed;
    int backspaces;
    bool in_one_read;  // the backspaces in one send, else one by one
    std::string answer;
};

std::ostream& operator<<(std::ostream& out, const WrappedEraseCase& c) { return out << c.label; }

class WrappedErase : public TeeInTmux, public ::testing::WithParamInterface<WrappedEraseCase> {};

// An answer that runs on past the end of its row, then erased back: the
// terminal's line, which cannot go back to the row above, ends up showing
// the answer as it stands, and so does the log.
TEST_P(WrappedErase, LeavesTheTerminalAndTheLogShowingTheAnswer) {
    const WrappedEraseCase& c = GetParam();
    Pane pane{InteractiveShell{}};
    start_through_tee(pane);
    pane.send({text("1"), enter});
    ASSERT_TRUE(logged(pane, "POTENZA PRIMARIA =VA"));
    pane.send(text(c.typed));
    ASSERT_TRUE(logged(pane, c.typed.substr(c.typed.size() - 10)));
    if (c.in_one_read) {
        pane.send_keys(std::vector<std::string>(static_cast<std::size_t>(c.backspaces), "BSpace"));
    } else {
        for (int i = 0; i < c.backspaces; ++i) pane.send(backspace);
    }
    const std::string shown = "POTENZA PRIMARIA =VA " + c.answer;
    EXPECT_TRUE(eventually([&] { return row_of_the_end(pane.file("log")) == shown; }, eventually_limit, 20ms))
        << row_of_the_end(pane.file("log"));
    EXPECT_TRUE(eventually([&] { return row_of_the_end(pane.picture()) == shown; }, eventually_limit, 20ms))
        << pane.picture().text();
    pane.send(enter);
    ASSERT_TRUE(logged(pane, "POTENZA SECONDARIO =VA"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WrappedErase,
    ::testing::Values(WrappedEraseCase{"TheCharacterOnTheNextRow", std::string(59, '0') + "3", 1, false,
                                       std::string(59, '0')},
                      WrappedEraseCase{"BackAcrossTheRowsEndKeyByKey", std::string(100, '0'), 50, false,
                                       std::string(50, '0')},
                      WrappedEraseCase{"BackAcrossTheRowsEndInOneRead", std::string(100, '0'), 50, true,
                                       std::string(50, '0')}),
    [](const ::testing::TestParamInfo<WrappedEraseCase>& c) { return std::string(c.param.label); });

// Keys at the terminal and an output that fails: the program ends at the
// write that fails. Output to a full disk fails at the menu, before any key;
// a reader killed while the program waits makes the echo of the next key
// fail, and the program ends there.
TEST_F(TeeInTmux, AnOutputThatFailsEndsTheProgramAtThatWrite) {
    {
        Pane pane("sh -c '\"$@\" >/dev/full' sh");
        EXPECT_EQ(pane.exit_status(), "1\n");
        EXPECT_EQ(pane.file("err"), "spiraldo: standard output: No space left on device\n");
        EXPECT_EQ(pane.file("after"), pane.file("before"));
    }
    TemporaryFolder folder("reader");
    ASSERT_TRUE(folder.made());
    const std::string reader_file = (folder.path() / "reader").string();
    // The program's own status, not the killed reader's.
    Pane pane("bash -c '\"$@\" | sh -c \"echo \\$\\$ > " + reader_file + "; exec cat\"; exit ${PIPESTATUS[0]}' bash");
    ASSERT_TRUE(pane.shows_a_row_starting("          QUALE ?"));
    ASSERT_TRUE(eventually([&] { return file_contents(reader_file).find('\n') != std::string::npos; }));
    const pid_t reader = std::stoi(file_contents(reader_file));
    ASSERT_EQ(kill(reader, SIGKILL), 0);
    ASSERT_TRUE(eventually([&] { return kill(reader, 0) != 0; }));
    pane.send(text("1"));
    EXPECT_EQ(pane.exit_status(), "0\n");
    EXPECT_EQ(pane.file("after"), pane.file("before"));
    // The shell tells of the killed reader; the program, of a reader gone, says nothing.
    EXPECT_EQ(pane.file("err").find("spiraldo:"), std::string::npos) << pane.file("err");
}

// A terminal left with -icrnl (by a raw-mode program that crashed) sends a
// carriage return for Enter; one with igncr throws it away unless the
// program's modes say otherwise. Either way Enter ends the answer at once.
class StartingModesThroughTee : public TeeInTmux, public ::testing::WithParamInterface<const char*> {};

TEST_P(StartingModesThroughTee, EnterEndsTheAnswerAtOnce) {
    Pane pane("sh -c '\"$@\" | cat' sh", std::string("stty ") + GetParam());
    ASSERT_TRUE(pane.shows_a_row_starting("          QUALE ?"));
    pane.send({text("3"), enter});
    EXPECT_EQ(pane.exit_status(), "0\n");
    EXPECT_EQ(pane.file("after"), pane.file("before"));
    EXPECT_EQ(pane.file("err"), "");
}

// SIGINT from outside is the break key here too; the program then ends by
// the signal, with the terminal's modes given back first.
TEST_F(TeeInTmux, SigintIsTheBreakKeyAndTheModesAreGivenBackBeforeTheEndByIt) {
    Pane pane("sh -c '\"$@\" | cat' sh");
    ASSERT_TRUE(pane.shows_a_row_starting("          QUALE ?"));
    ASSERT_TRUE(eventually([&] { return waits_in_a_system_call(pane.program_pid()); }));
    pane.signal_program(SIGINT);
    EXPECT_TRUE(pane.shows_a_row_starting("          QUALE ?    *Interruzione*"));
    EXPECT_EQ(pane.exit_status(), "0\n");  // cat's
    EXPECT_EQ(pane.file("after"), pane.file("before"));
}

// Through a pipe to cat, with a print command that never ends: the typical
// run up to its report on the printer, then the wait for the command. The
// program's process id in program.
void print_through_cat(const Pane& pane, pid_t& program) {
    ASSERT_TRUE(pane.shows_a_row_starting("          QUALE ?"));
    program = pane.program_pid();
    ASSERT_GT(program, 0);
    for (const char* answer : {"1", "100", "220", "0", "12", "", "", "S"}) {
        if (*answer != '\0') pane.tmux({"send-keys", "-t", "t", "-l", answer});
        pane.tmux({"send-keys", "-t", "t", "Enter"});
    }
    // The report handed to the command, the program waits for its end.
    ASSERT_TRUE(eventually([&] { return first_child(program) > 0 && system_call(program).is("ppoll"); }))
        << "never waited for the print command";
}

// Not the 30 s of the command's timeout; generous, as the machine is shared.
constexpr auto at_once = 10s;

// The break key typed during the wait for the print command is seen at
// once, as it is on a terminal the program draws on: it is a key there, so
// the status is 0.
TEST_F(TeeInTmux, TheBreakKeyDuringAPrintIsSeenAtOnce) {
    Pane pane("SPIRALDO_PRINTER='|sleep 60' sh -c '\"$@\" | cat' sh");
    pid_t program = -1;
    print_through_cat(pane, program);
    pane.tmux({"send-keys", "-t", "t", "C-c"});
    EXPECT_TRUE(eventually([&] { return pane.picture().text().find("*Interruzione*") != std::string::npos; }, at_once))
        << pane.picture().text();
    EXPECT_EQ(pane.picture().text().find("Timeout di periferica"), std::string::npos);
    EXPECT_EQ(pane.exit_status(), "0\n");
}

// Under nohup a hang-up sends no SIGHUP: the wait for the print command sees
// the terminal gone, and the program ends at once.
TEST_F(TeeInTmux, AHangUpDuringAPrintEndsTheProgramAtOnceUnderNohup) {
    Pane pane("trap '' HUP; SPIRALDO_PRINTER='|sleep 60' sh -c '\"$@\" | cat' sh");
    pid_t program = -1;
    print_through_cat(pane, program);
    pane.tmux({"kill-server"});
    EXPECT_TRUE(eventually([&] { return kill(program, 0) != 0; }, at_once)) << "still running after the hang-up";
}

INSTANTIATE_TEST_SUITE_P(Modes, StartingModesThroughTee, ::testing::Values("-icrnl", "igncr"),
                         [](const ::testing::TestParamInfo<const char*>& mode) {
                             return std::string(mode.param[0] == '-' ? "NoIcrnl" : "Igncr");
                         });

}  // namespace
}  // namespace spiraldo
