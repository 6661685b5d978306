#include "console/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace spiraldo {

namespace {

constexpr int significant_digits = 7;

// Seventeen significant digits, correctly rounded, decide the seventh digit
// unless they read ...5000000000 after it: then the rounding may have come up
// from below the half, and the exact expansion (at most 112 significant digits
// for a float) decides.
constexpr int quick_precision = 16;
constexpr int exact_precision = 120;

struct Decimal {
    char digits[significant_digits + 1];  // d1 ... dn, not terminated
    int count;                            // n
    int point;                            // p: the value is 0.d1...dn x 10^p
};

struct Expansion {
    char digits[exact_precision + 1];
    int exponent;  // of the first digit
};

// The leading decimal digits of a positive value, rounded at the last one.
Expansion expand(double magnitude, int precision) {
    char text[exact_precision + 16];  // room for the terminator too
    const auto result =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, precision);
    *result.ptr = '\0';  // text is d.ddd...e±XX
    Expansion expansion{};
    int length = 0;
    const char* cursor = text;
    for (; cursor < result.ptr && *cursor != 'e'; ++cursor) {
        if (*cursor != '.') expansion.digits[length++] = *cursor;
    }
    expansion.exponent = std::atoi(cursor + 1);
    return expansion;
}

bool may_hide_a_digit_below_the_half(const Expansion& quick) {
    if (quick.digits[significant_digits] != '5') return false;
    for (int i = significant_digits + 1; i <= quick_precision; ++i)
        if (quick.digits[i] != '0') return false;
    return true;
}

// Rounds the exact expansion of a positive value half up to 7 significant digits.
Decimal round_to_seven_digits(double magnitude) {
    Expansion digits = expand(magnitude, quick_precision);
    if (may_hide_a_digit_below_the_half(digits)) digits = expand(magnitude, exact_precision);
    const char* expansion = digits.digits;
    const int exponent = digits.exponent;

    Decimal decimal{};
    decimal.point = exponent + 1;
    for (int i = 0; i < significant_digits; ++i) decimal.digits[i] = expansion[i];
    decimal.count = significant_digits;

    if (expansion[significant_digits] >= '5') {
        int i = significant_digits - 1;
        while (i >= 0 && decimal.digits[i] == '9') decimal.digits[i--] = '0';
        if (i >= 0) {
            ++decimal.digits[i];
        } else {
            decimal.digits[0] = '1';  // 9999999.7 becomes 1E+07: one decade up
            for (int j = 1; j < significant_digits; ++j) decimal.digits[j] = '0';
            ++decimal.point;
        }
    }
    while (decimal.count > 1 && decimal.digits[decimal.count - 1] == '0') --decimal.count;
    return decimal;
}

void append_exponent(std::string& out, int exponent) {
    out += 'E';
    out += exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
}

}  // namespace

std::string format_number(float value) {
    std::string out;
    out.reserve(16);
    out += std::signbit(value) && value != 0 ? '-' : ' ';
    if (value == 0) {
        out += '0';
        return out;
    }

    const Decimal d = round_to_seven_digits(std::fabs(static_cast<double>(value)));
    const int n = d.count;
    const int p = d.point;

    if (p <= 7 && p - n >= -7) {
        if (p >= n) {
            out.append(d.digits, n);
            out.append(p - n, '0');
        } else if (p > 0) {
            out.append(d.digits, p);
            out += '.';
            out.append(d.digits + p, n - p);
        } else {
            out += '.';
            out.append(-p, '0');
            out.append(d.digits, n);
        }
    } else {
        out += d.digits[0];
        if (n > 1) {
            out += '.';
            out.append(d.digits + 1, n - 1);
        }
        append_exponent(out, p - 1);
    }
    return out;
}

std::string number_to_text(float value) { return format_number(value); }

}  // namespace spiraldo
