/*
 * Checks that loading the efficiency table fills it with known rows, and that resetting a
 * CalcState empties its numbers, text and table together. The table lives inside the state, so a
 * reset wipes it and it has to be loaded again before use.
 */
#include <gtest/gtest.h>

#include "state/calc_state.h"

namespace spiraldo {
namespace {

TEST(EfficiencyTable, HoldsTheNearestFloatOfEachDecimal) {
    CalcState state;
    load_efficiency_table(state);
    const EfficiencyTable& table = state.efficiency_table;
    // Widening a float to double is exact, so the rounding of 0.8f stays visible here; a value
    // held in another precision would show other digits.
    EXPECT_EQ(static_cast<double>(table.efficiency[1]), 0.800000011920929);
    EXPECT_NEAR(static_cast<double>(table.efficiency[11]), 0.899999976158142, 1e-15);
    EXPECT_NEAR(static_cast<double>(table.efficiency[16]), 0.944999992847443, 1e-15);

    const float va[] = {0, 10, 12, 14, 16, 20, 25, 30, 40, 50, 75, 100, 200, 300, 450, 800, 2000, 2100};
    const float efficiency[] = {0,    0.8f,  0.81f, 0.82f, 0.83f, 0.84f, 0.85f, 0.86f,  0.87f,
                                0.88f, 0.89f, 0.9f,  0.91f, 0.92f, 0.93f, 0.94f, 0.945f, 0.946f};
    // Row 0 is a zero entry and the last index is rows itself, hence the inclusive bound; row 11,
    // for instance, pairs 100 with 0.9.
    for (int row = 0; row <= EfficiencyTable::rows; ++row) {
        EXPECT_EQ(table.va[row], va[row]) << "row " << row;
        EXPECT_EQ(table.efficiency[row], efficiency[row]) << "row " << row;
        if (row > 1) {
            EXPECT_GT(table.va[row], table.va[row - 1]);
        }
    }
}

TEST(CalcState, ResetClearsEverythingAndTheTableLoadsTheSameRowsAgain) {
    CalcState state;
    load_efficiency_table(state);
    // Taken by value, because the reset below zeroes the table inside state.
    const EfficiencyTable first = state.efficiency_table;
    state.three_phase = 1;
    state.copper_area = 259.2765f;
    state.answer_text = "2";
    state.primary_voltages[3] = 220;
    state.secondary_currents[9] = 7.4f;

    reset_calc_state(state);
    EXPECT_EQ(state.three_phase, 0);
    EXPECT_EQ(state.copper_area, 0);
    EXPECT_TRUE(state.answer_text.empty());
    EXPECT_EQ(state.primary_voltages[3], 0);
    EXPECT_EQ(state.secondary_currents[9], 0);
    EXPECT_EQ(state.efficiency_table.va[5], 0);

    load_efficiency_table(state);
    EXPECT_EQ(state.efficiency_table.va, first.va);
    EXPECT_EQ(state.efficiency_table.efficiency, first.efficiency);
    EXPECT_EQ(state.primary_voltages[0], 0);
}

}  // namespace
}  // namespace spiraldo
