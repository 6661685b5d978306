// Standard input and standard output on two different terminals: the keys
// come from the one, the screen goes to the other, and each is given back
// with its own modes.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

#include "harness/eventually.h"
#include "harness/process.h"
#include "harness/process_watch.h"
#include "harness/pseudo_terminal.h"

namespace spiraldo {
namespace {

using namespace testing;

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

termios modes_of(int terminal) {
    termios modes{};
    EXPECT_EQ(::tcgetattr(terminal, &modes), 0);
    return modes;
}

TEST(TwoTerminals, EachIsGivenBackWithItsOwnModes) {
    const PseudoTerminal keys;
    const PseudoTerminal screen;
    ASSERT_GE(keys.slave, 0);
    ASSERT_GE(screen.slave, 0);
    // The keyboard's terminal with modes of its own: another interrupt key
    // and no echo of control characters.
    termios keys_modes = modes_of(keys.slave);
    keys_modes.c_cc[VINTR] = 0x18;
    keys_modes.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
    ASSERT_EQ(::tcsetattr(keys.slave, TCSANOW, &keys_modes), 0);
    const termios keys_before = modes_of(keys.slave);
    const termios screen_before = modes_of(screen.slave);
    ASSERT_FALSE(same_modes(keys_before, screen_before));

    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t program = start_program(program_arguments(), keys.slave, screen.slave, null, "", "xterm-256color");
    ::close(null);
    // The keys' terminal in raw mode, the program at its question.
    ASSERT_TRUE(eventually([&] { return (modes_of(keys.slave).c_lflag & ICANON) == 0; }));
    ASSERT_TRUE(eventually([&] { return waits_in_a_system_call(program); }));
    keys.type("3\r");
    EXPECT_EQ(exit_status_of(program), 0);

    EXPECT_TRUE(same_modes(modes_of(keys.slave), keys_before)) << "the keyboard's terminal";
    EXPECT_TRUE(same_modes(modes_of(screen.slave), screen_before)) << "the screen's terminal";
}

}  // namespace
}  // namespace spiraldo
