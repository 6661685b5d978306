#pragma once
// The terminal's description from terminfo: the strings that draw on it and
// the strings its keys send. term.h, whose capability macros (lines,
// columns, ...) would clash with names of the program, is kept to
// terminfo.cpp alone.

#include <string>
#include <string_view>
#include <vector>

#include "terminal/terminal_key_decoder.h"

namespace spiraldo {

// Makes the entry of the terminal type the current one (fd: the terminal it
// describes); false when terminfo has none. The entry before it, if any, goes.
bool load_terminfo(const char* type, int fd);
// The program is done with the entry; it is not freed (see terminfo.cpp),
// and stays current until another is loaded or the process ends.
void unload_terminfo();

// A string capability of the current entry, its padding marks ("$<5>")
// removed, or an empty string when the entry has none.
std::string terminfo_string(const char* name);
// The same with the padding marks kept: a pattern for terminfo_format.
std::string terminfo_pattern(const char* name);
bool terminfo_flag(const char* name);
// A pattern with its parameters filled in, the padding marks removed; empty
// for a pattern that does not take numbers only (takes_numbers_only).
std::string terminfo_format(const std::string& pattern, int first, int second = 0);

// Whether every conversion of a pattern reads numbers. One that prints a
// parameter as a string (%s, %:-5s) or takes its length (%l) makes the
// terminfo library read the number given as a pointer.
bool takes_numbers_only(std::string_view pattern);
// The first capability with parameters that the program fills in (cup, hpa,
// vpa, cub, cuf, cuu, cud, ich) whose pattern in the current entry does not
// take numbers only; nullptr when there is none. Such an entry is corrupt.
const char* capability_taking_a_string();

std::string without_padding(std::string_view text);

// Whether a pattern takes the count parameters (1 or 2) it is given: it names
// each of them (%p1, %p2), or it formats differently as each one changes.
// One that does not (apollo's vpa=\EO+\s) cannot be used as a move.
bool takes_parameters(const std::string& pattern, int count);

// Every key the current entry describes: the cursor and editing keys the
// answer line takes (Left, Right, Home, End, Delete, Backspace, the keypad's
// Enter, and the keypad and older editing keys that stand for Home and End)
// as their kind, any other key (function keys, Up, Insert, ...) as a key
// that cannot be taken. kmous is left out: it is only the start of a mouse
// report, which the decoder takes whole.
std::vector<KeyString> terminfo_key_strings();

}  // namespace spiraldo
