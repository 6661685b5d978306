/*
 * Pins down how scan_number and text_to_number read a float from the start of a text. The
 * parameterised test passes each ReadCase to scan_number and checks whether a number was found,
 * its value and what follows it. Further tests cover the overflow flag, then text_to_number, which
 * gives the value alone and raises a run error on overflow.
 */
#include <gtest/gtest.h>

#include "console/number_reading.h"
#include "run_error_expectation.h"

namespace spiraldo {
namespace {

struct ReadCase {
    const char* text;
    bool found;
    float value;
    bool whole;  // nothing but blanks after the number
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c) { return out << '[' << c.text << ']'; }

class ScanNumber : public ::testing::TestWithParam<ReadCase> {};

// Values are compared exactly, so 2.5D-2 has to give the very float 0.025f. Where no number is
// found the value must still be 0, but scan.end is not checked.
TEST_P(ScanNumber, ReadsTheNumberAtTheStart) {
    const ReadCase& c = GetParam();
    const std::string text = c.text;
    const NumberScan scan = scan_number(text);
    EXPECT_EQ(scan.found, c.found) << text;
    EXPECT_FALSE(scan.overflow) << text;
    EXPECT_EQ(scan.value, c.value) << text;
    if (c.found) {
        EXPECT_EQ(text.find_first_not_of(" \t\n", scan.end) == std::string::npos, c.whole) << text;
    }
}

// Blanks inside a number are skipped, so "2 20" is 220. An exponent letter without digits is still
// consumed: after "1E" nothing may remain, though the value is 1.
INSTANTIATE_TEST_SUITE_P(
    Notations, ScanNumber,
    ::testing::Values(ReadCase{"220", true, 220, true}, ReadCase{"  220  ", true, 220, true},
                      ReadCase{"2 20", true, 220, true}, ReadCase{"2.2E2", true, 220, true},
                      ReadCase{".5", true, 0.5f, true}, ReadCase{"5.", true, 5, true},
                      ReadCase{"1E3", true, 1000, true}, ReadCase{"2.5D-2", true, 0.025f, true},
                      ReadCase{"2.5d-2", true, 0.025f, true}, ReadCase{"1e+3", true, 1000, true},
                      ReadCase{"-\t1 .5", true, -1.5f, true}, ReadCase{"+7", true, 7, true},
                      ReadCase{"1E", true, 1, true}, ReadCase{"2.6", true, 2.6f, true},
                      ReadCase{"0.1", true, 0.1f, true}, ReadCase{"1E-50", true, 0, true},
                      // Below the range of a double as well.
                      ReadCase{"1E-400", true, 0, true}, ReadCase{"-1E-999999999999", true, 0, true},
                      ReadCase{"1000E-330", true, 0, true}));

INSTANTIATE_TEST_SUITE_P(
    Stops, ScanNumber,
    ::testing::Values(ReadCase{"220V", true, 220, false}, ReadCase{"1,5", true, 1, false},
                      ReadCase{"1.2.3", true, 1.2f, false}, ReadCase{"1.3abc", true, 1.3f, false},
                      ReadCase{"1EA", true, 1, false}, ReadCase{"abc", false, 0, false},
                      ReadCase{"S", false, 0, false}, ReadCase{"", false, 0, false},
                      ReadCase{".", false, 0, false}, ReadCase{"-", false, 0, false},
                      ReadCase{"E5", false, 0, false}));

TEST(ScanNumber, FlagsValuesTooLargeForAFloat) {
    // Mantissa and exponent count together: 0.0001E312 is 1E308, which fits a double but not a
    // float, while -1000E306 is -1E309, beyond both.
    for (const char* text : {"1E40", "-1E40", "3.5E38", "1E999999999999", "0.0001E312", "0.001E310", "-1000E306"}) {
        EXPECT_TRUE(scan_number(text).overflow) << text;
    }
    // The largest float and a value that still rounds down to it are fine.
    EXPECT_FALSE(scan_number("3.4028234E38").overflow);
    // Rounding up would start halfway to 2^128, at about 3.40282357E38, just above this value.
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
