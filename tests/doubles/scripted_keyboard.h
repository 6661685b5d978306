#pragma once
// Keys given in advance, for tests, benchmarks and scripted sessions.

#include <cstddef>
#include <deque>
#include <string_view>

#include "console/keyboard.h"

namespace spiraldo {

class ScriptedKeyboard : public Keyboard {
public:
    ScriptedKeyboard() = default;
    explicit ScriptedKeyboard(std::string_view bytes) { type(bytes); }

    // Adds keys decoded from bytes as standard input would give them.
    ScriptedKeyboard& type(std::string_view bytes);
    // Adds one key.
    ScriptedKeyboard& press(Key key);

    Key read_key() override;
    void discard_typeahead() override { keys_.clear(); }
    std::size_t keys_left() const { return keys_.size(); }
    std::size_t keys_read() const { return read_; }  // every wait for a key, the end included

private:
    std::deque<Key> keys_;
    std::size_t read_ = 0;
};

}  // namespace spiraldo
