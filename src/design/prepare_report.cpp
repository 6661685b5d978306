/*
 * Settles what the report needs before it is written: the pause comes first, then the core section
 * and turns per volt, the fill factor and the output device. Results go into the shared state,
 * except the device, which is returned.
 */
#include "design/prepare_report.h"

#include "console/number_reading.h"
#include "rating/warning_pause.h"
#include "state/calc_state.h"
#include "state/number.h"

namespace spiraldo {

namespace {

constexpr const char* fill_factor_question = "MOLTIPLICATORE CALCOLO INGOMBRO  AVVOLGIMENTI   <1.2 - 3>";
constexpr const char* default_fill_factor = "1.3";

bool is_refusal(const std::string& answer) { return answer == "N" || answer == "n"; }

}  // namespace

ReportDevice prepare_report(CalcState& state, Console& console) {
    // With the entry complete the pause is the short one (301 counts); the end
    // of the secondary entry stays on the screen meanwhile.
    state.entry_step = 1100;
    warning_pause(state, console);
    complete_core_section(state);
    ask_fill_factor(state, console);
    return ask_output_device(state, console);
}

void complete_core_section(CalcState& state) {
    if (state.core_section <= 0) {
        const float raw_section = to_float(square_root(state.transformer_power) * 1.15f);
        // A power of 150 gives about 14.08, so 141.3 is cut to 141 and the section is 14.1.
        store(state.core_section, floor_of(Wide{raw_section} * 10 + 0.5L) / 10);
    }
    // Comes after the completion above, since a section still at 0 would be the divisor; 14.1
    // gives about 3.12 turns per volt.
    store(state.turns_per_volt, divide(44, state.core_section));
}

void ask_fill_factor(CalcState& state, Console& console) {
    for (;;) {
        console.clear_screen();
        console.print_text(fill_factor_question);
        console.print_text("= ");
        state.answer_text = default_fill_factor;
        console.ask_defaulted(state.answer_text, state.reply_text, true);
        state.fill_factor = text_to_number(state.answer_text);
        // An answer with no number reads as 0 and is asked again here, without a confirmation; so
        // is 0.9, while 1.1 goes on to be confirmed.
        if (state.fill_factor < 1) continue;

        // Both sides are floats, so a typed 1.2 equals 1.2f and needs no confirmation.
        if (state.fill_factor < 1.2f || state.fill_factor > 3.0f) {
            console.end_line();
            console.print_text("CONFERMI FAT.INGOMBRO = ");
            console.print_number(state.fill_factor);
            console.print_text(" <S/N>?");
            state.answer_text = console.ask_text("");
            console.end_line();
            // A refusal asks for the fill factor again, as the voltage
            // confirmation of the taps asks for the tap again.
            if (is_refusal(state.answer_text)) continue;
        }
        return;
    }
}

ReportDevice ask_output_device(CalcState& state, Console& console) {
    console.end_line();
    console.print_text("STAMPANTE O VIDEO ? <S/V> ");
    state.answer_text = "V";
    console.ask_defaulted(state.answer_text, state.reply_text, false);
    if (state.answer_text == "S" || state.answer_text == "s") return ReportDevice::printer;
    return ReportDevice::screen;
}

}  // namespace spiraldo
