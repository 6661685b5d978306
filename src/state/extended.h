#pragma once
// The x87's extended precision, in software: a binary floating-point number
// with a 64-bit significand, for the targets whose long double is another
// format (113 bits on arm64, s390x and riscv64, 53 on armhf, a double-double on
// ppc64el, 113 in WebAssembly). Each +, -, *, / and square root is correctly
// rounded to 64 bits, half to even, over the x87's exponent range with its
// gradual underflow; a result beyond that range is an infinity, as on the x87.
// Zeros are signed, and infinities and NaN follow IEEE 754, so that a quotient
// by zero or the root of a negative number gives what the x87 gives and the
// store's checks catch it the same way.
//
// The significand is a uint64_t and the arithmetic is built from 32 x 32 bit
// products and 64-bit additions and shifts: no 128-bit integer type, nothing a
// 32-bit target lacks, no library.

#include <compare>
#include <concepts>
#include <cstdint>

namespace spiraldo {

class Extended {
public:
    enum class Kind : std::uint8_t { zero, finite, infinite, nan };

    // The exponent range of the x87's extended format: finite values from
    // 2^-16445 (the least denormal) to just below 2^16384.
    static constexpr int max_exponent = 16383;
    static constexpr int min_normal_exponent = -16382;

    constexpr Extended() = default;  // +0
    Extended(float value);
    Extended(double value);
    Extended(long double value);
    template <std::integral Integer>
    Extended(Integer value) : Extended(from_integer(value < 0, magnitude_of(value))) {}

    // The value (-1)^negative x significand x 2^(exponent - 63), the
    // significand's top bit set: a finite value in [2^exponent, 2^(exponent + 1)).
    static constexpr Extended from_parts(bool negative, std::uint64_t significand, int exponent) {
        Extended value;
        value.negative_ = negative;
        value.kind_ = Kind::finite;
        value.exponent_ = exponent;
        value.significand_ = significand;
        return value;
    }
    static Extended infinity(bool negative);
    static Extended quiet_nan();

    Kind kind() const { return kind_; }
    bool negative() const { return negative_; }
    int exponent() const { return exponent_; }
    std::uint64_t significand() const { return significand_; }

    // The nearest float, one rounding from the 64-bit value, half to even,
    // to a denormal or to an infinity where the float range ends.
    explicit operator float() const;

    friend Extended operator+(Extended a, Extended b);
    friend Extended operator-(Extended a, Extended b);
    friend Extended operator*(Extended a, Extended b);
    friend Extended operator/(Extended a, Extended b);
    friend Extended operator-(Extended a) {
        a.negative_ = !a.negative_;
        return a;
    }
    Extended& operator+=(Extended b) { return *this = *this + b; }
    Extended& operator-=(Extended b) { return *this = *this - b; }
    Extended& operator*=(Extended b) { return *this = *this * b; }
    Extended& operator/=(Extended b) { return *this = *this / b; }

    // IEEE comparisons: a NaN is unordered, and -0 equals +0.
    friend std::partial_ordering operator<=>(Extended a, Extended b);
    friend bool operator==(Extended a, Extended b) { return (a <=> b) == 0; }

    // The names of <cmath>, so that code written for long double calls these.
    friend Extended sqrt(Extended x);
    friend Extended floor(Extended x);
    friend Extended fabs(Extended x) {
        x.negative_ = false;
        return x;
    }
    friend bool isnan(Extended x) { return x.kind_ == Kind::nan; }
    friend bool isinf(Extended x) { return x.kind_ == Kind::infinite; }
    friend bool signbit(Extended x) { return x.negative_; }

private:
    template <std::integral Integer>
    static constexpr std::uint64_t magnitude_of(Integer value) {
        // Through the unsigned type, so that the most negative value negates too.
        const auto bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
        return value < 0 ? ~bits + 1 : bits;
    }
    static Extended from_integer(bool negative, std::uint64_t magnitude);

    bool negative_ = false;
    Kind kind_ = Kind::zero;
    std::int32_t exponent_ = 0;
    std::uint64_t significand_ = 0;
};

}  // namespace spiraldo
