#include "windings/secondary_windings.h"

namespace spiraldo {

// Still to come: the secondary winding questions.
void enter_secondary_windings(CalcState&, Console&) {}

}  // namespace spiraldo
