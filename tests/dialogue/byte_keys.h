#pragma once
// The bytes of a standard input that is not a terminal and the keys they
// stand for: one table for the byte decoder and for the keyboard that reads
// the bytes from a pipe.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"

namespace spiraldo::testing {

// A key as one word: a character as itself (a blank as "Blank"), any other
// key by its kind.
inline std::string key_name(const Key& key) {
    switch (key.kind) {
        case Key::Kind::character: return key.ch == ' ' ? "Blank" : std::string(1, key.ch);
        case Key::Kind::enter: return "Enter";
        case Key::Kind::backspace: return "Backspace";
        case Key::Kind::brk: return "Break";
        case Key::Kind::left: return "Left";
        case Key::Kind::right: return "Right";
        case Key::Kind::home: return "Home";
        case Key::Kind::end: return "EndKey";
        case Key::Kind::del: return "Delete";
        case Key::Kind::other: return "Other";
        case Key::Kind::end_of_input: return "End";
        case Key::Kind::end_of_file: return "EndOfFile";
        case Key::Kind::redraw: return "Redraw";
    }
    return "?";
}

// Appends one key's name to a list of names separated by blanks.
inline void add_key_name(std::string& names, const Key& key) {
    if (!names.empty()) names += ' ';
    names += key_name(key);
}

struct ByteKeysCase {
    const char* label;
    std::string_view bytes;  // NUL bytes included
    const char* keys;  // what the bytes give before the end of the input
};

inline std::ostream& operator<<(std::ostream& out, const ByteKeysCase& c) { return out << c.label; }

inline const std::vector<ByteKeysCase> byte_keys_cases = {
    {"Nothing", "", ""},
    {"NewlineIsEnter", "3\n", "3 Enter"},
    {"CarriageReturnBeforeNewlineIsDropped", "4\r\n3\r\n", "4 Enter 3 Enter"},
    {"LoneCarriageReturnIsEnter", "\r", "Enter"},
    // The byte after a lone carriage return is a key of its own, not lost.
    {"LoneCarriageReturnBeforeAByte", "4\r3\n", "4 Enter 3 Enter"},
    {"CarriageReturnAtTheEndOfInput", "4\r", "4 Enter"},
    {"TwoCarriageReturns", "\r\r", "Enter Enter"},
    {"CarriageReturnCarriageReturnLineFeed", "\r\r\n", "Enter Enter"},
    {"ThreeCarriageReturnsAndALineFeed", "1\r\r\r\n", "1 Enter Enter Enter"},
    {"LineFeedThenCarriageReturn", "\n\r", "Enter Enter"},
    {"CarriageReturnBeforeTheBreakKey", "1\r\x03", "1 Enter Break"},
    {"CarriageReturnBeforeEditingBytes", "\r\x08\r\x7f", "Enter Backspace Enter Backspace"},
    {"CarriageReturnBeforeBytesThatCannotBeTaken", "\r\t\r\xe8", "Enter Other Enter Other"},
    {"CarriageReturnBeforeABlank", "\r 5", "Enter Blank 5"},
    {"EditingAndBreakBytes", "1\x08\x7f\x03", "1 Backspace Backspace Break"},
    {"BytesThatCannotBeTaken", "\t\x1b\xe8", "Other Other Other"},
    {"PrintableEnds", " ~\"", "Blank ~ \""},
    // A NUL byte left pending by a lone carriage return is a key like any other.
    {"NulAfterALoneCarriageReturn", std::string_view("\r\0" "5", 3), "Enter Other 5"},
};

}  // namespace spiraldo::testing
