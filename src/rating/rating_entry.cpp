#include "rating/rating_entry.h"

#include "console/console.h"
#include "rating/efficiency.h"
#include "rating/range_checks.h"
#include "state/calc_state.h"
#include "state/number.h"

namespace spiraldo {

namespace {

constexpr int primary_power_row = 8;
constexpr int secondary_power_row = 10;
constexpr int core_section_row = 12;

// The section in cm² that carries 1 VA, as a 32-bit constant (1.14999998).
constexpr float section_factor = 1.15f;

// A rating question is the recovery point of the run while it is in force:
// a run error starts it again from its own row, with no warning, and what is
// already stored stays. Refusals are handled inside the question, which is
// then asked again where the cursor stands, below the warning.
template <typename Question>
void ask_with_recovery(Console& console, int row, Question question) {
    for (;;) {
        try {
            console.set_cursor_row(row);
            question();
            return;
        } catch (const RunError&) {
            continue;
        }
    }
}

// The rating and the efficiency at it, looked up twice: the second lookup is
// at the power the first one left, the rating times the first efficiency.
void look_up_rating_twice(CalcState& state) {
    rating_efficiency(state);
    interpolate_efficiency(state);
}

void primary_power_question(CalcState& state, Console& console) {
    ask_with_recovery(console, primary_power_row, [&] {
        do {
            state.entered_power = console.ask_number("POTENZA PRIMARIA =VA ");
            if (state.entered_power > 0) {
                state.transformer_power = state.entered_power;
                // The typed power is the whole transformer's; the rating is per column.
                if (is_three_phase(state)) store(state.transformer_power, Wide{state.transformer_power} / 3);
            }
            state.entry_step = 1;
        } while (!check_rating_limits(state, console));
        look_up_rating_twice(state);
    });
}

void secondary_power_question(CalcState& state, Console& console) {
    ask_with_recovery(console, secondary_power_row, [&] {
        do {
            state.entered_power = console.ask_number("POTENZA SECONDARIO =VA ");
            if (state.entered_power > 0) {
                const float rating_before = state.transformer_power;
                try {
                    // One lookup, at the whole secondary power, before the check.
                    state.transformer_power = state.entered_power;
                    rating_efficiency(state);
                    // The quotient cut to tenths, plus half a VA.
                    store(state.transformer_power,
                          floor_of(divide(Wide{state.entered_power} * 10, state.efficiency) + 5) / 10);
                    if (is_three_phase(state)) store(state.transformer_power, Wide{state.transformer_power} / 3);
                } catch (const RunError&) {
                    // A rating too large for the number type: the question starts
                    // again, and the secondary power itself must not be left
                    // standing as the rating of the transformer.
                    state.transformer_power = rating_before;
                    throw;
                }
            }
            state.entry_step = 2;
        } while (!check_rating_limits(state, console));
    });
}

void core_section_question(CalcState& state, Console& console) {
    ask_with_recovery(console, core_section_row, [&] {
        do {
            console.print_text("SEZIONE NUCLEO");
            if (is_three_phase(state)) console.print_text(" DI COLONNA ");
            state.core_section = console.ask_number("= CMq ");
            if (state.core_section > 0) {
                // The power of one column: (section / 1.15)² cut to tenths, plus half a VA.
                const Wide root = Wide{state.core_section} / section_factor;
                store(state.entered_power, floor_of(root * root * 10 + 5) / 10);
                state.transformer_power = state.entered_power;
            }
            state.entry_step = 3;
        } while (!check_rating_limits(state, console));
        look_up_rating_twice(state);
    });
}

}  // namespace

void enter_rating(CalcState& state, Console& console) {
    console.clear_screen();
    console.end_line();
    console.end_line();
    console.print_line("DARE I VALORI < ZERO SE INCOGNITI >");

    // The first positive power settles the rating; otherwise the next question.
    primary_power_question(state, console);
    if (state.entered_power > 0) return;
    secondary_power_question(state, console);
    if (state.entered_power > 0) return;
    core_section_question(state, console);
}

}  // namespace spiraldo
