#include "rating/rating_entry.h"

namespace spiraldo {

// Still to come: the rating questions. Until they are built the run goes
// straight on to the primary taps with the rating left to be found.
void enter_rating(CalcState&, Console&) {}

}  // namespace spiraldo
