// The suspend key under an interactive shell's job control, when the program
// is not the job's only process: a parent in the same process group (sh -c,
// make run) must stop with it, as the terminal's own suspend character stops
// the whole foreground process group, or the shell never gets the terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>

#include <unistd.h>

#include "harness/eventually.h"
#include "dialogue/dialogue_in_a_pane.h"
#include "harness/tmux_pane.h"
#include "dialogue/start_up_screen.h"

namespace spiraldo {
namespace {

using namespace std::chrono_literals;
using namespace testing;

using JobControlInTmux = PaneTest;

// The state letter of /proc/PID/stat: R, S, T (stopped), Z...
char process_state(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// The first child of a process.
pid_t child_of(pid_t parent) {
    std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    pid_t child = -1;
    in >> child;
    return child;
}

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

TEST_F(JobControlInTmux, TheSuspendKeyStopsAParentInTheSameProcessGroupAndTheShellTakesTheTerminal) {
    Pane pane{InteractiveShell{}};
    ASSERT_TRUE(pane.wait_for_prompt());
    const std::string folder = pane.file_path("");
    // The program under a parent that waits for it, in the shell's one job.
    pane.type_to_shell("stty -g > '" + folder + "before'; sh -c 'echo $$ > \"$2/shpid\"; \"$1\" 2> \"$2/err\"; "
                       "echo after > \"$2/after\"' sh '" SPIRALDO_BINARY "' '" + folder + "'");
    ASSERT_TRUE(pane.shows(start_up_screen()));
    ASSERT_TRUE(pane.wait_for_file("shpid"));
    const pid_t parent = std::stoi(pane.file("shpid"));
    const pid_t program = child_of(parent);
    ASSERT_GT(program, 0);
    pane.send({text("1"), enter});
    ASSERT_TRUE(pane.shows_model());
    const std::string raw_modes = terminal_settings(pane);

    // Ctrl+Z: both stopped, the shell says so and gives its prompt.
    pane.tmux({"send-keys", "-t", "t", "C-z"});
    EXPECT_TRUE(eventually([&] { return process_state(program) == 'T' && process_state(parent) == 'T'; }))
        << "program " << process_state(program) << ", parent " << process_state(parent);
    ASSERT_TRUE(shows_a_row_starting(pane, "[1]+  Stopped"));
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
    EXPECT_EQ(pane.file("err"), "");
}

}  // namespace
}  // namespace spiraldo
