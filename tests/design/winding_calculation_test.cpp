/*
 * Checks the arithmetic of one winding and the sorting of the primary taps, each test on a freshly
 * cleared state. The winding tests put a ratio, a fill factor, a current and a voltage into the
 * state, run the calculation and read back the wire diameter, the turns and the running copper
 * area. The tap tests fill a list from element 1, set its end and check that the sort touches
 * nothing outside that range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "design/winding_calculation.h"
#include "dialogue/run_error_expectation.h"
#include "state/calc_state.h"
#include "state/number.h"

namespace spiraldo {
namespace {

CalcState cleared_state() {
    CalcState state;
    reset_calc_state(state);
    return state;
}

struct WindingCase {
    const char* label;
    float current;
    float voltage;
    // Serves only to derive the turns per volt, 44 divided by this section.
    float core_section;
    float diameter;
    float turns;
    double area_added;
};

// Test failures then name the case by its label instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const WindingCase& c) { return out << c.label; }

class CalculateWinding : public ::testing::TestWithParam<WindingCase> {};

TEST_P(CalculateWinding, CutsDiameterAndTurnsAndAddsTheArea) {
    const WindingCase& c = GetParam();
    CalcState state = cleared_state();
    state.turns_per_volt = to_float(44.0L / c.core_section);
    state.fill_factor = 1.3f;
    // Starting from 1000 rather than zero shows that the area is added to the total and does not
    // replace it.
    state.copper_area = 1000;
    state.winding_current = c.current;
    state.winding_voltage = c.voltage;
    calculate_winding(state);
    // Exact comparison is meant: the result must be the very float nearest to the cut decimal
    // value.
    EXPECT_EQ(state.wire_diameter, c.diameter);
    EXPECT_EQ(state.turns, c.turns);
    EXPECT_NEAR(state.copper_area - 1000.0, c.area_added, 1e-3);
    // The inputs are left as they were.
    EXPECT_EQ(state.winding_current, c.current);
    EXPECT_EQ(state.winding_voltage, c.voltage);
}

// The area follows from the values already cut. For 3 A at 12 V, 44 / 8.1 * 12 = 65.185 is cut to
// 65.1 turns, and 65.1 * 1.14 * 1.14 * 1.3 gives 109.9851.
INSTANTIATE_TEST_SUITE_P(
    WorkedResults, CalculateWinding,
    ::testing::Values(
        WindingCase{"FiftyOver220At220V", static_cast<float>(50.0L / 220), 220, 8.1f, 0.31f, 1195, 149.2914},
        WindingCase{"ThreeAmperesAt12V", 3, 12, 8.1f, 1.14f, 65.1f, 109.9851},
        WindingCase{"HundredOver220At95V", static_cast<float>(100.0L / 220), 95, 11.5f, 0.44f, 363.4f, 91.4605},
        WindingCase{"HundredOver125At125V", static_cast<float>(100.0L / 125), 125, 11.5f, 0.59f, 478.2f,
                    216.3998},
        WindingCase{"TwoAmperesAt24V", 2, 24, 11.5f, 0.93f, 91.8f, 103.2172},
        WindingCase{"OneAndAHalfAmperesAt6V", 1.5f, 6, 11.5f, 0.8f, 22.9f, 19.0528},
        WindingCase{"OneAmpereAt100V", 1, 100, 10, 0.66f, 440, 249.1632},
        WindingCase{"NoCurrentAt10V", 0, 10, 8.1f, 0, 54.3f, 0},
        WindingCase{"NoVoltage", 3, 0, 8.1f, 1.14f, 0, 0},
        // Turns are cut toward minus infinity: -65.185 becomes -65.2.
        WindingCase{"NegativeVoltage", 3, -12, 8.1f, 1.14f, -65.2f, -110.1541}));

TEST(CalculateWinding, TwoCallsAddBothAreas) {
    CalcState state = cleared_state();
    state.turns_per_volt = to_float(44.0L / 8.1f);
    state.fill_factor = 1.3f;
    state.winding_current = static_cast<float>(50.0L / 220);
    state.winding_voltage = 220;
    calculate_winding(state);
    // The ratio and the fill factor carry over from the first call.
    state.winding_current = 3;
    state.winding_voltage = 12;
    calculate_winding(state);
    // 149.2914 and 109.9851 from the table above, summed from a cleared total.
    EXPECT_NEAR(state.copper_area, 259.2765, 1e-4);
}

TEST(CalculateWinding, NegativeCurrentIsARunError) {
    CalcState state = cleared_state();
    state.turns_per_volt = 5;
    state.fill_factor = 1.3f;
    state.winding_current = -1;
    state.winding_voltage = 10;
    EXPECT_RUN_ERROR(calculate_winding(state), message::illegal_call);
    // The error must come before the total is changed.
    EXPECT_EQ(state.copper_area, 0);
}

// A closing zero or negative entry counts as an element and is sorted with the rest, so it moves
// to the front.
struct OrderCase {
    const char* label;
    std::vector<float> elements;  // elements 1 to n as the entry leaves them
    std::vector<float> ordered;
};

std::ostream& operator<<(std::ostream& out, const OrderCase& c) { return out << c.label; }

class OrderPrimaryTaps : public ::testing::TestWithParam<OrderCase> {};

TEST_P(OrderPrimaryTaps, SortsElementsOneToEndAscending) {
    const OrderCase& c = GetParam();
    CalcState state = cleared_state();
    // Stale values above the list must stay where they are.
    state.primary_voltages.fill(777);
    // Element 0 lies outside the sort. In ClosedByNegative a sort that included it would put -3
    // here.
    state.primary_voltages[0] = 0;
    for (std::size_t k = 0; k < c.elements.size(); ++k) state.primary_voltages[k + 1] = c.elements[k];
    // The end is the index of the last element, closing entry included: 220, 110, 0 gives 3.
    state.primary_end = static_cast<float>(c.elements.size());
    order_primary_taps(state);
    EXPECT_EQ(state.primary_voltages[0], 0);
    for (std::size_t k = 0; k < c.ordered.size(); ++k)
        EXPECT_EQ(state.primary_voltages[k + 1], c.ordered[k]) << "element " << k + 1;
    // With ten elements this loop does not run, as no stale value is left.
    for (std::size_t k = c.elements.size() + 1; k <= 10; ++k)
        EXPECT_EQ(state.primary_voltages[k], 777) << "element " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrderPrimaryTaps,
    ::testing::Values(OrderCase{"Descending", {220, 110, 0}, {0, 110, 220}},
                      OrderCase{"Ascending", {110, 220, 0}, {0, 110, 220}},
                      OrderCase{"TwoElements", {220, 0}, {0, 220}},
                      OrderCase{"OneElement", {220}, {220}},
                      OrderCase{"EqualNeighbours", {220, 220, 0}, {0, 220, 220}},
                      OrderCase{"ClosedByNegative", {125, 220, -3}, {-3, 125, 220}},
                      OrderCase{"NineTapsAndElementTen",
                                {380, 24, 300, 48, 220, 125, 6, 250, 110, 0},
                                {0, 6, 24, 48, 110, 125, 220, 250, 300, 380}}));

TEST(OrderPrimaryTaps, ExchangesEqualNeighbours) {
    // Minus zero and zero compare equal; only an exchange of equal neighbours
    // moves the plus zero to the front.
    CalcState state = cleared_state();
    state.primary_voltages[1] = -0.0f;
    state.primary_voltages[2] = 0.0f;
    state.primary_end = 2;
    order_primary_taps(state);
    // The sign bit is read because an equality check cannot tell the two zeros apart.
    EXPECT_FALSE(std::signbit(state.primary_voltages[1]));
    EXPECT_TRUE(std::signbit(state.primary_voltages[2]));
}

}  // namespace
}  // namespace spiraldo
