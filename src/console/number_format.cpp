#include "console/number_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace spiraldo {

namespace {

constexpr int significant_digits = 7;

// The library's expansion, for the values below the integer path's range.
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

// Rounds the decimal expansion that the library writes half up to 7 significant digits.
Decimal round_expansion_to_seven_digits(double magnitude) {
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

__extension__ typedef unsigned __int128 uint128;

constexpr std::array<uint128, 32> powers_of_ten = [] {
    std::array<uint128, 32> powers{};
    uint128 power = 1;
    for (uint128& p : powers) {
        p = power;
        power *= 10;
    }
    return powers;
}();

// The first eight significant digits of a positive float's exact value, cut
// (not rounded), worked out in integers: the value is m x 2^e with m below
// 2^24, and floor(value x 10^k) is a shift or a division of m x 10^k or of
// m x 2^e, all within 128 bits for normal values from 2^-79 up. Gives false
// for the values outside that range (below about 1.7E-24).
bool leading_eight_digits(float magnitude, std::uint32_t& eight, int& point) {
    std::uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>(bits >> 23) & 0xff;
    const int binary_exponent = biased - 127;  // the value lies in [2^b, 2^(b+1))
    if (biased == 0 || biased == 0xff || binary_exponent < -79) return false;
    const std::uint64_t mantissa = (bits & 0x7fffffu) | 0x800000u;
    const int e = binary_exponent - 23;  // the value is mantissa x 2^e

    // floor(b x log10 2), exact over the whole float range: the value's decimal
    // exponent is d or d + 1, so the value x 10^(7 - d) lies in [10^7, 10^9).
    int d = (binary_exponent * 1233) >> 12;
    const int k = 7 - d;
    uint128 scaled;
    if (k >= 0) {
        const uint128 n = mantissa * powers_of_ten[k];  // k at most 31: below 2^128
        scaled = e >= 0 ? n << e : n >> -e;
    } else {
        // At 10^8 and above e is positive and the value an integer below 2^128.
        const uint128 n = static_cast<uint128>(mantissa) << e;
        const uint128 divisor = powers_of_ten[-k];
        if (n >> 64 == 0) {
            scaled = static_cast<std::uint64_t>(n) / static_cast<std::uint64_t>(divisor);
        } else {
            scaled = n / divisor;
        }
    }
    if (scaled >= 100000000u) {
        scaled /= 10;  // floor(floor(x) / 10) is floor(x / 10)
        ++d;
    }
    eight = static_cast<std::uint32_t>(scaled);
    point = d + 1;
    return true;
}

// Rounds the exact expansion of a positive value half up to 7 significant
// digits: the 8th digit alone decides, so the cut eight digits are enough.
// The integer path covers every value a calculation prints; the library's
// expansion the tiny rest.
Decimal round_to_seven_digits(float value) {
    std::uint32_t eight;
    int point;
    if (leading_eight_digits(value, eight, point)) {
        std::uint32_t seven = eight / 10 + (eight % 10 >= 5 ? 1 : 0);
        if (seven == 10000000u) {  // 9999999.7 becomes 1E+07: one decade up
            seven = 1000000u;
            ++point;
        }
        Decimal decimal{};
        decimal.point = point;
        for (int i = significant_digits - 1; i >= 0; --i) {
            decimal.digits[i] = static_cast<char>('0' + seven % 10);
            seven /= 10;
        }
        decimal.count = significant_digits;
        while (decimal.count > 1 && decimal.digits[decimal.count - 1] == '0') --decimal.count;
        return decimal;
    }
    return round_expansion_to_seven_digits(static_cast<double>(value));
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
    // At most 13 characters (-1.234568E+38): no allocation.
    std::string out;
    out += std::signbit(value) && value != 0 ? '-' : ' ';
    if (value == 0) {
        out += '0';
        return out;
    }

    const Decimal d = round_to_seven_digits(std::fabs(value));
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
