#pragma once
// The keyboard as the questions see it: one key at a time.

#include <cstddef>
#include <string_view>

namespace spiraldo {

struct Key {
    enum class Kind {
        character,     // a character to take into the line (ch)
        enter,
        backspace,
        brk,           // Ctrl+C or Ctrl+Break
        left,
        right,
        home,
        end,
        del,
        other,         // a key that cannot be taken: the bell sounds
        end_of_input,  // no more keys will come
        end_of_file,   // the terminal's end-of-file character: the end of the input at an empty answer
        redraw,        // nothing typed: the screen is shown again (the window changed, a stop is over)
    };
    Kind kind = Kind::other;
    char ch = 0;

    static Key character(char c) { return {Kind::character, c}; }
    static Key of(Kind kind) { return {kind, 0}; }
    bool operator==(const Key&) const = default;
};

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // Waits for the next key.
    virtual Key read_key() = 0;
    // A key can be read at once, without waiting (typed ahead, or a paste).
    // A keyboard that cannot tell says no: the screen is then shown before
    // every key.
    virtual bool key_ready() { return false; }
    // Throws away the keys typed ahead, if the keyboard can tell them apart.
    virtual void discard_typeahead() {}
};

// The key that a typed character stands for: CR and LF are Enter, ^H and DEL
// are Backspace, ^C is the break key, printable ASCII is taken into the line,
// anything else cannot be taken.
Key key_of_character(unsigned long character);

// The keys that a byte stands for when the keys come as a stream of bytes:
// a newline is Enter, a carriage return before a newline is dropped (a lone
// one is Enter), ^H and DEL are Backspace, ^C is the break key, printable
// ASCII is taken into the line, any other byte cannot be taken.
class ByteKeyDecoder {
public:
    // Feeds one byte; returns true and sets key when a key is complete.
    bool feed(unsigned char byte, Key& key);
    // A second key completed by the same byte (after a lone carriage return).
    bool take_pending(Key& key);
    // The input has ended; returns true and sets key for a byte still held.
    bool finish(Key& key);

private:
    bool carriage_return_held_ = false;
    int pending_ = -1;
};

}  // namespace spiraldo
