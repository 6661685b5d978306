/*
 * Maps characters to keys and splits a byte stream into keys, with CR LF giving one Enter. A
 * carriage return is held until the next byte, or finish, settles it. One byte can thus complete
 * two keys, so take_pending must follow feed before the next byte to keep them in order.
 */
#include "console/keyboard.h"

namespace spiraldo {

Key key_of_character(unsigned long character) {
    switch (character) {
        case '\n':
        case '\r': return Key::of(Key::Kind::enter);
        case 0x08:
        case 0x7f: return Key::of(Key::Kind::backspace);
        case 0x03: return Key::of(Key::Kind::brk);
        default: break;
    }
    if (character >= 0x20 && character < 0x7f) return Key::character(static_cast<char>(character));
    return Key::of(Key::Kind::other);
}

bool ByteKeyDecoder::feed(unsigned char byte, Key& key) {
    if (carriage_return_held_) {
        carriage_return_held_ = false;
        if (byte == '\n') {
            key = Key::of(Key::Kind::enter);
            return true;
        }
        // The held carriage return was a lone Enter; the new byte waits its turn.
        key = Key::of(Key::Kind::enter);
        // After CR, an 'a' gives Enter now and waits in pending_; a second CR is held in its turn,
        // with nothing pending.
        if (byte == '\r') carriage_return_held_ = true;
        pending_ = byte == '\r' ? -1 : byte;
        return true;
    }
    if (byte == '\r') {
        carriage_return_held_ = true;
        return false;
    }
    key = key_of_character(byte);
    return true;
}

bool ByteKeyDecoder::take_pending(Key& key) {
    if (pending_ < 0) return false;
    key = key_of_character(static_cast<unsigned char>(pending_));
    pending_ = -1;
    return true;
}

bool ByteKeyDecoder::finish(Key& key) {
    if (!carriage_return_held_) return false;
    carriage_return_held_ = false;
    key = Key::of(Key::Kind::enter);
    return true;
}

}  // namespace spiraldo
