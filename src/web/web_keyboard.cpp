/*
 * Turns the page's integer codes into keys for the console; the queue itself stays in the page.
 */
#include "web/web_keyboard.h"

#include "web/page.h"

namespace spiraldo {

Key key_of_page_code(int code) {
    if (code < 0) return Key::of(Key::Kind::other);
    // 0x41 is below the base and goes on as a character; 0x110002 gives kind 2 below.
    if (code < page::named_key_base) return key_of_character(static_cast<unsigned long>(code));
    const int kind = code - page::named_key_base;
    // Checked before the cast, so a number past end_of_input becomes other.
    if (kind < 0 || kind > static_cast<int>(Key::Kind::end_of_input)) return Key::of(Key::Kind::other);
    const Key key = Key::of(static_cast<Key::Kind>(kind));
    // A character comes as its code, never as a bare kind.
    return key.kind == Key::Kind::character ? Key::of(Key::Kind::other) : key;
}

Key WebKeyboard::read_key() { return key_of_page_code(page::next_key()); }

bool WebKeyboard::key_ready() { return page::key_waiting(); }

void WebKeyboard::discard_typeahead() { page::discard_keys(); }

}  // namespace spiraldo
