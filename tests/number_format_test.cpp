#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "console/number_format.h"

namespace spiraldo {
namespace {

struct FormatCase {
    float value;
    const char* text;
};

std::ostream& operator<<(std::ostream& out, const FormatCase& c) { return out << c.text; }

class FormatNumber : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumber, WritesTheFreeFormat) {
    EXPECT_EQ(format_number(GetParam().value), GetParam().text) << "value " << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FormatNumber,
    ::testing::Values(FormatCase{5.0f, " 5"}, FormatCase{0.5f, " .5"}, FormatCase{-1.0f, "-1"},
                      FormatCase{-0.05f, "-.05"}, FormatCase{1234.5f, " 1234.5"}, FormatCase{2.6f, " 2.6"},
                      FormatCase{1.0f / 3.0f, " .3333333"}, FormatCase{2.0f / 3.0f, " .6666667"},
                      FormatCase{9999999.0f, " 9999999"}, FormatCase{10000000.0f, " 1E+07"},
                      FormatCase{12345678.0f, " 1.234568E+07"}, FormatCase{0.001f, " .001"},
                      FormatCase{0.0000001f, " .0000001"}, FormatCase{0.00000012f, " 1.2E-07"},
                      FormatCase{1.5e-10f, " 1.5E-10"}, FormatCase{0.0f, " 0"}));

INSTANTIATE_TEST_SUITE_P(
    Edges, FormatNumber,
    ::testing::Values(
        // A carry through every digit goes one decade up (0.01 is held as
        // .0099999998, 1E11 as 99999997952).
        FormatCase{9999999.5f, " 1E+07"}, FormatCase{0.01f, " .01"}, FormatCase{1e11f, " 1E+11"},
        // Eight digits ending in 5 held exactly: the half goes up.
        FormatCase{1234567.5f, " 1234568"}, FormatCase{0.125f, " .125"},
        // Negative zero is not negative.
        FormatCase{-0.0f, " 0"},
        // The figures of a report.
        FormatCase{0.895f, " .895"}, FormatCase{841.7f, " 841.7"}, FormatCase{80.64f, " 80.64"},
        FormatCase{3.826087f, " 3.826087"}, FormatCase{666.6667f, " 666.6667"},
        // The ends of the float range, three exponent digits never needed.
        FormatCase{std::numeric_limits<float>::max(), " 3.402823E+38"},
        FormatCase{std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
        FormatCase{-1e20f, "-1E+20"}, FormatCase{1e-5f, " .00001"}, FormatCase{123456.7f, " 123456.7"}));

TEST(NumberToText, IsTheFormatWithItsLeadingBlank) {
    EXPECT_EQ(number_to_text(7.4f), " 7.4");
    EXPECT_EQ(number_to_text(-2.5f), "-2.5");
}

}  // namespace
}  // namespace spiraldo

namespace spiraldo {
namespace {

// The seven digits, decimal point position and sign of the free format, read
// back from its text: the value it stands for, as an exact decimal string.
std::string reference_format(float value) {
    // The C library's exact expansion, rounded half up at the 7th digit.
    char text[200];
    std::snprintf(text, sizeof text, "%.119e", std::fabs(static_cast<double>(value)));
    std::string digits;
    const char* p = text;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    int point = std::atoi(p + 1) + 1;
    std::string seven = digits.substr(0, 7);
    if (digits[7] >= '5') {
        int i = 6;
        while (i >= 0 && seven[i] == '9') seven[i--] = '0';
        if (i >= 0) {
            ++seven[i];
        } else {
            seven = "1000000";
            ++point;
        }
    }
    while (seven.size() > 1 && seven.back() == '0') seven.pop_back();
    const int n = static_cast<int>(seven.size());
    std::string out = value < 0 ? "-" : " ";
    if (point <= 7 && point - n >= -7) {
        if (point >= n) {
            out += seven + std::string(point - n, '0');
        } else if (point > 0) {
            out += seven.substr(0, point) + "." + seven.substr(point);
        } else {
            out += "." + std::string(-point, '0') + seven;
        }
    } else {
        out += seven.substr(0, 1);
        if (n > 1) out += "." + seven.substr(1);
        const int exponent = point - 1;
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += e;
    }
    return out;
}

// How many bit patterns the check across the whole range takes: 100,000, or
// as many as SPIRALDO_FORMAT_PATTERNS says (fewer where the suite runs under
// an emulator, where each exact expansion is slow; more for a longer look).
int format_patterns() {
    const char* setting = std::getenv("SPIRALDO_FORMAT_PATTERNS");
    const int patterns = setting != nullptr ? std::atoi(setting) : 0;
    return patterns > 0 ? patterns : 100000;
}

TEST(FormatNumber, AgreesWithTheExactExpansionAcrossTheWholeRange) {
    const int patterns = format_patterns();
    if (patterns != 100000)
        std::printf("SPIRALDO_FORMAT_PATTERNS: %d bit patterns instead of 100000\n", patterns);
    std::uint32_t bits = 12345;
    int checked = 0;
    for (int i = 0; i < patterns; ++i) {
        bits = bits * 1664525u + 1013904223u;  // a fixed sequence of bit patterns
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value) || value == 0) continue;
        ASSERT_EQ(format_number(value), reference_format(value)) << std::hexfloat << value;
        ++checked;
    }
    EXPECT_GT(checked, patterns * 9 / 10);  // NaN and infinity are a 1/128 of the patterns
}

// The places where the rounding decides: the floats next to every power of
// ten and next to the halves between two seven-digit numbers, in every decade,
// with the edge of the integer path (2^-79) and the ends of the range.
TEST(FormatNumber, AgreesWithTheExactExpansionWhereTheRoundingDecides) {
    std::vector<float> centres = {0x1p-79f, 0x1p-80f, std::numeric_limits<float>::min(),
                                  std::numeric_limits<float>::max(), 0x1p24f, 0x1p63f, 0x1p64f};
    const double patterns[] = {1.0, 1.0000005, 1.2345675, 2.5000005, 4.9999995, 9.9999995, 9.9999985, 3.1415925};
    for (int decade = -45; decade <= 38; ++decade) {
        for (double pattern : patterns) {
            const float centre = static_cast<float>(pattern * std::pow(10.0, decade));
            if (std::isfinite(centre) && centre != 0) centres.push_back(centre);
        }
    }
    int checked = 0;
    for (float centre : centres) {
        float value = centre;
        for (int step = 0; step < 4; ++step) value = std::nextafter(value, 0.0f);
        for (int step = 0; step < 9; ++step, value = std::nextafter(value, std::numeric_limits<float>::infinity())) {
            if (!std::isfinite(value) || value == 0) continue;
            ASSERT_EQ(format_number(value), reference_format(value)) << std::hexfloat << value;
            ASSERT_EQ(format_number(-value), reference_format(-value)) << std::hexfloat << -value;
            ++checked;
        }
    }
    EXPECT_GT(checked, 5000);
}

}  // namespace
}  // namespace spiraldo
