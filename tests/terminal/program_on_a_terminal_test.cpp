// The program as a process on a terminal: keys pasted, typed ahead, or a
// lone Escape; the window's size and the way out; a terminal that hangs up;
// and the fall back to the line-by-line form. On a pseudo-terminal of the
// test's own where the bytes or their timing matter, in a tmux pane where
// the screen is read.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "harness/eventually.h"
#include "harness/process_watch.h"
#include "harness/pseudo_terminal.h"
#include "harness/system_call_stops.h"
#include "dialogue/dialogue_in_a_pane.h"

namespace spiraldo {
namespace {

using namespace std::chrono_literals;
using namespace testing;

class ProgramOnATerminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux_available()) GTEST_SKIP() << "tmux is not installed";
    }
};

// A paste of exactly 64 bytes, whose carriage return is followed within a
// moment by a line feed (a terminal that sends CR LF for Enter): the line
// feed belongs to the same Enter, so the first tap is asked once. The keys
// come from a terminal of the test's own, the screen is the pane's. The
// program is held as it begins its short wait for the rest of the paste
// until the line feed is there to be read, however loaded the machine.
TEST_F(ProgramOnATerminal, APasteOfSixtyFourBytesAndTheLineFeedAfterItAreOneEnter) {
    if (under_emulator) GTEST_SKIP() << "qemu-user has no ptrace for the programs it runs: this test cannot hold the program";
    PseudoTerminal keys;
    Pane pane("exec 0<'" + keys.slave_name + "';");
    ASSERT_TRUE(pane.shows(start_up_screen()));
    const pid_t program = pane.program_pid();
    ASSERT_TRUE(eventually([&] { return waits_in_a_system_call(program); }));

    const std::string paste = "1\r100" + std::string(58, ' ') + "\r";
    ASSERT_EQ(paste.size(), 64u);
    const long read_before = characters_read(program);
    ASSERT_GE(read_before, 0);
    {
        HeldAtSystemCalls held(program);
        ASSERT_TRUE(held.held()) << "the program cannot be traced";
        keys.type(paste);
        // The terminal hands the bytes on to its reader in turns of its own:
        // on a slow machine the held program could otherwise go on with
        // part of the paste.
        ASSERT_TRUE(eventually([&] { return keys.waiting_to_be_read() == 64; })) << "the paste never came whole";
        // The first wait after the read of the paste, a ppoll: with a time
        // limit, the wait for more of a paste; without one, the wait for the
        // next key. The wait the program was held in begins again first.
        bool read = false;
        bool limited = false;
        ASSERT_TRUE(held.hold_at([&](const HeldAtSystemCalls::Entry& call) {
            read = read || call.is("read");
            limited = call.arguments[2] != 0;
            return read && call.is("ppoll");
        }));
        ASSERT_TRUE(limited) << "the program waited for keys without waiting for more of the paste";
        ASSERT_EQ(characters_read(program), read_before + 64) << "the paste came in more than one read";
        keys.type("\n");
        ASSERT_TRUE(eventually([&] { return keys.waiting_to_be_read() == 1; })) << "the line feed never came";
    }

    const std::vector<Stroke> taken = {text("1"), enter, text("100" + std::string(58, ' ')), enter};
    EXPECT_TRUE(pane.shows(model_after(taken)));
}

// Keys typed before the program started are answers to its questions; the
// title and the menu are drawn all the same, once, before the first answer
// is taken.
TEST(ProgramOnAPseudoTerminal, KeysTypedBeforeTheStartLeaveTheMenuDrawnOnce) {
    PseudoTerminalRun run;
    run.typed_before = "1\r";
    ProgramOnAPseudoTerminal program(run);
    ASSERT_TRUE(eventually([&] { return program.output().find("POTENZA PRIMARIA") != std::string::npos; }));
    ASSERT_TRUE(program.waits_for_keys());
    const std::string& drawn = program.output();
    const std::size_t menu = drawn.find("CALCOLI TRASF.MONOFASE");
    ASSERT_NE(menu, std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("CALCOLI TRASF.MONOFASE", menu + 1), std::string::npos);
    EXPECT_LT(menu, drawn.find("POTENZA PRIMARIA"));
}

// Escape alone cannot be taken: the bell, and the question waits on.
TEST_F(ProgramOnATerminal, ALoneEscapeIsAKeyThatCannotBeTaken) {
    Pane pane;
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.send(named("Escape", Key::Kind::other));
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(pane.has_file("status"));
    EXPECT_TRUE(pane.shows(start_up_screen()));
    pane.send({text("3"), enter});
    expect_clean_end(pane);
}

// With SIGHUP ignored (nohup), only the read tells that the terminal is
// gone; an earlier read cut short (a change of the window's size) must not
// make the program take the hang-up for another interruption.
TEST(ProgramOnAPseudoTerminal, AHangUpEndsTheProgramWhenSighupIsIgnored) {
    PseudoTerminalRun run;
    run.hangup_ignored = true;
    ProgramOnAPseudoTerminal program(run);
    ASSERT_TRUE(eventually([&] { return program.output().find("QUALE ?") != std::string::npos; }));
    ASSERT_TRUE(program.waits_for_keys());
    const std::size_t drawn = program.output().size();
    program.set_window_size(30, 100);
    ASSERT_TRUE(eventually([&] { return program.output().size() > drawn; }));
    ASSERT_TRUE(program.waits_for_keys());
    program.hang_up();
    EXPECT_EQ(program.exit_status(), 0);
}

// With SIGHUP ignored, a hang-up while the program still has something to
// draw (a warning pause, after which the question comes again) ends it once
// the pause is over: the drawing that finds the terminal gone and the wait
// for keys do not go round for ever.
TEST(ProgramOnAPseudoTerminal, AHangUpDuringAWarningPauseEndsTheProgramWhenSighupIsIgnored) {
    PseudoTerminalRun run;
    run.hangup_ignored = true;
    ProgramOnAPseudoTerminal program(run);
    ASSERT_TRUE(program.waits_for_keys());
    program.type("1\r3\r");
    ASSERT_TRUE(eventually([&] { return program.output().find("VALORE MINIMO 5 VA") != std::string::npos; }));
    program.hang_up();
    EXPECT_EQ(program.exit_status(), 0);
}

// After the break key only the rows it changes are drawn: its message on the
// answer's row and the words of the key wait below, not the whole screen.
TEST(ProgramOnAPseudoTerminal, TheBreakKeyDrawsOnlyTheRowsItChanges) {
    ProgramOnAPseudoTerminal program(PseudoTerminalRun{});
    ASSERT_TRUE(program.waits_for_keys());
    program.type("12");
    ASSERT_TRUE(eventually([&] { return program.output().ends_with("12"); })) << program.output();
    const std::size_t drawn = program.output().size();
    program.type("\x03");
    const std::string wait_words = "Premere un tasto per tornare al sistema";
    ASSERT_TRUE(eventually([&] { return program.output().find(wait_words, drawn) != std::string::npos; }));
    const std::string after = program.output().substr(drawn);
    EXPECT_NE(after.find("*Interruzione*"), std::string::npos) << after;
    for (const std::string& row : start_up_screen().rows) {
        const std::size_t start = row.find_first_not_of(' ');
        if (start == std::string::npos || row.size() - start < 8) continue;
        EXPECT_EQ(after.find(row.substr(start)), std::string::npos) << "drawn again: " << row;
    }
    // Keys typed during the brief pause go: one a while, until the end.
    eventually([&] {
        if (process_state(program.pid()) == 'Z') return true;
        program.type("x");
        return false;
    }, eventually_limit, 100ms);
    EXPECT_EQ(program.exit_status(), 0);
}

struct WayOutCase {
    const char* label;
    int rows;
    int columns;
    const char* bottom_row_address;  // xterm's cup of the bottom row, column 1
};

std::ostream& operator<<(std::ostream& out, const WayOutCase& c) { return out << c.label; }

class WayOut : public ::testing::TestWithParam<WayOutCase> {};

// The bytes that end the program begin with the cursor on the bottom row;
// a terminal that gives no size is taken for 80x24, with no notice of a
// window too small.
TEST_P(WayOut, BeginsAtTheBottomRowOfTheWindow) {
    PseudoTerminalRun run;
    run.rows = GetParam().rows;
    run.columns = GetParam().columns;
    ProgramOnAPseudoTerminal program(run);
    ASSERT_TRUE(eventually([&] { return program.output().find("QUALE ?") != std::string::npos; }));
    ASSERT_TRUE(program.waits_for_keys());
    // The 3 drawn first: Enter alone then ends the program.
    const std::size_t menu = program.output().size();
    program.type("3");
    ASSERT_TRUE(eventually([&] { return program.output().size() > menu; }));
    ASSERT_TRUE(program.waits_for_keys());
    const std::size_t drawn = program.output().size();
    program.type("\r");
    EXPECT_EQ(program.exit_status(), 0);
    const std::string way_out = program.output().substr(drawn);
    EXPECT_EQ(way_out.rfind(GetParam().bottom_row_address, 0), 0u) << way_out;
    EXPECT_EQ(program.output().find("Finestra troppo piccola"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Windows, WayOut,
                         ::testing::Values(WayOutCase{"Of80x25", 25, 80, "\x1b[25;1H"},
                                           WayOutCase{"OfNoSize", 0, 0, "\x1b[24;1H"}),
                         [](const ::testing::TestParamInfo<WayOutCase>& c) { return std::string(c.param.label); });

// A terminal type unknown to terminfo: the line-by-line form, and nothing
// left open of the terminal session given up.
TEST(ProgramOnAPseudoTerminal, FallingBackKeepsNoDescriptorOfTheSessionGivenUp) {
    PseudoTerminalRun run;
    run.terminal_type = "nosuchterm";
    ProgramOnAPseudoTerminal program(run);
    ASSERT_TRUE(eventually([&] { return program.output().find("QUALE ?") != std::string::npos; }));
    ASSERT_TRUE(program.waits_for_keys());
    EXPECT_NE(program.output().find("using plain text mode"), std::string::npos);
    EXPECT_EQ(program.descriptors(), (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace spiraldo
