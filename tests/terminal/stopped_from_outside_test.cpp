// The program stopped from outside (SIGSTOP, which it cannot catch) while it
// holds the terminal in raw mode, then continued: modes that someone else
// set on the terminal meanwhile (a shell taking it back for its prompt) are
// those given back at the end, and a terminal that nobody touched is given
// back as it was found, never raw.

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "dialogue/dialogue_in_a_pane.h"
#include "harness/eventually.h"
#include "harness/process.h"
#include "harness/process_watch.h"

namespace spiraldo {
namespace {

using namespace testing;

using StoppedFromOutside = PaneTest;

std::string pane_tty(const Pane& pane) {
    std::string tty = pane.tmux({"display-message", "-p", "-t", "t", "#{pane_tty}"});
    while (!tty.empty() && tty.back() == '\n') tty.pop_back();
    return tty;
}

// Stops the program, lets `meanwhile` act on the pane's terminal, and
// continues it once it is stopped; the terminal's settings just before it
// goes on, as stty -g gives them.
void stop_and_continue(const Pane& pane, const std::string& meanwhile, std::string& settings) {
    const pid_t program = pane.program_pid();
    ASSERT_GT(program, 0);
    ASSERT_EQ(::kill(program, SIGSTOP), 0);
    ASSERT_TRUE(eventually([&] { return stopped(program); }));
    if (!meanwhile.empty()) {
        const ProcessResult result = run_shell("stty -F '" + pane_tty(pane) + "' " + meanwhile);
        ASSERT_EQ(result.status, 0) << result.output;
    }
    settings = run_shell("stty -g < '" + pane_tty(pane) + "'").output;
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
                          pane_tty(pane) + "' intr ^X",
                      meanwhile);
    if (HasFatalFailure()) return;
    ASSERT_NE(meanwhile, pane.file("before"));
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.send({text("3"), enter});
    EXPECT_EQ(pane.exit_status(), "0\n");
    EXPECT_EQ(pane.file("after"), meanwhile);
}

}  // namespace
}  // namespace spiraldo
