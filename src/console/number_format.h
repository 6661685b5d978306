#pragma once
// The free number format: at most 7 significant digits, a blank or a minus
// sign in front, no zero before the point, exponent form outside the fixed range.

#include <string>

namespace spiraldo {

// The text of a value with its leading blank or minus sign and no blank after it.
std::string format_number(float value);

// The same text, used to turn a number into the default of a question.
std::string number_to_text(float value);

}  // namespace spiraldo
