/*
 * Carries the program's calls to the page's script and brings keys back. The wrappers in the
 * namespace pass plain numbers and pointers to JavaScript bodies, which read the bytes straight
 * from the program's memory. Calls that only tell the page something do nothing without a page
 * object; those for keys and pauses use it untested, so it must be there before them.
 */
#include "web/page.h"

#include <emscripten.h>

// Every function finds the page's object on the instance's Module, given
// when the page starts the instance: createSpiraldo({spiraldoPage}).

EM_JS(void, spiraldo_page_show, (const char* cells, int row, int column), {
    const page = Module["spiraldoPage"];
    if (page) page.show(HEAPU8.slice(cells, cells + 80 * 25), row, column);
});

EM_JS(void, spiraldo_page_bell, (), {
    const page = Module["spiraldoPage"];
    if (page) page.bell();
});

// Each byte becomes one character of code 0 to 255, with no UTF-8 decoding.
EM_JS(void, spiraldo_page_row_left, (const char* text, int length), {
    const page = Module["spiraldoPage"];
    if (page) page.rowLeft(String.fromCharCode.apply(null, HEAPU8.subarray(text, text + length)));
});

// The slice copies 2000 bytes, so the page's cells stay as they were when the caller fills its
// buffer again.
EM_JS(void, spiraldo_page_cleared, (const char* cells), {
    const page = Module["spiraldoPage"];
    if (page) page.cleared(HEAPU8.slice(cells, cells + 80 * 25));
});

// The C++ caller stays suspended until the promise settles, while the browser's events go on.
EM_ASYNC_JS(int, spiraldo_page_next_key, (), {
    return await Module["spiraldoPage"].nextKey();
});

EM_JS(int, spiraldo_page_key_waiting, (), {
    return Module["spiraldoPage"].keyWaiting() ? 1 : 0;
});

EM_JS(void, spiraldo_page_discard_keys, (), {
    Module["spiraldoPage"].discardKeys();
});

EM_ASYNC_JS(void, spiraldo_page_sleep, (int milliseconds), {
    await Module["spiraldoPage"].pause(milliseconds);
});

EM_JS(void, spiraldo_page_report, (const char* bytes, int length), {
    const page = Module["spiraldoPage"];
    if (page) page.reportPrinted(HEAPU8.slice(bytes, bytes + length));
});

EM_JS(void, spiraldo_page_ended, (int status), {
    const page = Module["spiraldoPage"];
    if (page) page.ended(status);
});

namespace spiraldo::page {

void show_screen(const char* cells, int row, int column) { spiraldo_page_show(cells, row, column); }
void ring_bell() { spiraldo_page_bell(); }
// A string_view need not end in a zero byte, so the length goes along.
void row_scrolled_off(std::string_view row_text) {
    spiraldo_page_row_left(row_text.data(), static_cast<int>(row_text.size()));
}
void screen_cleared(const char* cells) { spiraldo_page_cleared(cells); }
int next_key() { return spiraldo_page_next_key(); }
bool key_waiting() { return spiraldo_page_key_waiting() != 0; }
void discard_keys() { spiraldo_page_discard_keys(); }
void sleep_milliseconds(int milliseconds) { spiraldo_page_sleep(milliseconds); }
void report_printed(std::string_view bytes) {
    spiraldo_page_report(bytes.data(), static_cast<int>(bytes.size()));
}
void program_ended(int status) { spiraldo_page_ended(status); }

}  // namespace spiraldo::page
