#include "rating/efficiency.h"

#include "state/calc_state.h"
#include "state/number.h"

namespace spiraldo {

void interpolate_efficiency(CalcState& state) {
    if (state.lookup_power < 10) {
        state.efficiency = 0.75f;
        return;
    }
    const EfficiencyTable& table = state.efficiency_table;
    // The first row whose power is strictly above the lookup power; at
    // 2100 VA or more there is none and the efficiency keeps its value.
    for (int row = 1; row <= EfficiencyTable::rows; ++row) {
        if (table.va[row] > state.lookup_power) {
            const float slope = to_float(divide(Wide{table.efficiency[row]} - table.efficiency[row - 1],
                                                Wide{table.va[row]} - table.va[row - 1]));
            store(state.efficiency,
                  (Wide{state.lookup_power} - table.va[row - 1]) * slope + table.efficiency[row - 1]);
            break;
        }
    }
    store(state.lookup_power, Wide{state.lookup_power} * state.efficiency);
    store(state.efficiency, floor_of(Wide{state.efficiency} * 1000) / 1000);
}

void rating_efficiency(CalcState& state) {
    state.lookup_power = state.transformer_power;
    interpolate_efficiency(state);
}

}  // namespace spiraldo
