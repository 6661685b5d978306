// One whole typical run through the engine: the scripted keyboard, the plain
// text screen (written to /dev/null) and a printer in memory.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/main_sequence.h"
#include "console/console.h"
#include "console/plain_text_display.h"
#include "state/calc_state.h"

namespace spiraldo {
namespace {

// 100 VA single-phase, the tap 220, one secondary of 12 V with the proposed
// current, the fill factor and the screen by default, the end of the report,
// then choice 3.
constexpr const char* typical_run = "1\n100\n220\n0\n12\n\n\n\n\n3\n";

void BM_TypicalRun(benchmark::State& state) {
    std::FILE* out = std::fopen("/dev/null", "w");
    if (out == nullptr) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    for (auto _ : state) {
        ScreenModel screen;
        ScriptedKeyboard keyboard(typical_run);
        MemoryPrinterDevice printer;
        PlainTextDisplay display(screen, out);
        Console console(screen, keyboard, printer, display);
        CalcState calc;
        const int status = run_program(calc, console);
        benchmark::DoNotOptimize(status);
    }
    state.counters["runs"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    std::fclose(out);
}
BENCHMARK(BM_TypicalRun);

}  // namespace
}  // namespace spiraldo
