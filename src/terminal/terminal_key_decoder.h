#pragma once
// The keys in the bytes a terminal in raw mode sends. A key is a string of
// the terminal's keys (from terminfo: the cursor and editing keys, and every
// other key as one that cannot be taken), one of the usual CSI and SS3 forms
// of the cursor and editing keys in either cursor-key mode (ESC [ D, ESC O D,
// ESC [ 3 ~, ...; any other complete CSI or SS3 sequence is one key that
// cannot be taken), a character of the user's character set (one key each,
// as key_of_character has it), or a byte that is none of these (a key that
// cannot be taken). Carriage return and line feed are always Enter; a line
// feed right behind a carriage return, with no wait between them, is the
// same Enter. Bytes that begin a longer key are held until the rest comes, or
// until the caller's wait for it is over: then they stand for themselves (a
// lone Escape, a cannot-be-taken key, before the bytes after it).
//
// The erase character of the terminal's modes (what stty erase shows) is
// Backspace, whatever key of the entry sends the same byte; byte 8 and byte
// 127 are Backspace where no key of the entry sends them (an entry's kcub1=^H
// is Left, its kdch1=^? Delete). Mouse reports of a terminal left in a mouse
// mode (SGR ESC [ < b ; x ; y M or m, urxvt ESC [ b ; x ; y M, X10 ESC [ M
// and three bytes) and focus reports (ESC [ I, ESC [ O) are whole keys that
// cannot be taken: nothing of them is typed into an answer. So is a control
// sequence longer than any key: one key that cannot be taken at its 32nd
// byte, and the rest of it, up to its final byte, thrown away as it comes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/keyboard.h"

namespace spiraldo {

// What one of the terminal's keys sends, and the key it is.
struct KeyString {
    std::string bytes;
    Key::Kind kind;
};

class TerminalKeyDecoder {
public:
    // erase: the terminal's erase character, or no_erase. Carriage return,
    // line feed, Escape and Ctrl+C keep their own meaning.
    static constexpr int no_erase = -1;
    explicit TerminalKeyDecoder(std::vector<KeyString> key_strings, int erase = no_erase);

    // Where bytes read from the terminal go; size: how many fit there.
    unsigned char* room(std::size_t& size);
    // count bytes were put in the room; after_wait: the program waited for them.
    void added(std::size_t count, bool after_wait);

    // The next key of the bytes held; false when they hold no complete key.
    bool next(Key& key) { return start_ != end_ && next_held(key); }
    // The bytes held begin a key that more bytes may complete.
    bool holds_partial() const { return partial_; }
    // No more bytes came in time: the bytes held stand for themselves.
    void expire();
    // Forgets every byte held.
    void clear();
    // How many bytes are held, read and not yet given as keys.
    std::size_t held() const { return end_ - start_; }
    // The most bytes one key can have: the bytes held while a key is begun
    // are always fewer.
    std::size_t longest_key() const { return longest_key_; }

private:
    enum class Result { key, partial, too_long };
    bool next_held(Key& key);
    Result decode(const unsigned char* bytes, std::size_t count, Key& key, std::size_t& length) const;
    Result decode_escape(const unsigned char* bytes, std::size_t count, Key& key, std::size_t& length) const;

    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool partial_ = false;
    bool expired_ = false;
    bool after_carriage_return_ = false;
    // A sequence longer than any key: its rest, up to its final byte, is
    // thrown away as it comes, however the reads cut it.
    bool discarding_ = false;
    int erase_ = no_erase;
    std::size_t longest_key_ = 0;
    // In the order of their first bytes; those of each first byte are
    // key_strings_[first_[byte]] to key_strings_[first_[byte + 1]].
    std::vector<KeyString> key_strings_;
    std::array<std::uint16_t, 257> first_{};
    // A terminal gives at most about 4 KiB in one read.
    std::array<unsigned char, 4096> bytes_{};
};

}  // namespace spiraldo
