/*
 * Checks the two translations from terminal input to a Key: characters as typed go through
 * key_of_character, and curses function key codes through key_of_terminal_code. Both are
 * table-driven: a case struct holds the input and the expected result, and one parameterised test
 * body runs for every row. A new key needs just a new row in the matching table.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "system/curses_api.h"
#include "system/terminal_keyboard.h"

namespace spiraldo {
namespace {

using Kind = Key::Kind;

struct CharacterCase {
    const char* label;
    // Wide enough for characters beyond one byte, such as 0x20ac in the table below.
    unsigned long typed;
    Key key;
};

// googletest prints the parameter with this operator when a case fails, so the label appears in
// place of a dump of the struct's bytes.
std::ostream& operator<<(std::ostream& out, const CharacterCase& c) { return out << c.label; }

class TerminalCharacter : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(TerminalCharacter, StandsForItsKey) { EXPECT_EQ(key_of_character(GetParam().typed), GetParam().key); }

// Several bytes may share a key: carriage return and line feed are both enter, 0x08 and 0x7f both
// backspace. Control characters without a meaning here, and characters outside ASCII such as 0xe8,
// become other and are not passed on as text.
INSTANTIATE_TEST_SUITE_P(
    RawMode, TerminalCharacter,
    ::testing::Values(CharacterCase{"digit", '4', Key::character('4')}, CharacterCase{"blank", ' ', Key::character(' ')},
                      CharacterCase{"tilde", '~', Key::character('~')},
                      CharacterCase{"quote", '"', Key::character('"')},
                      CharacterCase{"carriage_return", '\r', Key::of(Kind::enter)},
                      CharacterCase{"line_feed", '\n', Key::of(Kind::enter)},
                      CharacterCase{"control_h", 0x08, Key::of(Kind::backspace)},
                      CharacterCase{"delete_byte", 0x7f, Key::of(Kind::backspace)},
                      CharacterCase{"control_c", 0x03, Key::of(Kind::brk)},
                      CharacterCase{"escape", 0x1b, Key::of(Kind::other)},
                      CharacterCase{"control_d", 0x04, Key::of(Kind::other)},
                      CharacterCase{"tab", '\t', Key::of(Kind::other)},
                      CharacterCase{"e_grave", 0xe8, Key::of(Kind::other)},
                      CharacterCase{"euro_sign", 0x20ac, Key::of(Kind::other)}));

struct CodeCase {
    const char* label;
    int code;
    // A kind is enough here, since none of the expected keys carries a character.
    Kind kind;
};

std::ostream& operator<<(std::ostream& out, const CodeCase& c) { return out << c.label; }

class TerminalCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(TerminalCode, StandsForItsKey) { EXPECT_EQ(key_of_terminal_code(GetParam().code), Key::of(GetParam().kind)); }

// Terminals name the same key differently, so KEY_HOME, KEY_A1 and KEY_FIND all have to give home,
// and KEY_END, KEY_C1 and KEY_SELECT all give end. Keys such as up or F1 must still yield a Key,
// of kind other.
INSTANTIATE_TEST_SUITE_P(
    CursesKeys, TerminalCode,
    ::testing::Values(CodeCase{"enter", KEY_ENTER, Kind::enter}, CodeCase{"backspace", KEY_BACKSPACE, Kind::backspace},
                      CodeCase{"break", KEY_BREAK, Kind::brk}, CodeCase{"left", KEY_LEFT, Kind::left},
                      CodeCase{"right", KEY_RIGHT, Kind::right}, CodeCase{"home", KEY_HOME, Kind::home},
                      CodeCase{"keypad_home", KEY_A1, Kind::home}, CodeCase{"find", KEY_FIND, Kind::home},
                      CodeCase{"end", KEY_END, Kind::end}, CodeCase{"keypad_end", KEY_C1, Kind::end},
                      CodeCase{"select", KEY_SELECT, Kind::end}, CodeCase{"delete", KEY_DC, Kind::del},
                      CodeCase{"up", KEY_UP, Kind::other}, CodeCase{"insert", KEY_IC, Kind::other},
                      CodeCase{"f1", KEY_F(1), Kind::other}, CodeCase{"page_down", KEY_NPAGE, Kind::other}));

}  // namespace
}  // namespace spiraldo
