#include "design/report.h"

namespace spiraldo {

// Still to come: the report.
void write_report(CalcState&, Console&, ReportDevice) {}

}  // namespace spiraldo
