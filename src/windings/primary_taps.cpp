#include "windings/primary_taps.h"

#include "console/console.h"
#include "state/calc_state.h"

namespace spiraldo {

namespace {

// Taps above this voltage have to be confirmed.
constexpr float confirmation_above = 380;
// A tap of this voltage or less closes the list.
constexpr float closing_at_most = 5;
// The first tap has to reach this voltage, or the whole list is asked again.
constexpr float first_tap_at_least = 6;

constexpr int highest_tap = 9;

void print_header(const CalcState& state, Console& console) {
    if (is_three_phase(state)) {
        console.print_line("TENSIONI PRIMARIE DI FASE < ZERO = FINE >");
        console.end_line();
    } else {
        console.end_line();
        console.print_line("TENSIONI PRIMARIE < ZERO PER FINIRE >");
        console.end_line();
    }
}

// The confirmation of a tap above 380 V; false when the user refuses it.
bool confirmed(CalcState& state, Console& console, float voltage) {
    console.end_line();
    console.print_text("CONFERMI TENS.= ");
    console.print_number(voltage);
    console.print_text(" <S/N>?");
    state.answer_text = console.ask_text("");
    return state.answer_text != "N" && state.answer_text != "n";
}

}  // namespace

void enter_primary_taps(CalcState& state, Console& console) {
    // Below the rating questions, which stay on the screen. From here on a run
    // error anywhere in the run comes back to this point (the main sequence).
    console.set_cursor_row(14);
    print_header(state, console);

    int k = 1;
    do {
        k = 1;
        for (;;) {
            console.print_text("V");
            console.print_number(static_cast<float>(k));
            console.print_text("= ");
            float& tap = state.primary_voltages[static_cast<std::size_t>(k)];
            tap = console.ask_number("");
            // A refused confirmation asks the same tap again; the new answer
            // replaces the refused one.
            if (tap > confirmation_above && !confirmed(state, console, tap)) continue;
            if (tap <= closing_at_most) break;
            if (++k > highest_tap) break;
        }
        // A closing value as the first tap, or a first tap below 6, asks the
        // whole list again below what is shown, without the header.
    } while (state.primary_voltages[1] < first_tap_at_least);

    // After nine taps element 10 is the 0 V end of the list. A report
    // abandoned after it ordered the taps may have left an old tap there.
    if (k > highest_tap) state.primary_voltages[highest_tap + 1] = 0;
    state.primary_end = static_cast<float>(k);
}

}  // namespace spiraldo
