#pragma once

namespace spiraldo {

struct CalcState;
class Console;

// Up to nine primary tap voltages from row 14, closed by a value of 5 or less.
void enter_primary_taps(CalcState& state, Console& console);

}  // namespace spiraldo
