// The wide type's operations one by one, as the formulas use them: a float
// field widened, one operation, the result stored. Whichever type the build
// chose (long double, or the software extended type with
// -DSPIRALDO_PORTABLE_WIDE=ON), under the same names.

#include <benchmark/benchmark.h>

#include "state/number.h"

namespace spiraldo {
namespace {

// Operands of a report: a current, a voltage, the turns per volt, a section.
const float operands[] = {0.4545454f, 220.0f, 3.826087f, 11.5f, 7.4f, 12.0f, 0.895f, 841.7f};
constexpr int operand_count = sizeof operands / sizeof operands[0];

template <typename Operation>
void run_operation(benchmark::State& state, Operation operation) {
    float field = 0;
    int i = 0;
    for (auto _ : state) {
        const float a = operands[i];
        const float b = operands[(i + 3) % operand_count];
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        store(field, operation(Wide{a}, Wide{b}));
        benchmark::DoNotOptimize(field);
        i = (i + 1) % operand_count;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Wide_Add(benchmark::State& state) {
    run_operation(state, [](Wide a, Wide b) { return a + b; });
}
BENCHMARK(BM_Wide_Add);

void BM_Wide_Multiply(benchmark::State& state) {
    run_operation(state, [](Wide a, Wide b) { return a * b; });
}
BENCHMARK(BM_Wide_Multiply);

void BM_Wide_Divide(benchmark::State& state) {
    run_operation(state, [](Wide a, Wide b) { return divide(a, b); });
}
BENCHMARK(BM_Wide_Divide);

void BM_Wide_SquareRoot(benchmark::State& state) {
    run_operation(state, [](Wide a, Wide) { return square_root(a); });
}
BENCHMARK(BM_Wide_SquareRoot);

void BM_Wide_FloorOfTenths(benchmark::State& state) {
    run_operation(state, [](Wide a, Wide) { return floor_of(a * 10) / 10; });
}
BENCHMARK(BM_Wide_FloorOfTenths);

}  // namespace
}  // namespace spiraldo
