#pragma once
// The page's side of the program: the calls into the script of index.html,
// which draws the grid, queues the keys and keeps the printed reports. Each
// instance of the program is given the page's object (Module.spiraldoPage).

#include <string_view>

namespace spiraldo::page {

// The 80x25 cells, row after row, and the cursor (row and column from 1).
void show_screen(const char* cells, int row, int column);
void ring_bell();
// What leaves the screen between two drawings: the top row scrolled off (its
// text, trailing blanks removed), and the 80x25 cells just before a clear.
void row_scrolled_off(std::string_view row_text);
void screen_cleared(const char* cells);
// Waits for the next key, giving way to the browser meanwhile: a character
// (its code) or one of the named keys (named_key_base + the Key::Kind).
int next_key();
// Whether a key is waiting; the keys typed ahead thrown away.
bool key_waiting();
void discard_keys();
// Lets the browser run for the given time (the pauses of the dialogue).
void sleep_milliseconds(int milliseconds);
// One report of the printer, whole: its bytes as the line printer takes them.
void report_printed(std::string_view bytes);
// The program has ended.
void program_ended(int status);

inline constexpr int named_key_base = 0x110000;  // past every character code

}  // namespace spiraldo::page
