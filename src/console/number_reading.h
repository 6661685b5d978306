#pragma once
// Reading a number from a typed line or a text.

#include <cstddef>
#include <string_view>

namespace spiraldo {

struct NumberScan {
    bool found = false;       // a number stands at the start of the text
    bool overflow = false;    // it is too large for a float
    float value = 0;          // the number, rounded to a float (0 when not found)
    std::size_t end = 0;      // where reading stopped, blanks after the number passed over
};

// Blanks, tabs and line feeds are ignored wherever they stand; the number is
// an optional sign, digits with at most one point and an optional exponent
// (E or D, either case). The value is read in double precision, then rounded.
NumberScan scan_number(std::string_view text);

// The number at the start of the text, 0 when there is none; a number too
// large for a float raises the run error "Overflow".
float text_to_number(std::string_view text);

}  // namespace spiraldo
