#include "windings/secondary_windings.h"

#include <cstddef>

#include "console/console.h"
#include "console/number_format.h"
#include "console/number_reading.h"
#include "rating/efficiency.h"
#include "rating/warning_pause.h"
#include "state/calc_state.h"
#include "state/number.h"

namespace spiraldo {

namespace {

// The most that the secondary windings together may take, in VA.
constexpr float power_sum_limit = 2000;

constexpr int highest_winding = 9;

std::size_t at(int k) { return static_cast<std::size_t>(k); }

void print_header(const CalcState& state, Console& console) {
    if (is_three_phase(state)) {
        console.print_line("TENSIONI-CORRENTI SECONDARIE DI FASE");
        console.print_line("<ZERO PER FINIRE>");
    } else {
        console.print_line("TENSIONI-CORRENTI SECONDARIE <0=FINE>");
    }
    console.end_line();
}

// A rating that was not given is derived from the sum of the windings.
void derive_rating(CalcState& state) {
    if (state.transformer_power > 0) return;
    state.lookup_power = state.secondary_power_sum;
    interpolate_efficiency(state);
    store(state.transformer_power,
          floor_of(divide(state.secondary_power_sum, state.efficiency) + Wide{0.5}));
}

}  // namespace

bool ask_secondary_current(CalcState& state, Console& console, int k) {
    float& current = state.secondary_currents[at(k)];
    if (state.transformer_power <= 0) {
        // The rating is still to be found: the current is typed freely, and a
        // text that is not a number gives 0.
        state.current_text = console.ask_text("");
        current = text_to_number(state.current_text);
        return false;
    }

    // The proposal uses up all the power still available, cut to tenths.
    store(state.entered_power, Wide{state.transformer_power} * state.efficiency);
    store(current, divide(Wide{state.entered_power} - state.secondary_power_sum, state.secondary_voltages[at(k)]));
    if (is_three_phase(state)) store(current, divide(current, sqrt3()));
    store(current, floor_of(Wide{current} * 10) / 10);

    if (current == 0) {
        // No power is left: the list ends without this winding.
        state.secondary_voltages[at(k)] = 0;
        return true;
    }

    state.answer_text = number_to_text(current);
    console.ask_defaulted(state.answer_text, state.reply_text, true);
    // An empty answer accepts the proposal and ends the list with this winding.
    if (state.reply_text.empty()) return true;
    current = text_to_number(state.answer_text);
    return false;
}

void enter_secondary_windings(CalcState& state, Console& console) {
    print_header(state, console);
    state.secondary_power_sum = 0;

    int k = 1;
    while (k <= highest_winding) {
        float& voltage = state.secondary_voltages[at(k)];
        console.print_text("V");
        console.print_number(static_cast<float>(k));
        console.print_text("= ");
        voltage = console.ask_number("");

        if (voltage > 0) {
            console.print_text("A");
            console.print_number(static_cast<float>(k));
            console.print_text("=");
            if (ask_secondary_current(state, console, k)) {
                // The list ends here. A winding that an earlier pass of this
                // step (before a run error) stored in the next element must not
                // be taken for one more winding of this list: the report stops
                // at the first voltage of 0. Element k + 1 is at most element 10.
                state.secondary_voltages[at(k + 1)] = 0;
                return;
            }
            if (state.secondary_currents[at(k)] == 0) voltage = 0;
        }

        // A first winding of 0 V, or with no current, is asked again.
        if (state.secondary_voltages[1] == 0) continue;
        // A voltage of 0 or less closes the list and adds nothing to the sum.
        if (voltage <= 0) break;

        store(state.line_current, state.secondary_currents[at(k)]);
        if (is_three_phase(state)) {
            store(state.line_current, sqrt3() * state.line_current);
            store(state.line_current, floor_of(Wide{state.line_current} * 10) / 10);
        }

        // A refused winding is asked again with the sum as it was before it.
        const float sum_before = state.secondary_power_sum;
        store(state.secondary_power_sum, Wide{state.secondary_power_sum} + Wide{voltage} * state.line_current);
        if (state.secondary_power_sum > power_sum_limit) {
            console.print_line("  POTENZA SECONDARIA > 2 KVA   ");
            warning_pause(state, console);
            state.secondary_power_sum = sum_before;
            continue;
        }
        if (state.transformer_power > 0 && state.secondary_power_sum > state.entered_power) {
            console.print_text("  POTENZA SEC.>");
            console.print_number(to_float(Wide{state.efficiency} * 100));
            console.print_line(" % PRIM.");
            warning_pause(state, console);
            state.secondary_power_sum = sum_before;
            continue;
        }
        ++k;
    }
    derive_rating(state);
}

}  // namespace spiraldo
