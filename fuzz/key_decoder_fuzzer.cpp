// libFuzzer target: the terminal's key decoder. The input chooses a
// terminal's key strings, the locale and the erase character, then gives
// bytes from the terminal; a generator seeded by the input cuts them into
// waits (after each of which a key begun expires) and, within a wait, into
// reads. Every way of cutting the reads within the waits must give the same
// keys as one read for each wait, and the bytes held for a key begun are
// always fewer than the longest key.

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "terminal/terminal_key_decoder.h"
#include "terminal/terminfo.h"

using namespace spiraldo;

namespace {

// The key strings of entries that every terminfo has (ncurses-base).
std::vector<std::vector<KeyString>> entries;

std::string key_names(const std::vector<Key>& keys) {
    std::string names;
    for (const Key& key : keys) names += std::to_string(static_cast<int>(key.kind)) + ":" + std::to_string(static_cast<int>(key.ch)) + " ";
    return names;
}

// Feeds the reads, a wait before the first read of each group, and gives
// the keys; aborts when bytes are held that no key could still need.
std::vector<Key> decode(const std::vector<KeyString>& strings, int erase,
                        const std::vector<std::vector<std::string>>& waits) {
    TerminalKeyDecoder decoder(strings, erase);
    std::vector<Key> keys;
    const auto take = [&] {
        Key key;
        while (decoder.next(key)) keys.push_back(key);
        if (decoder.holds_partial() ? decoder.held() >= decoder.longest_key() : decoder.held() != 0) {
            std::fprintf(stderr, "%zu bytes held, the longest key has %zu\n", decoder.held(), decoder.longest_key());
            std::abort();
        }
    };
    for (const std::vector<std::string>& reads : waits) {
        bool first = true;
        for (const std::string& read : reads) {
            std::size_t room = 0;
            unsigned char* into = decoder.room(room);
            if (read.size() > room) std::abort();
            std::memcpy(into, read.data(), read.size());
            decoder.added(read.size(), first);
            first = false;
            take();
        }
        // The wait for the rest of a key begun is over.
        if (decoder.holds_partial()) {
            decoder.expire();
            take();
        }
    }
    if (decoder.holds_partial()) std::abort();
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const char* type : {"xterm-256color", "screen", "linux", "vt100", "cons25", "sun"}) {
        if (!load_terminfo(type, STDOUT_FILENO)) continue;
        entries.push_back(terminfo_key_strings());
    }
    if (entries.empty()) entries.emplace_back();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4 || size > 2048) return -1;
    const std::vector<KeyString>& strings = entries[data[0] % entries.size()];
    std::setlocale(LC_CTYPE, data[1] & 1 ? "C.UTF-8" : "C");
    const int erase = data[1] & 2 ? static_cast<int>(data[2]) : TerminalKeyDecoder::no_erase;
    std::mt19937 random(data[3]);
    const std::string bytes(reinterpret_cast<const char*>(data) + 4, size - 4);

    // The waits, each read at once, and each cut again into reads.
    std::vector<std::vector<std::string>> whole;
    std::vector<std::vector<std::string>> cut;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t wait = std::min(bytes.size() - at, std::size_t{1} + random() % 64);
        const std::string part = bytes.substr(at, wait);
        whole.push_back({part});
        cut.emplace_back();
        for (std::size_t in = 0; in < part.size();) {
            const std::size_t read = std::min(part.size() - in, std::size_t{1} + random() % 8);
            cut.back().push_back(part.substr(in, read));
            in += read;
        }
        at += wait;
    }
    const std::vector<Key> expected = decode(strings, erase, whole);
    const std::vector<Key> got = decode(strings, erase, cut);
    if (got != expected) {
        std::fprintf(stderr, "read at once: %s\ncut into reads: %s\n", key_names(expected).c_str(),
                     key_names(got).c_str());
        std::abort();
    }
    return 0;
}
