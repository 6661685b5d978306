#include "design/prepare_report.h"

namespace spiraldo {

// Still to come: the fill factor and the output choice.
ReportDevice prepare_report(CalcState&, Console&) { return ReportDevice::screen; }

}  // namespace spiraldo
