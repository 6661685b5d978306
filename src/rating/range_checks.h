#pragma once
// The limits of the rating: 5 VA to 2 kVA, a core section of 2.6 to 55 cm².

namespace spiraldo {

struct CalcState;
class Console;

namespace warning {
inline constexpr const char* section_too_small = "     VALORE MINIMO  2.6  CM       ";
inline constexpr const char* section_too_large = "      VALORE MASSIMO  55 CM         ";
inline constexpr const char* power_too_small = "   VALORE MINIMO 5 VA (W)    ";
inline constexpr const char* power_too_large = "    VALORE MASSIMO  2 KVA (2KW)        ";
}  // namespace warning

// Tests core_section and entered_power against the limits; a value of 0 or
// less is one to be found and always passes. Returns true when accepted.
// A refusal sets entered_power, transformer_power and core_section to 0,
// prints its warning on the line at the cursor and pauses; the question
// named by entry_step is then asked again where the cursor stands.
bool check_rating_limits(CalcState& state, Console& console);

}  // namespace spiraldo
