// The winding calculation: one winding's wire diameter, turns and copper area.

#include <benchmark/benchmark.h>

#include "design/winding_calculation.h"
#include "state/calc_state.h"

namespace spiraldo {
namespace {

void BM_CalculateWinding(benchmark::State& state) {
    // In static storage: the x87 rounding of floor_of stores and reloads its
    // control word on the stack, and with the CalcState on the stack too the
    // call is up to six times slower at some distances between the two (it
    // follows the addresses, not the code: 4 KiB aliasing, most likely).
    static CalcState calc;
    reset_calc_state(calc);
    calc.turns_per_volt = 44.0f / 11.5f;
    calc.fill_factor = 1.3f;
    // The two windings of the typical run, in turn.
    const float currents[] = {100.0f / 220.0f, 7.4f};
    const float voltages[] = {220.0f, 12.0f};
    int i = 0;
    for (auto _ : state) {
        calc.winding_current = currents[i];
        calc.winding_voltage = voltages[i];
        calculate_winding(calc);
        benchmark::DoNotOptimize(calc.copper_area);
        i ^= 1;
        if (i == 0) calc.copper_area = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalculateWinding);

}  // namespace
}  // namespace spiraldo
