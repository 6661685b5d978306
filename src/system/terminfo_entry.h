#pragma once
// Whether terminfo has an entry for a terminal type, asked without taking
// the terminal over (and without what a failed start of curses leaves behind).

namespace spiraldo {

bool terminfo_has_entry(const char* type, int fd);

}  // namespace spiraldo
