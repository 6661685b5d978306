/*
 * Checks how typed characters and terminal bytes become keys. A table of single characters goes to
 * key_of_character, and a table of byte sequences goes to TerminalKeyDecoder, built with the key
 * strings of a loaded terminfo entry. Bytes take one path throughout: copied into the decoder's
 * own buffer, announced with added, then drained with next until no whole key is left. What stays
 * held waits for more bytes or for expire. The loaded entry and LC_CTYPE are state of the whole
 * process, so the tests set them before decoding and clear them afterwards.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>
#include <unistd.h>

#include "byte_keys.h"
#include "console/keyboard.h"
#include "harness/terminfo_entry.h"
#include "terminal/terminal_key_decoder.h"
#include "terminal/terminfo.h"

namespace spiraldo {
namespace {

using Kind = Key::Kind;

struct CharacterCase {
    const char* label;
    // Wider than a byte, so that a case can hold a character code such as 0x20ac.
    unsigned long typed;
    Key key;
};

// GoogleTest prints a parameter through this operator when it reports a case, so a failure shows
// the label.
std::ostream& operator<<(std::ostream& out, const CharacterCase& c) { return out << c.label; }

class TerminalCharacter : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(TerminalCharacter, StandsForItsKey) { EXPECT_EQ(key_of_character(GetParam().typed), GetParam().key); }

// Carriage return and line feed both give Enter, and 0x08 and 0x7f both give Backspace. The other
// control characters here, except control_c, and the two characters beyond ASCII give the kind
// other, not a character key.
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
    // The expected names in order, with a blank between them. The blank key is spelled Blank, so
    // it can't be confused with the separator.
    const char* keys;
    const char* terminal = "xterm-256color";  // whose key strings
    // Decides how bytes above 0x7f group into characters: \xc3\xa8 is two keys in "C", but a
    // single key in "C.UTF-8".
    const char* locale = "C";
    // Whether a wait came before each read after the first. It matters for a line feed that
    // follows a carriage return: "1\r" then "\n" gives two Enters after a wait, while without one
    // the line feed belongs to the same Enter.
    bool wait_between_reads = true;
    int erase = TerminalKeyDecoder::no_erase;  // the erase character of the terminal's modes
};

std::ostream& operator<<(std::ostream& out, const DecoderCase& c) { return out << c.label; }

class TerminalKeys : public ::testing::TestWithParam<DecoderCase> {
protected:
    // Runs after a failed assertion or a skip too, so no test leaves its terminal entry or
    // character type to the next one.
    void TearDown() override {
        unload_terminfo();
        std::setlocale(LC_CTYPE, "C");
    }
};

// Leaves the entry loaded, for the fixture's TearDown to unload. The check is an EXPECT because a
// fatal assertion can't be used in a function that returns a value.
std::vector<KeyString> key_strings_of(const char* terminal) {
    std::vector<KeyString> strings;
    if (load_terminfo(terminal, STDOUT_FILENO)) strings = terminfo_key_strings();
    EXPECT_FALSE(strings.empty()) << "no terminfo entry for " << terminal << " (Debian package ncurses-term)";
    return strings;
}

// Plays the reads of a case into a new decoder and joins the names of the keys that come out.
std::string keys_decoded(const DecoderCase& c) {
    TerminalKeyDecoder decoder(key_strings_of(c.terminal), c.erase);
    std::string names;
    const auto take_keys = [&] {
        Key key;
        while (decoder.next(key)) testing::add_key_name(names, key);
    };
    // The first read always counts as coming after a wait, whatever the case says.
    bool first = true;
    for (const std::string& read : c.reads) {
        if (read.empty()) {
            // An empty read belongs in a case only where bytes are held. With "\x1b", "", "[D" the
            // escape is held, expire lets it go as Other, and "[D" then arrives as two plain
            // characters.
            EXPECT_TRUE(decoder.holds_partial()) << "nothing held when the wait ended";
            decoder.expire();
        } else {
            std::size_t room = 0;
            unsigned char* into = decoder.room(room);
            // The size of the room isn't compared with the read, so each read of a case has to fit
            // in it.
            std::memcpy(into, read.data(), read.size());
            decoder.added(read.size(), first || c.wait_between_reads);
            first = false;
        }
        // Draining after each read leaves only an unfinished key in the buffer: after "\x1b", "["
        // and "3" nothing has come out, and "~" completes Delete.
        take_keys();
    }
    // A case that stops inside a sequence therefore needs an empty read at its end, as LoneEscape
    // has.
    EXPECT_FALSE(decoder.holds_partial()) << "bytes held at the end";
    return names;
}

TEST_P(TerminalKeys, GiveTheirKeys) {
    // A machine without the entry skips the case; otherwise key_strings_of would report it as a
    // failure.
    if (!testing::terminfo_entry_installed(GetParam().terminal))
        GTEST_SKIP() << testing::missing_entry_reason(GetParam().terminal);
    // setlocale returns a null pointer when the system lacks the locale. Going on would decode
    // under the wrong character type.
    ASSERT_NE(std::setlocale(LC_CTYPE, GetParam().locale), nullptr);
    EXPECT_EQ(keys_decoded(GetParam()), GetParam().keys);
}

// The labels become test names, so they must be unique and made of letters and digits. A literal
// such as "123\x08" "9\x7f" is in two pieces because a hex escape takes in every hex digit that
// follows: in one piece, the 9 would become part of the escape.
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
        DecoderCase{"AnSs3CursorKeyTheTerminalDoesNotSend", {"\x1bOD"}, "Left", "linux"},
        // Mouse and focus reports of a terminal left in those modes: one key
        // each, nothing of them typed, also when the reads cut them.
        DecoderCase{"SgrMouseReports", {"10\x1b[<0;10;5M0\x1b[<0;10;5m"}, "1 0 Other 0 Other"},
        DecoderCase{"SgrMouseReportSplit", {"1\x1b[", "<", "0;1", "0;5", "M", "0"}, "1 Other 0"},
        DecoderCase{"X10MouseReports", {"1\x1b[M !!0\x1b[M\xff\x80\x7f"}, "1 Other 0 Other"},
        DecoderCase{"X10MouseReportSplit", {"\x1b", "[M", " ", "!!5"}, "Other 5"},
        DecoderCase{"X10MouseReportOfAnEntryWhoseKmousIsIt", {"\x1b[M !", "!5"}, "Other 5", "screen"},
        DecoderCase{"X10MouseReportCutShort", {"\x1b[M !", ""}, "Other"},
        DecoderCase{"UrxvtMouseReport", {"\x1b[0;1", "0;5M7"}, "Other 7", "rxvt-unicode"},
        DecoderCase{"FocusReports", {"\x1b[I\x1b", "[", "O", "2"}, "Other Other 2"},
        // A sequence too long to be a key is the same keys however it is cut.
        DecoderCase{"ASequenceTooLong", {"\x1b[1234567890123456789012345678901~"},
                    "Other [ 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 ~"},
        DecoderCase{"ASequenceTooLongSplit", {"\x1b[123456789012345678901234567890", "1~"},
                    "Other [ 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 ~"},
        // The erase key. ^H is Left where the entry's kcub1 sends it and DEL
        // the Delete key where its kdch1 does; the erase character of the
        // terminal's modes is Backspace before either.
        DecoderCase{.label = "ControlHIsLeftOnAdm3a", .reads = {"123\x08" "9\x7f"}, .keys = "1 2 3 Left 9 Backspace",
                    .terminal = "adm3a", .erase = 0x7f},
        DecoderCase{.label = "ControlHIsLeftOnHz1500", .reads = {"123\x08" "9\x7f"}, .keys = "1 2 3 Left 9 Backspace",
                    .terminal = "hz1500", .erase = 0x7f},
        DecoderCase{.label = "EraseControlHIsBackspaceOnAdm3a", .reads = {"3\x08\x7f"}, .keys = "3 Backspace Backspace",
                    .terminal = "adm3a", .erase = 0x08},
        DecoderCase{.label = "DeleteByteDeletesOnSun", .reads = {"\x7f\x08"}, .keys = "Delete Backspace",
                    .terminal = "sun", .erase = 0x08},
        DecoderCase{.label = "DeleteByteDeletesOnCons25", .reads = {"\x7f\x08"}, .keys = "Delete Backspace",
                    .terminal = "cons25", .erase = 0x08},
        DecoderCase{.label = "EraseDeleteByteIsBackspaceOnSun", .reads = {"\x7f\x08"}, .keys = "Backspace Backspace",
                    .terminal = "sun", .erase = 0x7f},
        DecoderCase{.label = "AnEraseCharacterThatIsAPrintableCharacter", .reads = {"1#2"}, .keys = "1 Backspace 2",
                    .erase = '#'},
        DecoderCase{.label = "EnterIsNeverTheEraseKey", .reads = {"\r1"}, .keys = "Enter 1", .erase = '\r'},
        DecoderCase{.label = "EscapeIsNeverTheEraseKey", .reads = {"\x1b[D"}, .keys = "Left", .erase = 0x1b},
        DecoderCase{.label = "BreakIsNeverTheEraseKey", .reads = {"\x03"}, .keys = "Break", .erase = 0x03}),
    [](const ::testing::TestParamInfo<DecoderCase>& c) { return std::string(c.param.label); });

// The bytes held at the start of a key leave the rest of the decoder's
// buffer, exactly, for the next read: all of it taken, nothing is lost.
TEST(TerminalKeyDecoderRoom, IsAllThatTheBytesHeldLeave) {
    ASSERT_TRUE(load_terminfo("xterm-256color", STDOUT_FILENO));
    TerminalKeyDecoder decoder(terminfo_key_strings());
    // The decoder has its key strings by now, and the rest of the test runs without the loaded
    // entry.
    unload_terminfo();
    std::size_t whole_room = 0;
    // Asked of an empty decoder, this gives the size of the whole buffer, the measure for the
    // check below.
    decoder.room(whole_room);
    // Eleven bytes: nine digits that come out as keys at once, and the two that begin a sequence
    // and stay held.
    const std::string first = "123456789\x1b[";
    std::size_t room = 0;
    std::memcpy(decoder.room(room), first.data(), first.size());
    decoder.added(first.size(), true);
    std::string names;
    Key key;
    while (decoder.next(key)) testing::add_key_name(names, key);
    EXPECT_EQ(names, "1 2 3 4 5 6 7 8 9");
    ASSERT_TRUE(decoder.holds_partial());

    // The place to write is asked for again, since the earlier pointer was for a buffer without
    // the held bytes.
    unsigned char* into = decoder.room(room);
    // Only the escape and the bracket still take up space; the nine digits already taken must have
    // given theirs back.
    EXPECT_EQ(room, whole_room - 2);
    // x ends the sequence held; the rest are keys of their own.
    std::memset(into, 'x', room);
    // Fills the buffer to its last byte.
    decoder.added(room, true);
    std::size_t others = 0;
    std::size_t characters = 0;
    while (decoder.next(key)) ++(key == Key::character('x') ? characters : others);
    // The held escape and bracket with the first x make one key of kind other, which leaves room -
    // 1 of the x bytes as characters.
    EXPECT_EQ(others, 1u);
    EXPECT_EQ(characters, room - 1);
    EXPECT_FALSE(decoder.holds_partial());
}

// The keys of bytes read at once, and cut in two at every place with no
// wait between the reads, are the same.
TEST_F(TerminalKeys, AreTheSameWhereverTheReadsCutTheBytes) {
    // Under this locale \xc3\xa8 is one character, so one of the cuts falls inside it. This is a
    // TEST_F on a parameterized fixture: it has no parameter, and GetParam must not be called
    // here.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    // One key or report of each sort that a cut might break: mouse and focus reports, a carriage
    // return with its line feed, a two-byte character, cursor and editing keys, a sequence of
    // forty nines that is too long to be a key, and an escape before another sequence.
    const std::string bytes = std::string("1\x1b[<0;10;5M\x1b[M !!\x1b[0;1;2M\x1b[I\x1b[O\r\n\xc3\xa8") +
                              "\x1b[1;5D\x1bOD\x1b[3~\x1b[" + std::string(40, '9') + "~\x1b\x1bOP\x7f" "2";
    const std::vector<KeyString> strings = key_strings_of("xterm-256color");
    const auto decode = [&](std::size_t cut) {
        TerminalKeyDecoder decoder(strings, 0x7f);
        std::string names;
        bool first = true;
        for (const std::string& part : {bytes.substr(0, cut), bytes.substr(cut)}) {
            std::size_t room = 0;
            std::memcpy(decoder.room(room), part.data(), part.size());
            // Only the first part counts as following a wait, so a line feed cut off from its
            // carriage return still belongs to the same Enter.
            decoder.added(part.size(), first);
            first = false;
            Key key;
            while (decoder.next(key)) testing::add_key_name(names, key);
            if (decoder.holds_partial()) {
                // Whatever is held must be shorter than the longest key, or a full-length key
                // would be waiting although nothing more could complete it.
                EXPECT_LT(decoder.held(), decoder.longest_key()) << "cut at " << cut;
            }
        }
        EXPECT_FALSE(decoder.holds_partial()) << "cut at " << cut;
        return names;
    };
    // Cutting at the full length puts everything in the first part and leaves the second empty.
    // The result is the reference for the cuts below, so this test compares decodings with each
    // other and not with a written list of keys.
    const std::string whole = decode(bytes.size());
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) EXPECT_EQ(decode(cut), whole) << "cut at " << cut;
}

}  // namespace
}  // namespace spiraldo
