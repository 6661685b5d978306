#pragma once

namespace spiraldo {

struct CalcState;
class Console;

// Begins a calculation run: a cleared state, the table loaded afresh, the
// printer closed, the title and the menu. Returns when the user has chosen
// a single-phase (1) or three-phase (2) calculation; choice 3 ends the program.
void start_run(CalcState& state, Console& console);

}  // namespace spiraldo
