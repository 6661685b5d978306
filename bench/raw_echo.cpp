// The least a program can do to echo a key: the terminal in raw mode, one
// byte read, its echo written (Backspace as back, blank, back). What the
// echo latency of the program is measured against, beside the kernel's own.

#include <termios.h>
#include <unistd.h>

int main() {
    struct termios modes;
    if (tcgetattr(STDIN_FILENO, &modes) != 0) return 1;
    cfmakeraw(&modes);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &modes) != 0) return 1;
    for (;;) {
        char key;
        if (read(STDIN_FILENO, &key, 1) != 1) return 0;
        const bool erase = key == 0x7f;
        if (write(STDOUT_FILENO, erase ? "\b \b" : &key, erase ? 3 : 1) < 0) return 0;
    }
}
