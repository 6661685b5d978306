#pragma once

#include "console/console.h"

namespace spiraldo {

struct CalcState;

// The short pause, the completed core section and turns per volt, the fill
// factor and the choice of the device for the report.
ReportDevice prepare_report(CalcState& state, Console& console);

}  // namespace spiraldo
