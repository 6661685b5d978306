#pragma once

#include "console/console.h"

namespace spiraldo {

struct CalcState;

// The results report on the device chosen.
void write_report(CalcState& state, Console& console, ReportDevice device);

}  // namespace spiraldo
