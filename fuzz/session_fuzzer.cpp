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
#include <vector>

#include "dialogue/session_watch.h"

using namespace spiraldo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A session longer than this only repeats what shorter ones reach.
    if (size > 16384) return -1;

    // The fatal report is told by its words " all'indirizzo ": an apostrophe is
    // typed as a backquote, so that no typed answer can spell them.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    for (char& c : bytes)
        if (c == '\'') c = '`';

    const testing::SessionResult result = testing::run_watched_session(bytes);
    // Random keys may well spell nan or inf: only the printer, which gets
    // nothing typed, is checked for them.
    const std::vector<std::string> faults = testing::session_faults(result, true);
    if (!faults.empty()) {
        for (const std::string& fault : faults) std::fprintf(stderr, "%s\n", fault.c_str());
        std::fprintf(stderr, "screen transcript:\n%s\n", result.transcript.c_str());
        std::abort();
    }
    return 0;
}
