#pragma once

namespace spiraldo {

struct CalcState;
class Console;

// The steps of one calculation after the menu, in their fixed order.
void run_calculation(CalcState& state, Console& console);

// The whole program: runs until choice 3, the end of input, the break key or
// a fatal run error. Always returns the exit status 0.
int run_program(CalcState& state, Console& console);

}  // namespace spiraldo
