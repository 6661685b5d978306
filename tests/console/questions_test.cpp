/*
 * Checks the console's questions from the keys typed to the value given back, along with the rows
 * and the cursor they leave behind. Most tests script the keys first and then ask, since the
 * question takes keys until Enter, Break or the end of the script. An answer that cannot be
 * accepted gets a message and the prompt again, and the question goes on with the keys that are
 * left. The tests of LineEditor work straight on a ScreenModel, without keyboard or console, to
 * look at the cursor and the cells after each edit.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/line_editor.h"
#include "state/run_error.h"
#include "dialogue/console_fixture.h"

namespace spiraldo {
namespace {

using testing::ConsoleFixture;

struct NumberAnswer {
    const char* typed;
    float value;
};

// gtest prints the case through this when a check fails; the brackets make an empty or blank
// answer visible.
std::ostream& operator<<(std::ostream& out, const NumberAnswer& a) { return out << '[' << a.typed << ']'; }

class AcceptedNumber : public ::testing::TestWithParam<NumberAnswer> {};

TEST_P(AcceptedNumber, IsGivenAndEndsTheLine) {
    ConsoleFixture f;
    f.console.set_cursor(8, 1);
    f.type(std::string(GetParam().typed) + "\n");
    EXPECT_EQ(f.console.ask_number("POTENZA =VA "), GetParam().value);
    EXPECT_EQ(f.cursor(), "9,1");
    std::string expected = "POTENZA =VA " + std::string(GetParam().typed);
    // row() gives the text without trailing blanks, so the expected text loses them too. For an
    // empty answer that includes the blank at the end of the prompt.
    expected.erase(expected.find_last_not_of(' ') + 1);
    EXPECT_EQ(f.row(8), expected);
    EXPECT_EQ(f.row(10), "");
}

INSTANTIATE_TEST_SUITE_P(Answers, AcceptedNumber,
                         ::testing::Values(NumberAnswer{"220", 220}, NumberAnswer{"  220  ", 220},
                                           NumberAnswer{"2 20", 220}, NumberAnswer{"2.2E2", 220},
                                           NumberAnswer{"", 0}, NumberAnswer{"   ", 0},
                                           NumberAnswer{".5", 0.5f}, NumberAnswer{"-3", -3}));

class RefusedNumber : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedNumber, GetsStartAgainTwoRowsBelowAndThePromptAfterIt) {
    ConsoleFixture f;
    f.console.set_cursor(8, 1);
    f.type(std::string(GetParam()) + "\n7\n");
    EXPECT_EQ(f.console.ask_number("P= "), 7);
    // Enter moves from row 8 to row 9, which stays empty; the message takes row 10 and the
    // repeated prompt row 11. A number followed by anything but blanks is refused as a whole: 220V
    // does not count as 220.
    EXPECT_EQ(f.row(8), std::string("P= ") + GetParam());
    EXPECT_EQ(f.row(9), "");
    EXPECT_EQ(f.row(10), "Ricominciare da capo");
    EXPECT_EQ(f.row(11), "P= 7");
    EXPECT_EQ(f.cursor(), "12,1");
}

INSTANTIATE_TEST_SUITE_P(Answers, RefusedNumber, ::testing::Values("220V", "1,5", "abc", "1.2.3", "2 2 . 3 ."));

TEST(AskNumber, ANumberTooLargeGetsOverflowThenStartAgain) {
    ConsoleFixture f;
    f.console.set_cursor(8, 1);
    // The second Enter answers the repeated question on row 12 with nothing, which counts as 0 and
    // leaves the cursor on row 13.
    f.type("1E40\n\n");
    EXPECT_EQ(f.console.ask_number(""), 0);
    EXPECT_EQ(f.row(8), "1E40");
    EXPECT_EQ(f.row(9), "");
    EXPECT_EQ(f.row(10), "Overflow");
    EXPECT_EQ(f.row(11), "Ricominciare da capo");
    EXPECT_EQ(f.cursor(), "13,1");
}

// Far below the range of a double, with 199 zeros after the point: 0, not
// "Overflow". The answer wraps over rows 8 to 10.
TEST(AskNumber, ATinyNumberWrittenWithManyZerosIsZero) {
    ConsoleFixture f;
    f.console.set_cursor(8, 1);
    f.type("." + std::string(199, '0') + "1E-150\n");
    EXPECT_EQ(f.console.ask_number(""), 0);
    // The answer has 206 characters: a point and 79 zeros on row 8, 80 zeros on row 9, and the
    // last 40 zeros with the exponent on row 10.
    EXPECT_EQ(f.row(10), std::string(40, '0') + "1E-150");
    // A message would stand here, two rows below the end of the answer.
    EXPECT_EQ(f.row(12), "");
    EXPECT_EQ(f.cursor(), "11,1");
}

TEST(AskNumber, ThePromptIgnoresTheFitRule) {
    ConsoleFixture f;
    f.console.set_cursor(2, 75);
    f.type("1\n");
    f.console.ask_number("ABCDEFGH");
    // Six of the eight characters fit in columns 75 to 80 and the other two go on in the next row.
    // Printed as an item, the prompt would have started on row 3 as a whole.
    EXPECT_EQ(f.screen.row_text(2).substr(74), "ABCDEF");
    EXPECT_EQ(f.row(3), "GH1");
}

struct TextAnswer {
    const char* typed;
    const char* text;
};

std::ostream& operator<<(std::ostream& out, const TextAnswer& a) { return out << '[' << a.typed << ']'; }

class AcceptedText : public ::testing::TestWithParam<TextAnswer> {};

TEST_P(AcceptedText, IsGivenAsTyped) {
    ConsoleFixture f;
    f.type(std::string(GetParam().typed) + "\n");
    EXPECT_EQ(f.console.ask_text(""), GetParam().text);
    EXPECT_EQ(f.cursor(), "2,1");
}

// Without quotes the blanks at both ends are dropped; inside quotes blanks and commas are kept.
// The closing quote may be missing, and a quote that is not the first character is an ordinary
// one.
INSTANTIATE_TEST_SUITE_P(Answers, AcceptedText,
                         ::testing::Values(TextAnswer{"  S  ", "S"}, TextAnswer{"s", "s"}, TextAnswer{"", ""},
                                           TextAnswer{"\"1,3\"", "1,3"}, TextAnswer{"  \" a \"  ", " a "},
                                           TextAnswer{"\"open", "open"}, TextAnswer{"A B", "A B"},
                                           TextAnswer{"a\"b", "a\"b"}));

TEST(AskText, ACommaOrTextAfterTheClosingQuoteStartsAgain) {
    // A bare comma is refused even with nothing after it, as in the last case.
    for (const char* typed : {"1,3", "\"a\"b", "x,"}) {
        ConsoleFixture f;
        f.type(std::string(typed) + "\nok\n");
        EXPECT_EQ(f.console.ask_text("? "), "ok") << typed;
        EXPECT_EQ(f.row(3), "Ricominciare da capo") << typed;
        EXPECT_EQ(f.row(4), "? ok") << typed;
    }
}

TEST(AskDefaulted, AnEmptyAnswerKeepsTheDefault) {
    ConsoleFixture f;
    f.state.answer_text = "1.3";
    f.type("\n");
    // The default is printed first, then one blank, then the answer is read. The reply goes into
    // the second string, and the first is replaced only when the reply is not empty.
    f.console.ask_defaulted(f.state.answer_text, f.state.reply_text, true);
    EXPECT_EQ(f.state.answer_text, "1.3");
    EXPECT_EQ(f.state.reply_text, "");
    EXPECT_EQ(f.row(1), "1.3");
}

TEST(AskDefaulted, AnAnswerReplacesTheDefaultTypedAfterOneBlank) {
    ConsoleFixture f;
    f.console.print_text("= ");
    f.state.answer_text = "1.3";
    f.type("2\n");
    f.console.ask_defaulted(f.state.answer_text, f.state.reply_text, true);
    EXPECT_EQ(f.state.answer_text, "2");
    EXPECT_EQ(f.row(1), "= 1.3 2");
}

TEST(AskDefaulted, AHiddenDefaultShowsOnlyTheBlankAndTheRetryPromptIsTheBlankAlone) {
    ConsoleFixture f;
    f.state.answer_text = "V";
    // The comma makes the first answer unacceptable; the empty second one then keeps the default
    // V.
    f.type("a,b\n\n");
    f.console.ask_defaulted(f.state.answer_text, f.state.reply_text, false);
    EXPECT_EQ(f.state.answer_text, "V");
    EXPECT_EQ(f.row(1), " a,b");
    EXPECT_EQ(f.row(3), "Ricominciare da capo");
    EXPECT_EQ(f.row(4), "");
    EXPECT_EQ(f.screen.cell(4, 1), ' ');
}

TEST(Typing, BackspaceRemovesTheCharacterBeforeTheCursor) {
    ConsoleFixture f;
    // Both 0x7f and \b act as Backspace: 22 becomes 2, then 21, then 2 again, and the 0 makes 20.
    // The literal is split because the hex escape would otherwise take the following 1 as one more
    // digit.
    f.type("22\x7f" "1\b0\n");
    EXPECT_EQ(f.console.ask_number(""), 20);
    EXPECT_EQ(f.row(1), "20");
}

TEST(Typing, KeysThatCannotBeTakenRingTheBell) {
    ConsoleFixture f;
    // A control byte, Backspace on an empty line, and a character beyond the 255th.
    f.type(std::string("\x01\x7f") + std::string(256, '7') + "\n");
    EXPECT_EQ(f.console.ask_text("").size(), 255u);
    EXPECT_EQ(f.display.bells, 3);
    EXPECT_EQ(f.console.bells(), 3u);
}

TEST(Typing, TheAnswerLineHoldsAtMostTwoHundredFiftyFiveCharacters) {
    ConsoleFixture f;
    f.type(std::string(300, 'x') + "\n");
    EXPECT_EQ(f.console.ask_text("").size(), 255u);
    EXPECT_EQ(f.display.bells, 45);
    // 255 characters fill three rows of 80 and leave 15 for the fourth; the other 45 were refused,
    // each with a bell.
    EXPECT_EQ(f.row(4), std::string(15, 'x'));
    EXPECT_EQ(f.cursor(), "5,1");
}

TEST(Typing, AnAnswerEndingAtColumnEightyLeavesNoEmptyRow) {
    ConsoleFixture f;
    f.console.set_cursor(5, 77);
    f.type("abcd\n");
    EXPECT_EQ(f.console.ask_text(""), "abcd");
    // The d fills column 80, but the cursor moves on only with the next character or the line end.
    // Enter therefore goes to row 6 and not to row 7.
    EXPECT_EQ(f.cursor(), "6,1");
}

TEST(Typing, EchoScrollsAtTheBottomOfTheScrollingArea) {
    ConsoleFixture f;
    f.console.set_cursor(1, 1);
    f.console.print_text("TOP");
    f.console.set_cursor(24, 75);
    // Columns 75 to 80 take 123456. The 7 scrolls the screen by one row, and Enter on row 24
    // scrolls it again, which leaves the two parts of the answer on rows 22 and 23.
    f.type("1234567890\n");
    EXPECT_EQ(f.console.ask_number(""), 1234567890.0f);
    // The answer wrapped past row 24 (one scroll) and ending its line scrolled once more.
    EXPECT_EQ(f.screen.row_text(22).substr(74), "123456");
    EXPECT_EQ(f.row(23), "7890");
    EXPECT_EQ(f.row(24), "");
    EXPECT_EQ(f.screen.scroll_count(), 2u);
    EXPECT_EQ(f.row(1), "");  // the row that was on top has scrolled off
    EXPECT_EQ(f.cursor(), "24,1");
}

TEST(Typing, CursorKeysEditInsideTheLineAsTypingWould) {
    ConsoleFixture f;
    f.console.print_text("V= ");
    // Typing inserts and does not overwrite. The line goes from 20 to 220 after Home, to 22 when
    // Delete takes the 0, to 229, and to 29 when Backspace takes the first 2. The cursor is then
    // at the start, so two steps right reach the end and the third rings.
    f.type("20");
    f.keyboard.press(Key::of(Key::Kind::home));
    f.type("2");
    f.keyboard.press(Key::of(Key::Kind::end));
    f.keyboard.press(Key::of(Key::Kind::left));
    f.keyboard.press(Key::of(Key::Kind::del));
    f.type("9");
    f.keyboard.press(Key::of(Key::Kind::left));
    f.keyboard.press(Key::of(Key::Kind::left));
    f.keyboard.press(Key::of(Key::Kind::backspace));
    f.keyboard.press(Key::of(Key::Kind::right));
    f.keyboard.press(Key::of(Key::Kind::right));
    f.keyboard.press(Key::of(Key::Kind::right));  // past the end: the bell
    f.type("\n");
    EXPECT_EQ(f.console.ask_number(""), 29);
    EXPECT_EQ(f.row(1), "V= 29");
    EXPECT_EQ(f.display.bells, 1);
    EXPECT_EQ(f.cursor(), "2,1");
}

TEST(Typing, BreakAndTheEndOfInputEndTheQuestion) {
    ConsoleFixture f;
    // Break ends the question at once and the 12 typed before it is not given as an answer. The
    // same holds below when the script runs out before Enter.
    f.type("12\x03");
    EXPECT_THROW(f.console.ask_number(""), BreakKeyPressed);
    ConsoleFixture g;
    g.type("12");
    EXPECT_THROW(g.console.ask_text(""), InputEnded);
}

}  // namespace
}  // namespace spiraldo

namespace spiraldo {
namespace {

TEST(Typing, APromptEndingAtColumnEightyPutsTheAnswerAtColumnOneOfTheNextRow) {
    ConsoleFixture f;
    f.console.set_cursor(5, 75);
    f.type("xy\n");
    EXPECT_EQ(f.console.ask_text("ABCDEF"), "xy");
    // The prompt fills row 5 up to column 80, so the first key of the answer goes to the start of
    // row 6 without an empty row between.
    EXPECT_EQ(f.screen.row_text(5).substr(74), "ABCDEF");
    EXPECT_EQ(f.row(6), "xy");
    EXPECT_EQ(f.cursor(), "7,1");
}

TEST(Typing, DeleteAtTheEndOfTheAnswerRingsTheBellAndRemovesNothing) {
    ConsoleFixture f;
    f.type("12");
    f.keyboard.press(Key::of(Key::Kind::del));
    f.type("\n");
    EXPECT_EQ(f.console.ask_number(""), 12);
    EXPECT_EQ(f.display.bells, 1);
    EXPECT_EQ(f.row(1), "12");
}

// The screen's cursor follows each editing key at once, not only at the next key.
TEST(LineEditor, HomeAndEndPutTheScreenCursorAtTheEndsOfTheAnswer) {
    ScreenModel screen;
    screen.move_cursor(3, 79);
    LineEditor editor(screen);
    // a and b take columns 79 and 80 of row 3, c and d the first two of row 4, so going home has
    // to cross back over the row end.
    for (char c : std::string("abcd")) editor.insert(c);
    ASSERT_EQ(screen.row(), 4);
    ASSERT_EQ(screen.column(), 3);
    EXPECT_TRUE(editor.home());
    EXPECT_EQ(screen.row(), 3);
    EXPECT_EQ(screen.column(), 79);
    EXPECT_TRUE(editor.end());
    EXPECT_EQ(screen.row(), 4);
    EXPECT_EQ(screen.column(), 3);
}

}  // namespace
}  // namespace spiraldo

namespace spiraldo {
namespace {

// Typing and Backspace on the answer line, straight on the screen model.
struct EraseCase {
    // Also serves as the name of the test, so it must be unique and made of letters and digits.
    const char* label;
    int row;
    int column;
    std::string before;  // already on the screen from the cursor on, or a prompt printed there
    bool prompt;         // before is a prompt: the answer starts after it
    const char* keys;    // characters, \b for Backspace, \n for Enter
    std::string row_text;  // the row afterwards, trailing blanks removed
    const char* cursor;    // "row,column" afterwards
};

std::ostream& operator<<(std::ostream& out, const EraseCase& c) { return out << c.label; }

class Erasing : public ::testing::TestWithParam<EraseCase> {};

// Backspace blanks only the cell that the answer gave up, never one beyond
// it (beyond the last cell of row 24 that would scroll the screen), and the
// cursor goes back where the answer began when it becomes empty.
TEST_P(Erasing, BlanksOnlyWhatTheAnswerGaveUpAndPutsTheCursorBack) {
    const EraseCase& c = GetParam();
    ScreenModel screen;
    screen.move_cursor(c.row, c.column);
    screen.write(c.before);
    // Text that was already there is to be typed over, so the cursor returns to its start; after a
    // prompt it stays where the prompt ended.
    if (!c.prompt) screen.move_cursor(c.row, c.column);
    LineEditor editor(screen);
    for (const char* key = c.keys; *key != '\0'; ++key) {
        if (*key == '\b') {
            EXPECT_TRUE(editor.backspace());
        } else if (*key == '\n') {
            // The same two steps as Enter: the editor is done with the line before the screen
            // starts a new one.
            editor.finish();
            screen.new_line();
        } else {
            EXPECT_TRUE(editor.insert(*key));
        }
    }
    EXPECT_EQ(screen.trimmed_row(c.row), c.row_text);
    EXPECT_EQ(std::to_string(screen.row()) + "," + std::to_string(screen.column()), c.cursor);
    EXPECT_EQ(screen.scroll_count(), 0u);
}

// In the first case a and b cover two of the eight x, and erasing b leaves a blank, not the x that
// was under it. In the last one the x stood on row 6, yet the line end also leads to row 6: once
// empty, the answer is back at the end of row 5, and no row is skipped.
INSTANTIATE_TEST_SUITE_P(
    Answers, Erasing,
    ::testing::Values(EraseCase{"OverTextAlreadyThere", 3, 1, "xxxxxxxx", false, "ab\b", "a xxxxxx", "3,2"},
                      EraseCase{"AtTheLastCellOfTheScrollingArea", 24, 79, "", false, "ab\b",
                                std::string(78, ' ') + "a", "24,80"},
                      EraseCase{"ToAnEmptyAnswer", 5, 10, "", false, "a\b", "", "5,10"},
                      // The answer began on the next row, after a prompt that filled row 5.
                      EraseCase{"ToAnEmptyAnswerAfterAPromptEndingAtColumn80", 5, 6, std::string(75, 'P'), true,
                                "x\b\n", std::string(5, ' ') + std::string(75, 'P'), "6,1"}),
    [](const ::testing::TestParamInfo<EraseCase>& c) { return std::string(c.param.label); });

}  // namespace
}  // namespace spiraldo

namespace spiraldo {
namespace {

TEST(Typing, LeftAtTheFirstCharacterOfTheAnswerRingsTheBellAndMovesNothing) {
    ConsoleFixture f;
    f.console.print_text("V= ");
    f.type("12");
    f.keyboard.press(Key::of(Key::Kind::home));
    f.keyboard.press(Key::of(Key::Kind::left));  // before the answer: the bell
    // The 3 goes in before the 12, which shows that the refused Left did not move the cursor into
    // the prompt.
    f.type("3\n");
    EXPECT_EQ(f.console.ask_number(""), 312);
    EXPECT_EQ(f.row(1), "V= 312");
    EXPECT_EQ(f.display.bells, 1);
}

}  // namespace
}  // namespace spiraldo
