#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>
#include <unistd.h>

#include "byte_keys.h"
#include "console/keyboard.h"
#include "terminal/terminal_key_decoder.h"
#include "terminal/terminfo.h"

namespace spiraldo {
namespace {

using Kind = Key::Kind;

struct CharacterCase {
    const char* label;
    unsigned long typed;
    Key key;
};

std::ostream& operator<<(std::ostream& out, const CharacterCase& c) { return out << c.label; }

class TerminalCharacter : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(TerminalCharacter, StandsForItsKey) { EXPECT_EQ(key_of_character(GetParam().typed), GetParam().key); }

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

// Bytes from a terminal, read by reads, and the keys they give. An empty
// read is a wait for more bytes that ended before any came.
struct DecoderCase {
    const char* label;
    std::vector<std::string> reads;
    const char* keys;
    const char* terminal = "xterm-256color";  // whose key strings
    const char* locale = "C";
    bool wait_between_reads = true;
};

std::ostream& operator<<(std::ostream& out, const DecoderCase& c) { return out << c.label; }

class TerminalKeys : public ::testing::TestWithParam<DecoderCase> {
protected:
    void TearDown() override {
        unload_terminfo();
        std::setlocale(LC_CTYPE, "C");
    }
};

std::string keys_decoded(const DecoderCase& c) {
    std::vector<KeyString> strings;
    if (load_terminfo(c.terminal, STDOUT_FILENO)) strings = terminfo_key_strings();
    EXPECT_FALSE(strings.empty()) << "no terminfo entry for " << c.terminal;
    TerminalKeyDecoder decoder(strings);
    std::string names;
    const auto take_keys = [&] {
        Key key;
        while (decoder.next(key)) testing::add_key_name(names, key);
    };
    bool first = true;
    for (const std::string& read : c.reads) {
        if (read.empty()) {
            EXPECT_TRUE(decoder.holds_partial()) << "nothing held when the wait ended";
            decoder.expire();
        } else {
            std::size_t room = 0;
            unsigned char* into = decoder.room(room);
            std::memcpy(into, read.data(), read.size());
            decoder.added(read.size(), first || c.wait_between_reads);
            first = false;
        }
        take_keys();
    }
    EXPECT_FALSE(decoder.holds_partial()) << "bytes held at the end";
    return names;
}

TEST_P(TerminalKeys, GiveTheirKeys) {
    ASSERT_NE(std::setlocale(LC_CTYPE, GetParam().locale), nullptr);
    EXPECT_EQ(keys_decoded(GetParam()), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Decoder, TerminalKeys,
    ::testing::Values(
        DecoderCase{"PrintableAndControlBytes", {"4 ~\x08\x7f\x03\t\x01"},
                    "4 Blank ~ Backspace Backspace Break Other Other"},
        DecoderCase{"CarriageReturnsAndLineFeeds", {"4\r\n3\n\r\r\r\n"}, "4 Enter 3 Enter Enter Enter Enter"},
        DecoderCase{"LineFeedAfterAWaitIsAnEnterOfItsOwn", {"1\r", "\n"}, "1 Enter Enter"},
        DecoderCase{"LineFeedReadWithoutAWaitIsTheSameEnter", {"1\r", "\n2"}, "1 Enter 2", "xterm-256color", "C",
                    false},
        DecoderCase{"CursorKeysInBothModes", {"\x1bOD\x1b[D\x1bOC\x1b[C"}, "Left Left Right Right"},
        DecoderCase{"HomeEndAndDeleteForms", {"\x1bOH\x1b[H\x1b[1~\x1b[7~\x1bOF\x1b[F\x1b[4~\x1b[8~\x1b[3~"},
                    "Home Home Home Home EndKey EndKey EndKey EndKey Delete"},
        DecoderCase{"KeypadHomeEndAndEnter", {"\x1bOw\x1bOq\x1bOM"}, "Home EndKey Enter"},
        DecoderCase{"KeysThatCannotBeTakenAreOneKeyEach",
                    {"\x1bOA\x1b[B\x1bOP\x1b[15~\x1b[2~\x1b[1;5D\x1b[5;2~\x1b[200~"},
                    "Other Other Other Other Other Other Other Other"},
        DecoderCase{"ASequenceSplitAcrossReads", {"\x1b", "[", "3", "~", "\x1bO", "D"}, "Delete Left"},
        DecoderCase{"LoneEscape", {"5\x1b", ""}, "5 Other"},
        DecoderCase{"TheRestOfASequenceTooLate", {"\x1b", "", "[D"}, "Other [ D"},
        DecoderCase{"EscapeBeforeAKey", {"\x1b\x1bOD"}, "Other Left"},
        DecoderCase{"EscapeBeforeACharacter", {"\x1bx"}, "Other x"},
        DecoderCase{"ASequenceBrokenByAControlByte", {"\x1b[1\x01"}, "Other [ 1 Other"},
        DecoderCase{"ASequenceCutOff", {"\x1b[1", ""}, "Other [ 1"},
        DecoderCase{"TheTerminalsOwnStrings", {"\x1b[[A\x1b[1~\x1b[4~\x7f"}, "Other Home EndKey Backspace", "linux"},
        DecoderCase{"ADeleteByteThatIsTheDeleteKey", {"\x7f\x08"}, "Delete Backspace", "sun"},
        DecoderCase{"AMultibyteCharacterIsOneKey", {"\xc3\xa8x\xe2\x82", "\xac"}, "Other x Other", "xterm-256color",
                    "C.UTF-8"},
        DecoderCase{"BytesOfNoCharacter", {"\xe8x\xc3", ""}, "Other x Other", "xterm-256color", "C.UTF-8"},
        DecoderCase{"OneByteCharacters", {"\xc3\xa8"}, "Other Other"},
        // A parameter of zeros, its sequence split across reads after keys
        // that filled the first read.
        DecoderCase{"ASequenceOfZerosAfterKeys", {"123456789", "\x1b[2000", "~"}, "1 2 3 4 5 6 7 8 9 Other"},
        // @ is the first final byte; x ends an SS3 sequence of no key.
        DecoderCase{"ASequenceEndedByTheFirstFinalByte", {"\x1b[@x"}, "Other x"},
        DecoderCase{"AnSs3SequenceOfNoKey", {"\x1bOx"}, "Other"},
        // Not among the linux console's own strings, but the usual SS3 form.
        DecoderCase{"AnSs3CursorKeyTheTerminalDoesNotSend", {"\x1bOD"}, "Left", "linux"}),
    [](const ::testing::TestParamInfo<DecoderCase>& c) { return std::string(c.param.label); });

// The bytes held at the start of a key leave the rest of the decoder's
// buffer, exactly, for the next read: all of it taken, nothing is lost.
TEST(TerminalKeyDecoderRoom, IsAllThatTheBytesHeldLeave) {
    ASSERT_TRUE(load_terminfo("xterm-256color", STDOUT_FILENO));
    TerminalKeyDecoder decoder(terminfo_key_strings());
    unload_terminfo();
    std::size_t whole_room = 0;
    decoder.room(whole_room);
    const std::string first = "123456789\x1b[";
    std::size_t room = 0;
    std::memcpy(decoder.room(room), first.data(), first.size());
    decoder.added(first.size(), true);
    std::string names;
    Key key;
    while (decoder.next(key)) testing::add_key_name(names, key);
    EXPECT_EQ(names, "1 2 3 4 5 6 7 8 9");
    ASSERT_TRUE(decoder.holds_partial());

    unsigned char* into = decoder.room(room);
    EXPECT_EQ(room, whole_room - 2);
    // x ends the sequence held; the rest are keys of their own.
    std::memset(into, 'x', room);
    decoder.added(room, true);
    std::size_t others = 0;
    std::size_t characters = 0;
    while (decoder.next(key)) ++(key == Key::character('x') ? characters : others);
    EXPECT_EQ(others, 1u);
    EXPECT_EQ(characters, room - 1);
    EXPECT_FALSE(decoder.holds_partial());
}

}  // namespace
}  // namespace spiraldo
