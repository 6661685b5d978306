/*
 * Checks the table lookup that turns a power in VA into an efficiency and multiplies that same
 * power by it. Both figures travel in the state: lookup_power is input and output, so a second
 * call carries on from the first one's result, and from 2100 VA up the efficiency already stored
 * is used. Comparisons are exact because the cut to thousandths hangs on the last bit of a float.
 */
#include <gtest/gtest.h>

#include "rating/efficiency.h"
#include "state/calc_state.h"

namespace spiraldo {
namespace {

// A fresh state for each case, since an efficiency left by an earlier lookup can show in a later
// one.
CalcState loaded_state() {
    CalcState state;
    reset_calc_state(state);
    load_efficiency_table(state);
    return state;
}

struct LookupCase {
    float power_in;
    float power_out;
    float efficiency_out;
};

std::ostream& operator<<(std::ostream& out, const LookupCase& c) { return out << c.power_in << "VA"; }

class InterpolateEfficiency : public ::testing::TestWithParam<LookupCase> {};

TEST_P(InterpolateEfficiency, GivesTheWorkedResult) {
    CalcState state = loaded_state();
    state.lookup_power = GetParam().power_in;
    interpolate_efficiency(state);
    EXPECT_EQ(state.lookup_power, GetParam().power_out);
    EXPECT_EQ(state.efficiency, GetParam().efficiency_out);
}

// Below 10 VA the power stays and the efficiency is 0.75. From 10 VA the power is multiplied by
// the uncut figure: 15 VA lies midway between 0.82 and 0.83, so 15 x 0.825 = 12.375, while the
// efficiency stored is cut to 0.824.
INSTANTIATE_TEST_SUITE_P(
    WorkedResults, InterpolateEfficiency,
    ::testing::Values(LookupCase{5, 5, 0.75f}, LookupCase{9.99f, 9.99f, 0.75f}, LookupCase{10, 8, 0.8f},
                      LookupCase{12, 9.72f, 0.81f}, LookupCase{14, 11.48f, 0.819f},
                      LookupCase{15, 12.375f, 0.824f}, LookupCase{100, 90, 0.899f},
                      LookupCase{1000, 940.8333f, 0.94f}, LookupCase{2000, 1890, 0.944f},
                      LookupCase{2050, 1938.275f, 0.945f}, LookupCase{0, 0, 0.75f},
                      LookupCase{-3, -3, 0.75f},
                      // The first lookups of the rating entry: 2000 VA three-phase
                      // (624.13 VA left) and a core of 10 cm2 (67.76 VA left).
                      LookupCase{666.6667f, 0x1.381042p+9f, 0.936f}, LookupCase{76.1f, 0x1.0f0cc8p+6f, 0.89f}));

TEST(InterpolateEfficiency, TwoLookupsFromOneHundredVoltAmperes) {
    CalcState state = loaded_state();
    state.transformer_power = 100;
    // This makes the first lookup, 100 to 90 VA. The next call starts from 90: 0.896 x 90 = 80.64,
    // and 0.896 is stored as 0.895.
    rating_efficiency(state);
    interpolate_efficiency(state);
    EXPECT_EQ(state.efficiency, 0.895f);
    EXPECT_EQ(state.lookup_power, 80.64f);
}

TEST(InterpolateEfficiency, KeepsTheEarlierEfficiencyFromTwentyOneHundredVoltAmperes) {
    CalcState state = loaded_state();
    state.efficiency = 0.75f;
    state.lookup_power = 2100;
    interpolate_efficiency(state);
    EXPECT_EQ(state.lookup_power, 1575.0f);
    EXPECT_EQ(state.efficiency, 0.75f);

    // The power is multiplied before the cut, the efficiency is cut after it.
    state.efficiency = 0.8999999f;
    state.lookup_power = 3000;
    interpolate_efficiency(state);
    EXPECT_EQ(state.lookup_power, 0x1.517ffep+11f);  // 3000 x 0.8999999 = 2699.9998
    EXPECT_EQ(state.efficiency, 0.899f);
}

TEST(InterpolateEfficiency, RowPowersLoseAThousandthWhenHeldBelowTheirDecimal) {
    // Held just above their decimal value: kept. Held just below: one thousandth less.
    const struct {
        float va;
        float efficiency;
    } rows[] = {{10, 0.8f},    {12, 0.81f},  {14, 0.819f},  {16, 0.829f},  {20, 0.839f}, {25, 0.85f},
                {30, 0.86f},   {40, 0.87f},  {50, 0.879f},  {75, 0.889f},  {100, 0.899f}, {200, 0.91f},
                {300, 0.92f},  {450, 0.93f}, {800, 0.939f}, {2000, 0.944f}};
    for (const auto& row : rows) {
        CalcState state = loaded_state();
        state.lookup_power = row.va;
        interpolate_efficiency(state);
        EXPECT_EQ(state.efficiency, row.efficiency) << row.va << " VA";
    }
}

}  // namespace
}  // namespace spiraldo
