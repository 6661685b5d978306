#pragma once

#include "console/console.h"

namespace spiraldo {

struct CalcState;

// The results report on the device chosen: the heading, one line for every
// primary section (from the highest down) and every secondary winding, the
// window area, and on the screen the wait for a line; on the printer the
// report is one job, handed over at its end. A run error abandons it with
// transformer_power and copper_area put back as they were before it began,
// and goes on to the caller; a report abandoned on the printer abandons its
// job and shows the error's message on row 1 of the screen.
void write_report(CalcState& state, Console& console, ReportDevice device);

}  // namespace spiraldo
