#pragma once
// The software extended type against the x87's own long double: the same
// operands through every operation and conversion that the formulas use, the
// results compared bit for bit (value, sign of zero, NaN). Only where long
// double is the x87's format; the suite runs a sample, the long run
// (bench/wide_differential.cpp) hundreds of millions.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "state/extended.h"

namespace spiraldo::differential {

inline constexpr bool native_is_x87 = LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384;

// The exact long double of an extended value (every one is a long double on the x87).
inline long double as_long_double(const Extended& x) {
    switch (x.kind()) {
        case Extended::Kind::nan: return std::numeric_limits<long double>::quiet_NaN();
        case Extended::Kind::infinite:
            return x.negative() ? -std::numeric_limits<long double>::infinity() : std::numeric_limits<long double>::infinity();
        case Extended::Kind::zero: return x.negative() ? -0.0L : 0.0L;
        case Extended::Kind::finite: break;
    }
    const long double magnitude = std::ldexp(static_cast<long double>(x.significand()), x.exponent() - 63);
    return x.negative() ? -magnitude : magnitude;
}

inline bool identical(long double a, long double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

inline bool identical(float a, float b) {
    std::uint32_t bits_a, bits_b;
    std::memcpy(&bits_a, &a, sizeof a);
    std::memcpy(&bits_b, &b, sizeof b);
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return bits_a == bits_b;
}

// A finite extended value is held with the top bit of its significand set.
inline bool well_formed(const Extended& x) {
    return x.kind() != Extended::Kind::finite || (x.significand() >> 63) != 0;
}

inline std::string hex(long double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%La", x);
    return text;
}

// Operands drawn from the random and the edge classes: any 64-bit value,
// floats, whole numbers and their neighbours, a float's rounding midpoints,
// the overflow threshold, the ends of the float range and of the extended
// one, zeros of both signs, infinities and NaN, and pairs whose sum or
// product is a tie at 64 bits.
class Operands {
public:
    explicit Operands(std::uint64_t seed) : rng_(seed) {}

    long double one() {
        long double x = unsigned_value();
        return bit() ? -x : x;
    }

    // A pair, the second often made to meet the first at a rounding edge.
    void pair(long double& a, long double& b) {
        a = one();
        switch (below(6)) {
            case 0: {  // half a 64-bit step of a, or just off it: a tie for the sum
                int exponent;
                std::frexp(a, &exponent);
                const int off = static_cast<int>(below(3)) - 1;
                b = std::ldexp(1.0L + off * 0x1p-63L, exponent - 65);
                if (bit()) b = -b;
                break;
            }
            case 1:  // close to a: the difference cancels
                b = a * (1.0L + (bit() ? 1 : -1) * std::ldexp(1.0L, -static_cast<int>(below(70))));
                break;
            case 2: {  // short significands: a product of 65 bits is a tie
                a = short_significand(33);
                b = short_significand(32);
                break;
            }
            default:
                b = one();
        }
    }

    float any_float() {
        for (;;) {
            const auto bits = static_cast<std::uint32_t>(rng_());
            float f;
            std::memcpy(&f, &bits, sizeof f);
            if (!std::isnan(f)) return f;
        }
    }

    std::int64_t any_integer() {
        const int width = 1 + static_cast<int>(below(63));
        const auto n = static_cast<std::int64_t>(rng_() >> (64 - width));  // at most 63 bits
        return bit() ? -n : n;
    }

private:
    bool bit() { return (rng_() & 1) != 0; }
    std::uint64_t below(std::uint64_t n) { return rng_() % n; }

    long double random_significand(int exponent) {
        return std::ldexp(static_cast<long double>(rng_() | 0x8000000000000000u), exponent - 63);
    }

    long double short_significand(int bits) {
        const std::uint64_t odd = (rng_() >> (64 - bits)) | 1 | (std::uint64_t{1} << (bits - 1));
        const long double x = std::ldexp(static_cast<long double>(odd), static_cast<int>(below(40)) - 20 - bits);
        return bit() ? -x : x;
    }

    long double unsigned_value() {
        static const long double edges[] = {
            0.0L, 1.0L, 0.5L, 3.0L,
            std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
            std::numeric_limits<float>::max(), 0x1p128L, 0x1p128L - 0x1p103L, 0x1p128L - 0x1p103L - 0x1p64L,
            0x1p128L - 0x1p103L + 0x1p65L, 0x1p-149L * 0.5L, 0x1p-126L - 0x1p-150L,
            std::numeric_limits<long double>::denorm_min(), std::numeric_limits<long double>::min(),
            std::numeric_limits<long double>::max(), std::numeric_limits<long double>::infinity(),
            std::numeric_limits<long double>::quiet_NaN()};
        switch (below(10)) {
            case 0: case 1: case 2:  // any 64-bit significand over a float's range and more
                return random_significand(static_cast<int>(below(320)) - 160);
            case 3: {  // a float
                const float f = any_float();
                return std::fabs(static_cast<long double>(f));
            }
            case 4: {  // a whole number, on it or a step off it
                const long double whole = std::floor(std::ldexp(static_cast<long double>(rng_() >> 1), -static_cast<int>(below(64))));
                static const long double offsets[] = {0.0L, 0.5L, -0.5L, 0x1p-40L, -0x1p-40L};
                long double x = whole + offsets[below(5)];
                if (bit()) x = std::nextafter(x, bit() ? 0.0L : std::numeric_limits<long double>::infinity());
                return std::fabs(x);
            }
            case 5: {  // a float's rounding midpoint, on it or a 64-bit step off it
                const float f = std::fabs(any_float());
                if (!std::isfinite(f)) return f;
                const float next = std::nextafter(f, std::numeric_limits<float>::infinity());
                long double mid = (static_cast<long double>(f) + next) / 2;
                if (below(3) == 0) mid = std::nextafter(mid, bit() ? 0.0L : std::numeric_limits<long double>::infinity());
                return mid;
            }
            case 6: {  // the ends of the extended range: denormals, and near the overflow
                const int exponent = bit() ? LDBL_MIN_EXP - 1 - static_cast<int>(below(70)) + 4 : LDBL_MAX_EXP - 1 - static_cast<int>(below(8));
                return random_significand(exponent);
            }
            case 7: {  // a float's range ends and a step beside them
                const long double x = edges[below(sizeof edges / sizeof edges[0])];
                if (bit() && std::isfinite(x) && x != 0) return std::nextafter(x, bit() ? 0.0L : std::numeric_limits<long double>::infinity());
                return x;
            }
            default:
                return edges[below(sizeof edges / sizeof edges[0])];
        }
    }

    std::mt19937_64 rng_;
};

// What the comparison found: how many checks, and the first mismatches.
struct Report {
    std::uint64_t checks = 0;
    std::uint64_t mismatches = 0;
    std::vector<std::string> first;

    // The operands and both results go into the text only for a mismatch.
    void check(bool same, const char* what, long double a, long double b, long double native, long double portable) {
        ++checks;
        if (same) return;
        ++mismatches;
        if (first.size() < 10)
            first.push_back(std::string(what) + " of " + hex(a) + ", " + hex(b) + ": native " + hex(native) +
                            ", portable " + hex(portable));
    }
};

// One round: every operation on one pair of operands, the store of each
// result, the comparisons, and every conversion on one float, one double
// and one whole number.
inline void compare_once(Operands& operands, Report& report) {
    long double a, b;
    operands.pair(a, b);
    const Extended x{a}, y{b};
    report.check(identical(as_long_double(x), a) && well_formed(x), "conversion", a, b, a, as_long_double(x));

    const long double native[] = {a + b, a - b, a * b, a / b, std::sqrt(a), std::floor(a)};
    const Extended portable[] = {x + y, x - y, x * y, x / y, sqrt(x), floor(x)};
    static const char* const names[] = {"+", "-", "*", "/", "sqrt", "floor"};
    static const char* const stores[] = {"float of +", "float of -", "float of *", "float of /", "float of sqrt", "float of floor"};
    for (int i = 0; i < 6; ++i) {
        const long double p = as_long_double(portable[i]);
        report.check(identical(native[i], p) && well_formed(portable[i]), names[i], a, b, native[i], p);
        // The store: one rounding of the result to a float, for what a store
        // converts (a larger value is "Overflow" before it is converted).
        if (std::fabs(native[i]) < 0x1p128L - 0x1p103L || !std::isfinite(native[i])) {
            const float native_float = static_cast<float>(native[i]);
            const float portable_float = static_cast<float>(portable[i]);
            report.check(identical(native_float, portable_float), stores[i], a, b, native_float, portable_float);
        }
    }
    const bool native_order[] = {a < b, a <= b, a == b, a != b, a > b, a >= b};
    const bool portable_order[] = {x < y, x <= y, x == y, x != y, x > y, x >= y};
    for (int i = 0; i < 6; ++i)
        report.check(native_order[i] == portable_order[i], "comparison (< <= == != > >=, 1 true)", a, b, native_order[i],
                     portable_order[i]);

    const float f = operands.any_float();
    report.check(identical(as_long_double(Extended{f}), static_cast<long double>(f)), "from float", f, 0, f,
                 as_long_double(Extended{f}));
    const double d = static_cast<double>(f) * (1.0 + 0x1p-40);
    report.check(identical(as_long_double(Extended{d}), static_cast<long double>(d)), "from double", d, 0, d,
                 as_long_double(Extended{d}));
    const std::int64_t n = operands.any_integer();
    const auto whole = static_cast<long double>(n);
    report.check(identical(as_long_double(Extended{n}), whole), "from whole number", whole, 0, whole,
                 as_long_double(Extended{n}));
}

}  // namespace spiraldo::differential
