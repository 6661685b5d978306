#include <gtest/gtest.h>

#include <cstdlib>

#include "wide_differential.h"

namespace spiraldo {
namespace {

using differential::Operands;
using differential::Report;

// A sample of the long run: every operation and conversion on operands of
// every class, the software type's results identical to the x87's.
TEST(WideDifferential, TheSoftwareTypeGivesTheX87sResultsBitForBit) {
    if (!differential::native_is_x87) GTEST_SKIP() << "long double is not the x87's here: nothing to compare with";
    Operands operands(20260101);
    Report report;
    for (int round = 0; round < 200000; ++round) differential::compare_once(operands, report);
    std::string first;
    for (const std::string& line : report.first) first += line + "\n";
    EXPECT_EQ(report.mismatches, 0u) << first;
}

// The edges by name, so that a fault there is named too.
TEST(WideDifferential, EdgesOfRoundingFloorAndTheFloatRange) {
    if (!differential::native_is_x87) GTEST_SKIP() << "long double is not the x87's here: nothing to compare with";
    const long double step = 0x1p-63L;  // of values in [1, 2)
    struct Case {
        const char* what;
        long double a, b;
    } cases[] = {
        {"a tie at 64 bits goes to the even (down)", 1.0L, step / 2},
        {"a tie at 64 bits goes to the even (up)", 1.0L + step, step / 2},
        {"a tie from below in a difference", 2.0L, -step / 4},
        {"the product of 33 and 32 bits, a tie", 0x1.00000001p0L, 0x1.0000001p0L},
        {"x - x is +0", 1.5L, 1.5L},
        {"-0 + -0 is -0", -0.0L, -0.0L},
        {"a division by -0", 1.0L, -0.0L},
        {"0 / 0", 0.0L, 0.0L},
        {"a float's midpoint", 1.0L, 0x1p-24L},
        {"a float's midpoint, a step above", 1.0L + 0x1p-24L, 0x1p-63L},
        {"floor just below a whole number", 3.0L - 2 * step, 1.0L},
        {"floor of a negative value just off a whole number", -3.0L - 2 * step, 1.0L},
        {"floor of -0.5", -0.5L, 1.0L},
        {"the overflow threshold", 0x1p128L - 0x1p103L, 1.0L},
        {"just below the overflow threshold", 0x1p128L - 0x1p103L - 0x1p64L, 1.0L},
        {"the largest float over the least", std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min()},
        {"the least float squared", std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::denorm_min()},
        {"a denormal of the extended range", std::numeric_limits<long double>::min(), 0.75L},
        {"past the largest extended value", std::numeric_limits<long double>::max(), 2.0L},
    };
    for (const Case& c : cases) {
        const Extended x{c.a}, y{c.b};
        const long double native[] = {c.a + c.b, c.a - c.b, c.a * c.b, c.a / c.b, std::sqrt(c.a), std::floor(c.a)};
        const Extended portable[] = {x + y, x - y, x * y, x / y, sqrt(x), floor(x)};
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(differential::identical(native[i], differential::as_long_double(portable[i])))
                << c.what << ", operation " << i << ": native " << differential::hex(native[i]) << ", portable "
                << differential::hex(differential::as_long_double(portable[i]));
        }
        EXPECT_EQ(x < y, c.a < c.b) << c.what;
        EXPECT_EQ(x == y, c.a == c.b) << c.what;
    }
}

// The store's rounding, where the float's grid decides: half to even at the
// midpoint, and a value a 64-bit step off it rounds away from the tie.
TEST(WideDifferential, OneRoundingToFloatAtTheMidpoint) {
    const float one_up = std::nextafter(1.0f, 2.0f);
    EXPECT_EQ(static_cast<float>(Extended{1.0L} + Extended{0x1p-24L}), 1.0f);
    EXPECT_EQ(static_cast<float>(Extended{1.0L} + Extended{0x1p-24L} + Extended{0x1p-63L}), one_up);
    EXPECT_EQ(static_cast<float>(Extended{one_up} + Extended{0x1p-24L}), std::nextafter(one_up, 2.0f));
    // Below the least normal float the grid is 2^-149: half of it goes to zero, more to the least denormal.
    EXPECT_EQ(static_cast<float>(Extended{0x1p-150L}), 0.0f);
    EXPECT_EQ(static_cast<float>(Extended{0x1p-150L} + Extended{0x1p-200L}), std::numeric_limits<float>::denorm_min());
    EXPECT_TRUE(std::signbit(static_cast<float>(-Extended{0x1p-151L})));
    // Between the largest float and the overflow threshold it is the largest float.
    EXPECT_EQ(static_cast<float>(Extended{0x1p128L - 0x1p103L} - Extended{0x1p64L}), std::numeric_limits<float>::max());
}

}  // namespace
}  // namespace spiraldo
