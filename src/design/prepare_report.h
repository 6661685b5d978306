#pragma once

#include "console/console.h"

namespace spiraldo {

struct CalcState;

// The short pause, the completed core section and turns per volt, the fill
// factor and the choice of the device for the report.
ReportDevice prepare_report(CalcState& state, Console& console);

// A core section of 0 or less is completed from transformer_power (rounded
// half up to tenths of a cm2); turns_per_volt = 44 / core_section.
void complete_core_section(CalcState& state);

// The fill-factor question on a cleared screen with "1.3" offered, asked
// until the number is 1 or more; a number outside 1.2 to 3 is confirmed, and
// "N" or "n" there asks the question again.
void ask_fill_factor(CalcState& state, Console& console);

// "S" or "s" choose the printer, any other answer the screen.
ReportDevice ask_output_device(CalcState& state, Console& console);

}  // namespace spiraldo
