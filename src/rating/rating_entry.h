#pragma once

namespace spiraldo {

struct CalcState;
class Console;

// The power and core-section questions, with their range checks and the
// efficiency lookups; each question is the recovery point while it is asked.
void enter_rating(CalcState& state, Console& console);

}  // namespace spiraldo
