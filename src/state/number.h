#pragma once
// The number type. Every field is a float; a formula is worked out in the
// wide type, the x87's extended precision (a 64-bit significand, each result
// rounded half to even), and rounded to float only when it is stored. Each
// store is checked, so that no infinity or NaN ever reaches a field.
//
// Where long double is the x87's own format, Wide is long double and the
// hardware does the work; everywhere else (and wherever the build sets
// SPIRALDO_PORTABLE_WIDE) it is Extended, which rounds every operation to the
// same 64 bits in software, so that every target prints the same figures.

#include <cfloat>
#include <cmath>
#include <limits>
#include <source_location>

#include "state/extended.h"
#include "state/run_error.h"

namespace spiraldo {

static_assert(std::numeric_limits<float>::is_iec559 && FLT_RADIX == 2 && FLT_MANT_DIG == 24 && FLT_MAX_EXP == 128 &&
                  FLT_MIN_EXP == -125 && sizeof(float) == 4,
              "SPIRALDO needs float to be IEEE 754 binary32: every field and every figure is one");

#if !defined(SPIRALDO_PORTABLE_WIDE) && LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && LDBL_MIN_EXP == -16381
// The x87's 80-bit format, which rounds to nearest unless a program asks
// otherwise; this one never does.
static_assert(std::numeric_limits<long double>::round_style == std::round_to_nearest);
using Wide = long double;
inline constexpr Wide float_overflow_threshold = 0x1p128L - 0x1p103L;
#else
using Wide = Extended;
inline constexpr Wide float_overflow_threshold = Extended::from_parts(false, 0xffffff8000000000u, 127);
#endif
// float_overflow_threshold: values at or beyond it round to infinity as a
// float (the midpoint between FLT_MAX and 2^128 rounds to even, which is
// 2^128): 2^128 - 2^103.

// Whether a wide value is too large to be stored as a float.
inline bool beyond_float_range(Wide value) {
    using std::fabs;
    return fabs(value) >= float_overflow_threshold;
}

// Rounds a wide result to the nearest float, raising "Overflow" when it is too large.
inline float to_float(Wide value, std::source_location where = std::source_location::current()) {
    using std::isnan;
    if (isnan(value)) raise_run_error(message::illegal_call, where);
    if (beyond_float_range(value)) raise_run_error(message::overflow, where);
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
    using std::sqrt;
    if (x < 0) raise_run_error(message::illegal_call, where);
    return sqrt(x);
}

// Rounding toward minus infinity to a whole number.
inline Wide floor_of(Wide x) {
    using std::floor;
    return floor(x);
}

// The square root of 3 in extended precision, as the formulas use it.
inline Wide sqrt3() {
    using std::sqrt;
    return sqrt(Wide{3});
}

}  // namespace spiraldo
