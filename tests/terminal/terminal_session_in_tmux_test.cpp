// The terminal session against what a user's terminal may be left in, in a
// tmux pane: the modes it starts in, and a terminal left non-blocking whose
// reader stops reading. As elsewhere the pane is compared with the screen
// model, and the terminal's settings after the program with those before
// it. Its stops and signals are in stops_and_signals_in_tmux_test.cpp.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "dialogue/dialogue_in_a_pane.h"
#include "dialogue/start_up_screen.h"
#include "dialogue/terminal_held.h"
#include "dialogue/typical_run_in_a_pane.h"
#include "harness/process_watch.h"
#include "harness/tmux_pane.h"

namespace spiraldo {
namespace {

using namespace std::chrono_literals;
using namespace testing;

using TerminalSessionInTmux = PaneTest;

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

// The program waits for room to write: poll (or ppoll, where the C library
// makes poll of it, as on arm64, which has no poll call) on standard output
// alone for POLLOUT, as its memory holds the descriptor watched: the write
// loop that the signal handlers share, which a signal cuts short.
bool waiting_for_room(pid_t pid) {
    const SystemCall call = system_call(pid);
    if ((!call.is("poll") && !call.is("ppoll")) || call.arguments.size() < 3 || call.arguments[1] != "0x1")
        return false;
    const std::vector<pollfd> watched = polled_descriptors(pid, call);
    return watched.size() == 1 && watched[0].fd == STDOUT_FILENO && watched[0].events == POLLOUT;
}

// Left non-blocking (a crashed program leaves it so), the terminal says it
// is full instead of making the program wait: the program waits for room
// and goes on, nothing dropped, and the descriptor is left as it was found.
// The screen changes while nothing reads it: a warning pause ends, and the
// question is asked again.
TEST_F(TerminalSessionInTmux, ATerminalLeftNonBlockingLosesNothingAndStaysNonBlocking) {
    Pane pane(SPIRALDO_NONBLOCKING_COMMAND);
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

}  // namespace
}  // namespace spiraldo
