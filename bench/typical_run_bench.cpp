// One whole typical run through the engine: the scripted keyboard, the plain
// text screen (written to /dev/null) and a printer in memory.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/main_sequence.h"
#include "console/console.h"
#include "doubles/memory_printer_device.h"
#include "doubles/scripted_keyboard.h"
#include "plain_text/plain_text_display.h"
#include "state/calc_state.h"

namespace spiraldo {
namespace {

// 100 VA single-phase, the tap 220, one secondary of 12 V with the proposed
// current, the fill factor and the screen by default, the end of the report,
// then choice 3.
constexpr const char* typical_run = "1\n100\n220\n0\n12\n\n\n\n\n3\n";

// Runs the program once on the keys, per iteration.
void run_sessions(benchmark::State& state, const std::string& keys, int runs) {
    std::FILE* out = std::fopen("/dev/null", "w");
    if (out == nullptr) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    for (auto _ : state) {
        ScreenModel screen;
        ScriptedKeyboard keyboard(keys);
        MemoryPrinterDevice printer;
        PlainTextDisplay display(screen, out);
        Console console(screen, keyboard, printer, display);
        CalcState calc;
        const int status = run_program(calc, console);
        benchmark::DoNotOptimize(status);
    }
    std::fclose(out);
    if (runs > 0) {
        const double done = static_cast<double>(state.iterations()) * runs;
        state.counters["runs"] = benchmark::Counter(done, benchmark::Counter::kIsRate);
        state.counters["time_per_run"] = benchmark::Counter(
            done, benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    }
}

// The program with one typical run: start, the run, choice 3.
void BM_TypicalRun(benchmark::State& state) { run_sessions(state, typical_run, 1); }
BENCHMARK(BM_TypicalRun);

// The same run 100 times in one session, as a stream of input gives it: the
// cost of one more run, with the start and the end of the program shared.
void BM_TypicalRunInAStream(benchmark::State& state) {
    constexpr int runs = 100;
    std::string keys;
    for (int i = 0; i < runs; ++i) keys += "1\n100\n220\n0\n12\n\n\n\n\n";
    keys += "3\n";
    run_sessions(state, keys, runs);
}
BENCHMARK(BM_TypicalRunInAStream);

// What a session costs besides its runs: the title and the menu, then choice 3.
void BM_StartAndEnd(benchmark::State& state) { run_sessions(state, "3\n", 0); }
BENCHMARK(BM_StartAndEnd);

}  // namespace
}  // namespace spiraldo
