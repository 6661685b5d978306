#pragma once
// The pause that leaves a warning on the screen before the dialogue goes on.

namespace spiraldo {

struct CalcState;
class Console;

// Counts from 0 while the count is at most 1400 - entry_step: 1400 counts
// after a refusal at the primary power question, 301 before the fill factor.
void warning_pause(CalcState& state, Console& console);

}  // namespace spiraldo
