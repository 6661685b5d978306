#pragma once
// The number type. Every field is a float; a formula is worked out in long
// double (64-bit significand) and rounded to float only when it is stored.
// Each store is checked, so that no infinity or NaN ever reaches a field.

#include <cfloat>
#include <cmath>
#include <source_location>

#include "state/run_error.h"

namespace spiraldo {

static_assert(LDBL_MANT_DIG == 64, "the results are exact only with an 80-bit long double (x86-64)");
static_assert(FLT_MANT_DIG == 24 && FLT_MAX_EXP == 128, "fields are IEEE 754 single precision");

using Wide = long double;

// Values at or beyond this magnitude round to infinity as a float
// (the midpoint between FLT_MAX and 2^128 rounds to even, which is 2^128).
inline constexpr Wide float_overflow_threshold = 0x1p128L - 0x1p103L;

// Rounds a wide result to the nearest float, raising "Overflow" when it is too large.
inline float to_float(Wide value, std::source_location where = std::source_location::current()) {
    if (std::isnan(value)) raise_run_error(message::illegal_call, where);
    if (std::fabs(value) >= float_overflow_threshold) raise_run_error(message::overflow, where);
    return static_cast<float>(value);
}

// Stores a wide result into a field.
inline void store(float& field, Wide value, std::source_location where = std::source_location::current()) {
    field = to_float(value, where);
}

// a / b, raising "Divisione per zero" for a zero divisor.
inline Wide divide(Wide a, Wide b, std::source_location where = std::source_location::current()) {
    if (b == 0) raise_run_error(message::division_by_zero, where);
    return a / b;
}

// The square root, raising "Chiamata di funzione non lecita" for a negative argument.
inline Wide square_root(Wide x, std::source_location where = std::source_location::current()) {
    if (x < 0) raise_run_error(message::illegal_call, where);
    return std::sqrt(x);
}

// Rounding toward minus infinity to a whole number.
inline Wide floor_of(Wide x) { return std::floor(x); }

// The square root of 3 in extended precision, as the formulas use it.
inline Wide sqrt3() { return std::sqrt(Wide{3}); }

}  // namespace spiraldo
