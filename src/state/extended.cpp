#include "state/extended.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace spiraldo {

namespace {

// An unsigned 128-bit integer as two 64-bit halves: the exact intermediate
// of a sum, a product, a quotient or a root before it is rounded.
struct U128 {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
};

bool operator<(U128 a, U128 b) { return a.high != b.high ? a.high < b.high : a.low < b.low; }
bool is_zero(U128 a) { return (a.high | a.low) == 0; }

U128 add(U128 a, U128 b) {  // the sum below 2^128
    const std::uint64_t low = a.low + b.low;
    return {a.high + b.high + (low < a.low ? 1 : 0), low};
}

U128 subtract(U128 a, U128 b) {  // a >= b
    return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
}

U128 shift_left(U128 a, int n) {  // 0 <= n < 128
    if (n == 0) return a;
    if (n >= 64) return {a.low << (n - 64), 0};
    return {(a.high << n) | (a.low >> (64 - n)), a.low << n};
}

// Shifts right by n, jamming every bit shifted out into the lowest bit: a
// value that lay between two steps of the result stays off every rounding
// boundary, which is all that the rounding needs to know of the bits lost.
U128 shift_right_jamming(U128 a, int n) {
    if (n <= 0) return a;
    if (n >= 128) return {0, is_zero(a) ? 0u : 1u};
    U128 shifted;
    std::uint64_t lost;
    if (n == 64) {
        shifted = {0, a.high};
        lost = a.low;
    } else if (n > 64) {
        shifted = {0, a.high >> (n - 64)};
        lost = a.low | (a.high << (128 - n));
    } else {
        shifted = {a.high >> n, (a.low >> n) | (a.high << (64 - n))};
        lost = a.low << (64 - n);
    }
    if (lost != 0) shifted.low |= 1;
    return shifted;
}

int leading_zeros(U128 a) { return a.high != 0 ? std::countl_zero(a.high) : 64 + std::countl_zero(a.low); }

// The exact 128-bit product of two 64-bit numbers, from four 32 x 32 bit products.
U128 multiply(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a_low = a & 0xffffffffu, a_high = a >> 32;
    const std::uint64_t b_low = b & 0xffffffffu, b_high = b >> 32;
    const std::uint64_t low_low = a_low * b_low;
    const std::uint64_t low_high = a_low * b_high;
    const std::uint64_t high_low = a_high * b_low;
    const std::uint64_t high_high = a_high * b_high;
    // The middle column: three terms below 2^32 each, no overflow.
    const std::uint64_t middle = (low_low >> 32) + (low_high & 0xffffffffu) + (high_low & 0xffffffffu);
    return {high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
            (middle << 32) | (low_low & 0xffffffffu)};
}

// A non-zero magnitude, exact or with jammed bits below its 128:
// bits x 2^(exponent - 127), the top bit of bits set, so that the value lies
// in [2^exponent, 2^(exponent + 1)).
struct Exact {
    bool negative;
    int exponent;
    U128 bits;
};

// Normalises bits x 2^(exponent - 127), bits not zero, by moving its top bit to bit 127.
Exact normalised(bool negative, int exponent, U128 bits) {
    const int zeros = leading_zeros(bits);
    return {negative, exponent - zeros, shift_left(bits, zeros)};
}

// The magnitude rounded half to even to `precision` bits (at most 64), or to
// fewer below 2^min_exponent, where the step stays 2^(min_exponent -
// precision + 1) (gradual underflow): whole x 2^step_exponent.
struct Rounded {
    std::uint64_t whole;
    int step_exponent;
};

Rounded round_to(const Exact& exact, int precision, int min_exponent) {
    const int exponent = exact.exponent < min_exponent ? min_exponent : exact.exponent;
    Rounded rounded{0, exponent - precision + 1};
    // The bits below the step: at least 64, since precision is at most 64.
    const long long drop = 128LL - precision + (static_cast<long long>(exponent) - exact.exponent);
    if (drop > 128) return rounded;  // below half the least step: zero
    if (drop == 128) {
        // Half the least step or more: a tie (exactly half) goes to the even zero.
        const bool tie = exact.bits.high == 0x8000000000000000u && exact.bits.low == 0;
        rounded.whole = tie ? 0 : 1;
        return rounded;
    }
    const int in_high = static_cast<int>(drop) - 64;  // 0 to 63 dropped bits of the high half
    rounded.whole = exact.bits.high >> in_high;
    const U128 rest{in_high == 0 ? 0 : exact.bits.high & ((std::uint64_t{1} << in_high) - 1), exact.bits.low};
    const U128 half = in_high == 0 ? U128{0, std::uint64_t{1} << 63} : U128{std::uint64_t{1} << (in_high - 1), 0};
    if (half < rest || (!(rest < half) && (rounded.whole & 1) != 0)) {
        if (++rounded.whole == 0) {  // 2^64: one binary place up
            rounded.whole = std::uint64_t{1} << 63;
            ++rounded.step_exponent;
        }
    }
    return rounded;
}

Extended signed_zero(bool negative) { return negative ? -Extended{} : Extended{}; }

// The nearest extended value, as the x87 rounds its results: an infinity
// past the largest finite value, a denormal below the least normal one.
Extended round_extended(const Exact& exact) {
    const Rounded rounded = round_to(exact, 64, Extended::min_normal_exponent);
    if (rounded.whole == 0) return signed_zero(exact.negative);
    const int top = 63 - std::countl_zero(rounded.whole);
    const int exponent = rounded.step_exponent + top;
    if (exponent > Extended::max_exponent) return Extended::infinity(exact.negative);
    return Extended::from_parts(exact.negative, rounded.whole << (63 - top), exponent);
}

bool magnitude_at_least(const Extended& a, const Extended& b) {  // both finite
    if (a.exponent() != b.exponent()) return a.exponent() > b.exponent();
    return a.significand() >= b.significand();
}

// The sum of two finite non-zero values.
Extended add_finite(Extended a, Extended b) {
    if (!magnitude_at_least(a, b)) std::swap(a, b);
    // The significands from bit 126 down, leaving bit 127 for the carry of a sum.
    const U128 larger{a.significand() >> 1, a.significand() << 63};
    const long long distance = static_cast<long long>(a.exponent()) - b.exponent();
    const U128 smaller = shift_right_jamming(U128{b.significand() >> 1, b.significand() << 63},
                                             distance > 128 ? 128 : static_cast<int>(distance));
    // Bits lost to the shift only when the smaller is below a 2^-62 of the
    // larger: the difference then loses at most two leading places, and the
    // jammed bit stays far below the rounding. A large cancellation needs the
    // exponents within one of each other, and then the difference is exact.
    U128 result;
    if (a.negative() == b.negative()) {
        result = add(larger, smaller);
    } else {
        result = subtract(larger, smaller);
        if (is_zero(result)) return Extended{};  // x - x is +0
    }
    return round_extended(normalised(a.negative(), a.exponent() + 1, result));
}

Extended multiply_finite(Extended a, Extended b) {
    const U128 product = multiply(a.significand(), b.significand());  // in [2^126, 2^128)
    return round_extended(normalised(a.negative() != b.negative(), a.exponent() + b.exponent() + 1, product));
}

// One 32-bit digit of long division: floor(remainder x 2^32 / divisor) for
// a remainder below the divisor, whose top bit is set, and what remains.
// The digit is estimated from the divisor's upper half and is at most two
// too large (the divisor being normalised), which the product shows.
std::uint64_t next_digit(std::uint64_t& remainder, std::uint64_t divisor) {
    const std::uint64_t divisor_high = divisor >> 32;
    std::uint64_t digit = remainder / divisor_high;
    if (digit > 0xffffffffu) digit = 0xffffffffu;
    const U128 dividend{remainder >> 32, remainder << 32};
    U128 product = multiply(digit, divisor);
    while (dividend < product) {
        --digit;
        product = subtract(product, U128{0, divisor});
    }
    remainder = subtract(dividend, product).low;  // below the divisor
    return digit;
}

// The quotient of two finite non-zero values, by long division in 32-bit
// digits: the whole part (0 or 1) and three digits, then whether a
// remainder is left.
Extended divide_finite(Extended a, Extended b) {
    const std::uint64_t divisor = b.significand();
    std::uint64_t remainder = a.significand();
    const bool whole = remainder >= divisor;
    if (whole) remainder -= divisor;
    const std::uint64_t first = next_digit(remainder, divisor);
    const std::uint64_t second = next_digit(remainder, divisor);
    const std::uint64_t third = next_digit(remainder, divisor);
    // quotient = floor(a x 2^96 / b), 96 or 97 bits: its value is quotient
    // x 2^(ea - eb - 96). Moved to the top first, so that the remainder's
    // jammed bit lies far below the rounding.
    const U128 quotient{(whole ? std::uint64_t{1} << 32 : 0) | first, second << 32 | third};
    Exact exact = normalised(a.negative() != b.negative(), a.exponent() - b.exponent() + 127 - 96, quotient);
    if (remainder != 0) exact.bits.low |= 1;
    return round_extended(exact);
}

// The root of a finite positive value, digit by digit in base 2.
Extended root_finite(Extended x) {
    // x = s x 2^(e - 63); the radicand n = s x 2^64 (e odd) or s x 2^63 (e even)
    // makes x = n x 2^(2h) with h whole, and its root floor(sqrt(n)) x 2^h
    // lies in [2^63, 2^64).
    const bool odd = (x.exponent() & 1) != 0;
    const U128 radicand = odd ? U128{x.significand(), 0} : U128{x.significand() >> 1, x.significand() << 63};
    const int half_exponent = (x.exponent() - (odd ? 127 : 126)) / 2;
    U128 remainder{0, 0};
    std::uint64_t root = 0;
    for (int pair = 63; pair >= 0; --pair) {
        const int shift = 2 * pair;
        const std::uint64_t two_bits =
            (shift >= 64 ? radicand.high >> (shift - 64) : (radicand.low >> shift) | (shift == 0 ? 0 : radicand.high << (64 - shift))) & 3;
        remainder = shift_left(remainder, 2);
        remainder.low |= two_bits;
        const U128 trial = add(shift_left(U128{0, root}, 2), U128{0, 1});  // 4 x root + 1
        root <<= 1;
        if (!(remainder < trial)) {
            remainder = subtract(remainder, trial);
            root |= 1;
        }
    }
    // n - root^2 = remainder, at most 2 x root. The root's fraction is above a
    // half when remainder > root, never exactly a half, and zero only when the
    // remainder is.
    std::uint64_t fraction = 0;
    if (!is_zero(remainder)) fraction = U128{0, root} < remainder ? 0xc000000000000000u : 0x4000000000000000u;
    return round_extended(Exact{false, half_exponent + 63, U128{root, fraction}});
}

}  // namespace

Extended Extended::infinity(bool negative) {
    Extended value;
    value.negative_ = negative;
    value.kind_ = Kind::infinite;
    return value;
}

Extended Extended::quiet_nan() {
    Extended value;
    value.kind_ = Kind::nan;
    return value;
}

Extended Extended::from_integer(bool negative, std::uint64_t magnitude) {
    if (magnitude == 0) return Extended{};
    const int zeros = std::countl_zero(magnitude);
    return from_parts(negative, magnitude << zeros, 63 - zeros);
}

// The conversions from float and double read the IEEE 754 fields
// themselves: exact, and without a call into the maths library.
Extended::Extended(double value) {
    static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8, "double is IEEE 754 binary64");
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    negative_ = (bits >> 63) != 0;
    const int biased = static_cast<int>(bits >> 52) & 0x7ff;
    const std::uint64_t fraction = bits & 0xfffffffffffffu;
    if (biased == 0x7ff) {
        kind_ = fraction != 0 ? Kind::nan : Kind::infinite;
    } else if (biased != 0) {
        kind_ = Kind::finite;
        exponent_ = biased - 1023;
        significand_ = (fraction | std::uint64_t{1} << 52) << 11;
    } else if (fraction != 0) {  // a denormal: 2^-1074 steps
        const int zeros = std::countl_zero(fraction);
        kind_ = Kind::finite;
        exponent_ = -1074 + 63 - zeros;
        significand_ = fraction << zeros;
    }
}

Extended::Extended(float value) {
    static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4, "float is IEEE 754 binary32");
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    negative_ = (bits >> 31) != 0;
    const int biased = static_cast<int>(bits >> 23) & 0xff;
    const std::uint64_t fraction = bits & 0x7fffffu;
    if (biased == 0xff) {
        kind_ = fraction != 0 ? Kind::nan : Kind::infinite;
    } else if (biased != 0) {
        kind_ = Kind::finite;
        exponent_ = biased - 127;
        significand_ = (fraction | std::uint64_t{1} << 23) << 40;
    } else if (fraction != 0) {  // a denormal: 2^-149 steps
        const int zeros = std::countl_zero(fraction);
        kind_ = Kind::finite;
        exponent_ = -149 + 63 - zeros;
        significand_ = fraction << zeros;
    }
}

Extended::Extended(long double value) {
    if (std::isnan(value)) {
        *this = quiet_nan();
    } else if (std::isinf(value)) {
        *this = infinity(std::signbit(value));
    } else if (value == 0) {
        *this = signed_zero(std::signbit(value));
    } else {
        // Whatever the format's width, its digits 32 bits at a time, each
        // step exact; what is left past 128 bits only jams the last one.
        int exponent;
        long double fraction = std::frexp(std::fabs(value), &exponent);
        std::uint64_t chunks[4];
        for (std::uint64_t& chunk : chunks) {
            fraction = std::ldexp(fraction, 32);
            const long double whole = std::floor(fraction);
            chunk = static_cast<std::uint64_t>(whole);
            fraction -= whole;
        }
        U128 bits{chunks[0] << 32 | chunks[1], chunks[2] << 32 | chunks[3]};
        if (fraction != 0) bits.low |= 1;
        *this = round_extended(Exact{static_cast<bool>(std::signbit(value)), exponent - 1, bits});
    }
}

Extended::operator float() const {
    std::uint32_t bits = negative_ ? 0x80000000u : 0;
    switch (kind_) {
        case Kind::nan: bits |= 0x7fc00000u; break;
        case Kind::infinite: bits |= 0x7f800000u; break;
        case Kind::zero: break;
        case Kind::finite: {
            // Twenty-four bits, fewer below 2^-126 (steps of 2^-149 there).
            Rounded rounded = round_to(Exact{negative_, exponent_, U128{significand_, 0}}, 24, -126);
            if (rounded.whole == std::uint64_t{1} << 24) {  // carried into the next binade
                rounded.whole >>= 1;
                ++rounded.step_exponent;
            }
            if (rounded.whole >= std::uint64_t{1} << 23) {  // normal (or 2^-126 reached by a carry)
                const int biased = rounded.step_exponent + 23 + 127;
                if (biased >= 0xff) {
                    bits |= 0x7f800000u;  // beyond the largest float
                } else {
                    bits |= static_cast<std::uint32_t>(biased) << 23 |
                            static_cast<std::uint32_t>(rounded.whole & 0x7fffffu);
                }
            } else {
                bits |= static_cast<std::uint32_t>(rounded.whole);  // a denormal, or zero
            }
            break;
        }
    }
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

Extended operator+(Extended a, Extended b) {
    using Kind = Extended::Kind;
    if (a.kind_ == Kind::nan || b.kind_ == Kind::nan) return Extended::quiet_nan();
    if (a.kind_ == Kind::infinite) {
        if (b.kind_ == Kind::infinite && a.negative_ != b.negative_) return Extended::quiet_nan();
        return a;
    }
    if (b.kind_ == Kind::infinite) return b;
    if (a.kind_ == Kind::zero) return b.kind_ == Kind::zero ? signed_zero(a.negative_ && b.negative_) : b;
    if (b.kind_ == Kind::zero) return a;
    return add_finite(a, b);
}

Extended operator-(Extended a, Extended b) { return a + -b; }

Extended operator*(Extended a, Extended b) {
    using Kind = Extended::Kind;
    const bool negative = a.negative_ != b.negative_;
    if (a.kind_ == Kind::nan || b.kind_ == Kind::nan) return Extended::quiet_nan();
    if (a.kind_ == Kind::infinite || b.kind_ == Kind::infinite) {
        if (a.kind_ == Kind::zero || b.kind_ == Kind::zero) return Extended::quiet_nan();
        return Extended::infinity(negative);
    }
    if (a.kind_ == Kind::zero || b.kind_ == Kind::zero) return signed_zero(negative);
    return multiply_finite(a, b);
}

Extended operator/(Extended a, Extended b) {
    using Kind = Extended::Kind;
    const bool negative = a.negative_ != b.negative_;
    if (a.kind_ == Kind::nan || b.kind_ == Kind::nan) return Extended::quiet_nan();
    if (a.kind_ == Kind::infinite) {
        return b.kind_ == Kind::infinite ? Extended::quiet_nan() : Extended::infinity(negative);
    }
    if (b.kind_ == Kind::infinite) return signed_zero(negative);
    if (b.kind_ == Kind::zero) return a.kind_ == Kind::zero ? Extended::quiet_nan() : Extended::infinity(negative);
    if (a.kind_ == Kind::zero) return signed_zero(negative);
    return divide_finite(a, b);
}

std::partial_ordering operator<=>(Extended a, Extended b) {
    using Kind = Extended::Kind;
    if (a.kind_ == Kind::nan || b.kind_ == Kind::nan) return std::partial_ordering::unordered;
    const int sign_a = a.kind_ == Kind::zero ? 0 : (a.negative_ ? -1 : 1);
    const int sign_b = b.kind_ == Kind::zero ? 0 : (b.negative_ ? -1 : 1);
    if (sign_a != sign_b || sign_a == 0) return sign_a <=> sign_b;
    std::partial_ordering magnitude = std::partial_ordering::equivalent;
    if (a.kind_ != b.kind_) {
        magnitude = a.kind_ == Kind::infinite ? std::partial_ordering::greater : std::partial_ordering::less;
    } else if (a.kind_ == Kind::finite) {
        magnitude = a.exponent_ != b.exponent_ ? a.exponent_ <=> b.exponent_ : a.significand_ <=> b.significand_;
    }
    return sign_a > 0 ? magnitude : 0 <=> magnitude;
}

Extended sqrt(Extended x) {
    using Kind = Extended::Kind;
    if (x.kind_ == Kind::nan || x.kind_ == Kind::zero) return x;  // the root of -0 is -0
    if (x.negative_) return Extended::quiet_nan();
    if (x.kind_ == Kind::infinite) return x;
    return root_finite(x);
}

Extended floor(Extended x) {
    if (x.kind_ != Extended::Kind::finite || x.exponent_ >= 63) return x;  // whole already
    if (x.exponent_ < 0) return x.negative_ ? Extended{-1} : Extended{};  // |x| below 1
    const int fraction_bits = 63 - x.exponent_;
    const std::uint64_t fraction_mask = (std::uint64_t{1} << fraction_bits) - 1;
    if ((x.significand_ & fraction_mask) == 0) return x;
    std::uint64_t whole = x.significand_ & ~fraction_mask;
    if (!x.negative_) return Extended::from_parts(false, whole, x.exponent_);
    // Toward minus infinity: the magnitude goes up to the next whole number.
    whole += std::uint64_t{1} << fraction_bits;
    if (whole == 0) return Extended::from_parts(true, std::uint64_t{1} << 63, x.exponent_ + 1);
    return Extended::from_parts(true, whole, x.exponent_);
}

}  // namespace spiraldo
