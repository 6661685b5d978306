/*
 * Decodes bytes into a queue of keys ahead of the reads; once it is empty, every read gives end of
 * input.
 */
#include "doubles/scripted_keyboard.h"

namespace spiraldo {

ScriptedKeyboard& ScriptedKeyboard::type(std::string_view bytes) {
    // New for each call, so a key's bytes cannot be split over two calls.
    ByteKeyDecoder decoder;
    Key key;
    for (char c : bytes) {
        if (decoder.feed(static_cast<unsigned char>(c), key)) keys_.push_back(key);
        if (decoder.take_pending(key)) keys_.push_back(key);
    }
    if (decoder.finish(key)) keys_.push_back(key);
    return *this;
}

ScriptedKeyboard& ScriptedKeyboard::press(Key key) {
    keys_.push_back(key);
    return *this;
}

Key ScriptedKeyboard::read_key() {
    ++read_;
    if (keys_.empty()) return Key::of(Key::Kind::end_of_input);
    Key key = keys_.front();
    keys_.pop_front();
    return key;
}

}  // namespace spiraldo
