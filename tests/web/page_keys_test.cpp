// The page's key codes as the program's keys: a character by its code, taken
// as a typed character is on the terminal; a named key past every character
// code; anything else a key that cannot be taken.

#include <gtest/gtest.h>

#include "web/page.h"
#include "web/web_keyboard.h"

namespace spiraldo {
namespace {

TEST(PageKeys, CodesGiveTheKeysTheTerminalGives) {
    using Kind = Key::Kind;
    const int named = page::named_key_base;
    const struct {
        int code;
        Key key;
    } cases[] = {
        {'7', Key::character('7')},
        {'s', Key::character('s')},
        {' ', Key::character(' ')},
        {13, Key::of(Kind::enter)},          // a lone carriage return, as a phone's keyboard may send
        {8, Key::of(Kind::backspace)},
        {3, Key::of(Kind::brk)},
        {27, Key::of(Kind::other)},          // Escape alone
        {0xE8, Key::of(Kind::other)},        // a letter beyond ASCII
        {0x20AC, Key::of(Kind::other)},
        {named + static_cast<int>(Kind::enter), Key::of(Kind::enter)},
        {named + static_cast<int>(Kind::del), Key::of(Kind::del)},
        {named + static_cast<int>(Kind::left), Key::of(Kind::left)},
        {named + static_cast<int>(Kind::end), Key::of(Kind::end)},
        {named + static_cast<int>(Kind::brk), Key::of(Kind::brk)},
        // A character must come as its code, never as a bare kind; nor a kind beyond the last.
        {named + static_cast<int>(Kind::character), Key::of(Kind::other)},
        {named + static_cast<int>(Kind::end_of_input) + 1, Key::of(Kind::other)},
        {-1, Key::of(Kind::other)},
    };
    for (const auto& c : cases) EXPECT_EQ(key_of_page_code(c.code), c.key) << "code " << c.code;
}

}  // namespace
}  // namespace spiraldo
