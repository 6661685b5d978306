#include "process/terminal_modes.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "process/signals_blocked.h"
#include "process/write_all.h"

namespace spiraldo {

namespace {

// Bytes for the terminal, prepared before a handler may write them.
struct Bytes {
    char data[512];
    std::size_t length = 0;

    void set(std::string_view text) {
        length = 0;
        for (char c : text)
            if (length < sizeof data) data[length++] = c;
    }
};

int keys_fd = -1;
int screen_fd = -1;
struct termios found_keys;
struct termios found_screen;
volatile std::sig_atomic_t keys_found = 0;
volatile std::sig_atomic_t screen_found = 0;
// The program's own modes as the terminal took them, to tell whether someone
// else set other modes meanwhile.
struct termios taken_modes;
volatile std::sig_atomic_t taken_known = 0;
volatile std::sig_atomic_t quiet = 0;
volatile std::sig_atomic_t wanted = 0;
volatile std::sig_atomic_t taken = 0;

Bytes enter_bytes;
Bytes reset_bytes;
// Made again at each change of the window's size in the buffer not in use,
// which then becomes the one in use.
Bytes leave_bytes[2];
volatile std::sig_atomic_t leave_in_use = 0;

void write_bytes(int fd, const Bytes& bytes) { write_all(fd, bytes.data, bytes.length); }

// One try, which never waits: the descriptor is made non-blocking for it.
void write_without_waiting(int fd, const Bytes& bytes) {
    if (fd < 0 || bytes.length == 0) return;
    const int flags = ::fcntl(fd, F_GETFL);
    const bool made_non_blocking = flags >= 0 && (flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
    retry_interrupted([&] { return ::write(fd, bytes.data, bytes.length); });
    if (made_non_blocking) ::fcntl(fd, F_SETFL, flags);
}

// Where the program's screen is written: the screen's terminal, or the keys'
// when it is the same descriptor.
int screen() { return screen_fd >= 0 ? screen_fd : keys_fd; }

void set_found_modes() {
    if (screen_found) retry_interrupted([] { return ::tcsetattr(screen_fd, TCSANOW, &found_screen); });
    if (keys_found) retry_interrupted([] { return ::tcsetattr(keys_fd, TCSANOW, &found_keys); });
}

bool same_modes(const struct termios& a, const struct termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           a.c_line == b.c_line && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

void find_again() {
    keys_found = ::tcgetattr(keys_fd, &found_keys) == 0;
    if (screen_fd >= 0) screen_found = ::tcgetattr(screen_fd, &found_screen) == 0;
}

// The program's modes from those found, and its screen.
void take_now() {
    taken = 1;
    if (keys_found) {
        const struct termios modes = quiet ? quiet_modes_from(found_keys) : raw_modes_from(found_keys);
        const bool set = retry_interrupted([&] { return ::tcsetattr(keys_fd, TCSANOW, &modes); }) == 0;
        taken_known = set &&
                      ::tcgetattr(keys_fd, &taken_modes) == 0;
    }
    if (!quiet) write_bytes(screen(), enter_bytes);
}

}  // namespace

struct termios raw_modes_from(const struct termios& found) {
    struct termios modes = found;
    modes.c_iflag &= static_cast<tcflag_t>(INPCK | IGNPAR);
    modes.c_oflag = 0;
    modes.c_lflag &= static_cast<tcflag_t>(TOSTOP);
    modes.c_cflag |= CREAD;
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
    return modes;
}

struct termios quiet_modes_from(const struct termios& found) {
    struct termios modes = raw_modes_from(found);
    modes.c_oflag = found.c_oflag;
    modes.c_cc[VMIN] = 1;
    return modes;
}

bool find_terminal_modes(int keys, int screen) {
    keys_fd = keys;
    screen_fd = screen >= 0 && screen != keys ? screen : -1;
    keys_found = 0;
    screen_found = 0;
    find_again();
    return keys_found != 0;
}

int found_control_character(int index) {
    if (!keys_found || index < 0 || index >= NCCS) return -1;
    const cc_t character = found_keys.c_cc[index];
    return character == _POSIX_VDISABLE ? -1 : character;
}

void set_terminal_entry_bytes(std::string_view enter, std::string_view reset) {
    enter_bytes.set(enter);
    reset_bytes.set(reset);
}

void set_terminal_leave_bytes(std::string_view leave) {
    leave_bytes[1 - leave_in_use].set(leave);
    leave_in_use = 1 - leave_in_use;
}

bool take_terminal(TerminalModes modes) {
    if (!keys_found) return false;
    quiet = modes == TerminalModes::quiet;
    if (quiet) screen_fd = -1;
    wanted = 1;
    take_now();
    return taken_known != 0;
}

void release_terminal() {
    wanted = 0;
    give_terminal_back();
}

bool terminal_wanted() { return wanted != 0; }
bool terminal_taken() { return taken != 0; }

// The terminal counts as taken until its modes are back, so that a signal
// that ends the program meanwhile still gives them back.
void give_terminal_back() {
    if (!taken) return;
    if (!quiet) write_bytes(screen(), leave_bytes[leave_in_use]);
    set_found_modes();
    taken = 0;
}

void give_terminal_back_at_once() {
    wanted = 0;
    if (!taken) return;
    // What waits to be shown is the program's own drawing (not so with the
    // output of a reader such as tee, which the quiet mode leaves alone).
    if (!quiet) {
        ::tcflush(screen(), TCOFLUSH);
        // Still in raw mode, so that the bytes go out as they are.
        write_without_waiting(screen(), reset_bytes);
    }
    set_found_modes();
    taken = 0;
}

void take_terminal_again() {
    if (!wanted) return;
    if (!taken) {
        find_again();
    } else if (taken_known) {
        struct termios now;
        if (::tcgetattr(keys_fd, &now) == 0 && !same_modes(now, taken_modes)) find_again();
    }
    take_now();
}

}  // namespace spiraldo
