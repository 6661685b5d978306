/*
 * Checks how text is turned into a float. scan_number gives the value it read, the place where it
 * stopped and flags for found and overflow; text_to_number gives the value alone, 0 when there is
 * no number, and raises a run error on overflow. The parameterized tests run the scan over tables
 * of texts read whole, cut short or without a number, and the plain tests cover the limits of a
 * float.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/number_reading.h"
#include "dialogue/run_error_expectation.h"

namespace spiraldo {
namespace {

// 1E-350, below the range of a double, written with its zeros after the
// point: the first digit that is not 0 is far into the fraction.
const std::string tiny_with_zeros = "." + std::string(199, '0') + "1E-150";

struct ReadCase {
    const char* text;
    float value;
    bool whole;  // nothing but blanks after the number
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c) { return out << '[' << c.text << ']'; }

class ScanNumber : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ScanNumber, ReadsTheNumberAtTheStart) {
    const ReadCase& c = GetParam();
    const std::string text = c.text;
    const NumberScan scan = scan_number(text);
    EXPECT_TRUE(scan.found) << text;
    EXPECT_FALSE(scan.overflow) << text;
    EXPECT_EQ(scan.value, c.value) << text;
    // scan.end is where reading stopped, and whole asks that only blanks follow it. In 220V the
    // scan still gives 220 but stops at the V, so whole is false.
    EXPECT_EQ(text.find_first_not_of(" \t\n", scan.end) == std::string::npos, c.whole) << text;
}

// Blanks inside a number are skipped, D works like E, and an exponent letter without digits
// changes nothing. 1000E-330 is 1E-327, still below the smallest double, so it reads as 0.
INSTANTIATE_TEST_SUITE_P(
    Notations, ScanNumber,
    ::testing::Values(ReadCase{"220", 220, true}, ReadCase{"  220  ", 220, true}, ReadCase{"2 20", 220, true},
                      ReadCase{"2.2E2", 220, true}, ReadCase{".5", 0.5f, true}, ReadCase{"5.", 5, true},
                      ReadCase{"1E3", 1000, true}, ReadCase{"2.5D-2", 0.025f, true},
                      ReadCase{"2.5d-2", 0.025f, true}, ReadCase{"1e+3", 1000, true},
                      ReadCase{"-\t1 .5", -1.5f, true}, ReadCase{"+7", 7, true}, ReadCase{"1E", 1, true},
                      ReadCase{"2.6", 2.6f, true}, ReadCase{"0.1", 0.1f, true}, ReadCase{"1E-50", 0, true},
                      // Below the range of a double as well.
                      ReadCase{"1E-400", 0, true}, ReadCase{"-1E-999999999999", 0, true},
                      ReadCase{"1000E-330", 0, true}, ReadCase{tiny_with_zeros.c_str(), 0, true}));

INSTANTIATE_TEST_SUITE_P(
    Stops, ScanNumber,
    ::testing::Values(ReadCase{"220V", 220, false}, ReadCase{"1,5", 1, false}, ReadCase{"1.2.3", 1.2f, false},
                      ReadCase{"1.3abc", 1.3f, false}, ReadCase{"1EA", 1, false}));

class NoNumber : public ::testing::TestWithParam<const char*> {};

TEST_P(NoNumber, IsFoundInTextThatDoesNotBeginWithOne) {
    const NumberScan scan = scan_number(GetParam());
    EXPECT_FALSE(scan.found);
    EXPECT_FALSE(scan.overflow);
    EXPECT_EQ(scan.value, 0);
}

INSTANTIATE_TEST_SUITE_P(Stops, NoNumber, ::testing::Values("abc", "S", "", ".", "-", "E5"));

TEST(ScanNumber, FlagsValuesTooLargeForAFloat) {
    // The value counts, not the exponent alone: 0.0001E312 is 1E308, which a double holds and a
    // float does not, while -1000E306 is beyond both.
    for (const char* text : {"1E40", "-1E40", "3.5E38", "1E999999999999", "0.0001E312", "0.001E310", "-1000E306"}) {
        EXPECT_TRUE(scan_number(text).overflow) << text;
    }
    // The largest float and a value that still rounds down to it are fine.
    EXPECT_FALSE(scan_number("3.4028234E38").overflow);
    // Rounding up would start at about 3.40282357E38, halfway to the next step above the largest
    // float.
    EXPECT_FALSE(scan_number("3.40282356E38").overflow);
}

TEST(TextToNumber, GivesZeroForTextWithoutANumber) {
    EXPECT_EQ(text_to_number("S"), 0.0f);
    EXPECT_EQ(text_to_number(" 2.5"), 2.5f);
    EXPECT_EQ(text_to_number("1.3xyz"), 1.3f);
    EXPECT_EQ(text_to_number(""), 0.0f);
}

TEST(TextToNumber, RaisesOverflowForAHugeNumber) {
    EXPECT_RUN_ERROR(text_to_number("1E39"), "Overflow");
}

}  // namespace
}  // namespace spiraldo
