#include "console/number_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace spiraldo {

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
              "SPIRALDO needs float to be IEEE 754 binary32: its bits are read as such here");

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

// An unsigned integer below 2^128 in four 32-bit limbs, the least significant
// first: the products and quotients of the integer path below, with only the
// 32 x 32 -> 64 bit arithmetic that every target has.
struct Limbs {
    std::uint32_t limb[4] = {0, 0, 0, 0};
};

constexpr std::uint32_t billion = 1000000000u;
constexpr std::uint32_t small_powers_of_ten[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, billion};

constexpr auto powers_of_five = [] {
    std::array<std::uint64_t, 28> powers{};  // 5^27 < 2^64
    std::uint64_t power = 1;
    for (std::uint64_t& p : powers) {
        p = power;
        power *= 5;
    }
    return powers;
}();

void multiply_by(Limbs& n, std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : n.limb) {
        const std::uint64_t product = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
}

void divide_by(Limbs& n, std::uint32_t divisor) {  // floor(n / divisor)
    std::uint64_t remainder = 0;
    for (int i = 3; i >= 0; --i) {
        const std::uint64_t part = remainder << 32 | n.limb[i];
        n.limb[i] = static_cast<std::uint32_t>(part / divisor);
        remainder = part % divisor;
    }
}

// n x 10^k, or floor(n / 10^k), nine decimal places at a time:
// floor(floor(x / a) / b) is floor(x / (a b)).
void scale_by_power_of_ten(Limbs& n, int k, bool up) {
    for (; k > 0; k -= 9) {
        const std::uint32_t factor = k >= 9 ? billion : small_powers_of_ten[k];
        if (up) {
            multiply_by(n, factor);
        } else {
            divide_by(n, factor);
        }
    }
}

// m x 2^shift, or floor(m / 2^-shift), for m below 2^24 and a result below 2^128.
Limbs shifted(std::uint32_t m, int shift) {
    Limbs n;
    if (shift >= 0) {
        const int limb = shift / 32, bit = shift % 32;
        n.limb[limb] = m << bit;
        if (bit != 0 && limb + 1 < 4) n.limb[limb + 1] = m >> (32 - bit);
    } else if (shift > -32) {
        n.limb[0] = m >> -shift;
    }
    return n;
}

// The low 32 bits of floor(n / 2^shift), 0 <= shift < 128.
std::uint32_t low_bits_after_shift(const Limbs& n, int shift) {
    const int limb = shift / 32, bit = shift % 32;
    std::uint32_t low = n.limb[limb] >> bit;
    if (bit != 0 && limb + 1 < 4) low |= n.limb[limb + 1] << (32 - bit);
    return low;
}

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
    std::uint32_t scaled;
    // 10^k is 5^k x 2^k: the power of five in 64 bits, the power of two a shift.
    const int shift = e + k;
    if (k >= 0 && k <= 17 && shift > -64) {
        // 2^24 x 5^17 < 2^64: values down to about 1E-10.
        const std::uint64_t n = mantissa * powers_of_five[k];
        scaled = static_cast<std::uint32_t>(shift >= 0 ? n << shift : n >> -shift);
    } else if (k < 0 && -k <= 27 && shift >= 0 && shift <= 40) {
        // m x 2^e / 10^-k is (m x 2^(e + k)) / 5^-k, e + k being at least 3 from
        // 10^8 up: values up to about 1E+24.
        scaled = static_cast<std::uint32_t>((mantissa << shift) / powers_of_five[-k]);
    } else if (k >= 0) {
        // k at most 31: mantissa x 10^k is below 2^128. Up to 10^8 the
        // exponent e is below 4, so a positive one shifts a product below 10^9.
        Limbs n = shifted(static_cast<std::uint32_t>(mantissa), 0);
        scale_by_power_of_ten(n, k, true);
        if (e >= 0) {
            scaled = low_bits_after_shift(n, 0) << e;
        } else {
            scaled = low_bits_after_shift(n, -e);
        }
    } else {
        // At 10^8 and above e is positive and the value an integer below 2^128.
        Limbs n = shifted(static_cast<std::uint32_t>(mantissa), e);
        scale_by_power_of_ten(n, -k, false);
        scaled = n.limb[0];
    }
    if (scaled >= 100000000u) {
        scaled /= 10;  // floor(floor(x) / 10) is floor(x / 10)
        ++d;
    }
    eight = scaled;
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
