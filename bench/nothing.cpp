// Starts and ends like the program, with the same libraries loaded, and does
// nothing: what the process figures of the program are measured against.

#include <curses.h>

#include <string>

int main() {
    // Touch both libraries so that the linker keeps them.
    const std::string version = curses_version();
    return version.empty() ? 1 : 0;
}
