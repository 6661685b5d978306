#include "rating/range_checks.h"

#include "console/console.h"
#include "rating/warning_pause.h"
#include "state/calc_state.h"

namespace spiraldo {

namespace {

// The warning of the first limit that the values pass over, or none.
const char* first_warning(const CalcState& state) {
    if (state.core_section > 0 && state.core_section < 2.6f) return warning::section_too_small;
    if (state.core_section > 55) return warning::section_too_large;
    if (state.entered_power > 0 && state.entered_power < 5) return warning::power_too_small;
    if (state.entered_power > 2000) return warning::power_too_large;
    return nullptr;
}

}  // namespace

bool check_rating_limits(CalcState& state, Console& console) {
    const char* const warning_line = first_warning(state);
    if (warning_line == nullptr) return true;

    // Reset, so that a later answer of 0 really means "to be found".
    state.entered_power = 0;
    state.transformer_power = 0;
    state.core_section = 0;
    console.print_line(warning_line);
    warning_pause(state, console);
    return false;
}

}  // namespace spiraldo
