// libFuzzer target: the input is the keys of a whole session, as the bytes of
// standard input. The program must end by itself with status 0, stop on no
// run error (every one is caught by a recovery point), keep the cursor on the
// screen and print no undefined or infinite number on the printer.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/main_sequence.h"
#include "console/console.h"
#include "doubles/memory_printer_device.h"
#include "doubles/scripted_keyboard.h"
#include "session_watch.h"
#include "state/calc_state.h"

using namespace spiraldo;
using spiraldo::testing::shows_nan_or_inf;
using spiraldo::testing::TranscriptDisplay;
using spiraldo::testing::WatchedKeyboard;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A session longer than this only repeats what shorter ones reach.
    if (size > 16384) return -1;

    // The fatal report is told by its words " all'indirizzo ": an apostrophe is
    // typed as a backquote, so that no typed answer can spell them.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (char& c : bytes)
        if (c == '\'') c = '`';

    ScreenModel screen;
    ScriptedKeyboard keys(bytes);
    const std::size_t key_count = keys.keys_left();
    WatchedKeyboard keyboard(keys, screen);
    MemoryPrinterDevice printer;
    TranscriptDisplay display(screen);
    Console console(screen, keyboard, printer, display);
    CalcState state;

    const int status = run_program(state, console);
    keyboard.check_cursor();

    if (!keyboard.cursor_fault.empty()) {
        std::fprintf(stderr, "cursor off the screen at %s\n", keyboard.cursor_fault.c_str());
        std::abort();
    }
    if (status != 0) {
        std::fprintf(stderr, "exit status %d\n", status);
        std::abort();
    }
    if (display.text.find(" all'indirizzo ") != std::string::npos) {
        std::fprintf(stderr, "a run error escaped the recovery points:\n%s\n", display.text.c_str());
        std::abort();
    }
    if (keys.keys_read() > key_count + 1) {
        std::fprintf(stderr, "went on reading after the input had ended\n");
        std::abort();
    }
    if (shows_nan_or_inf(printer.bytes())) {
        std::fprintf(stderr, "nan or inf on the printer:\n%s\n", printer.bytes().c_str());
        std::abort();
    }
    return 0;
}
