#include "windings/primary_taps.h"

namespace spiraldo {

// Still to come: the primary tap questions.
void enter_primary_taps(CalcState&, Console&) {}

}  // namespace spiraldo
