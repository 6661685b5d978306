// The free number format and the number reading.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console/number_format.h"
#include "console/number_reading.h"

namespace spiraldo {
namespace {

// The numbers a typical report prints.
const std::vector<float> report_values = {100.0f, 11.5f, 0.895f, 0.0f, 220.0f, 0.45f, 841.7f,
                                          0.44f,  12.0f, 7.4f,   46.8f, 1.79f, 4.0f,   1.0f};

// Steps a 32-bit generator from a fixed start, so each run measures the same 4096 numbers.
// Unsigned overflow is the wrap modulo 2^32 that the generator relies on.
std::vector<float> whole_range_values() {
    std::vector<float> values;
    std::uint32_t bits = 12345;
    while (values.size() < 4096) {
        bits = bits * 1664525u + 1013904223u;
        float value;
        // Copying the bits reaches both signs and magnitudes from subnormal to the largest float.
        // Patterns with all exponent bits set, infinities and NaNs, are dropped below, so the loop
        // may take more than 4096 steps.
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) values.push_back(value);
    }
    return values;
}

// The values must not be empty: the first is read before the index is checked.
void run_format(benchmark::State& state, const std::vector<float>& values) {
    std::size_t i = 0;
    for (auto _ : state) {
        std::string text = format_number(values[i]);
        benchmark::DoNotOptimize(text);
        if (++i == values.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FormatNumber_ReportValues(benchmark::State& state) { run_format(state, report_values); }
BENCHMARK(BM_FormatNumber_ReportValues);

void BM_FormatNumber_WholeRange(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the
    // iteration count; the table is built once, outside the timed loop.
    static const std::vector<float> values = whole_range_values();
    run_format(state, values);
}
BENCHMARK(BM_FormatNumber_WholeRange);

// The answers of a typical run, and the notations the reading takes.
const std::vector<std::string> typed_numbers = {"100", "220", "0", "12", "7.4", "1.3", " 2 20 ", "2.5D-2", "-.5",
                                                "1E3"};

void BM_ScanNumber(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        NumberScan scan = scan_number(typed_numbers[i]);
        benchmark::DoNotOptimize(scan);
        if (++i == typed_numbers.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScanNumber);

// Takes the same strings in the same order as BM_ScanNumber, so the two figures can be set side by
// side.
void BM_TextToNumber(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        float value = text_to_number(typed_numbers[i]);
        benchmark::DoNotOptimize(value);
        if (++i == typed_numbers.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextToNumber);

}  // namespace
}  // namespace spiraldo
