#pragma once
// The curses library as the terminal code uses it: real functions in place of
// the library's macros (which would clash with names such as clear and move),
// and the wide-character key reading.

#ifndef NCURSES_NOMACROS
#define NCURSES_NOMACROS 1
#endif
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
