#include "rating/warning_pause.h"

#include <cmath>

#include "console/console.h"
#include "state/calc_state.h"
#include "state/number.h"

namespace spiraldo {

void warning_pause(CalcState& state, Console& console) {
    store(state.pause_limit, Wide{1400} - state.entry_step);
    // The loop adds 1 to a counter from 0 for as long as it is at most the
    // limit: a whole-number limit L makes L + 1 counts.
    const long counts = state.pause_limit < 0 ? 0 : static_cast<long>(std::floor(state.pause_limit)) + 1;
    console.pause(counts);
}

}  // namespace spiraldo
