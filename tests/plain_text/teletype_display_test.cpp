// The teletype form of plain text mode, driven directly: the screen model,
// and the keyboard's word that it is about to wait or that Enter was read.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "console/line_editor.h"
#include "plain_text/plain_text_display.h"
#include "plain_text/teletype_display.h"

namespace spiraldo {
namespace {

// What a display wrote while the steps ran.
template <typename DisplayType>
std::string written_by(const std::function<void(ScreenModel&, DisplayType&)>& steps) {
    ScreenModel screen;
    char* text = nullptr;
    std::size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    {
        DisplayType display(screen, out);
        steps(screen, display);
        display.finish(screen);
    }
    fclose(out);
    std::string written(text, size);
    free(text);
    return written;
}

void lines(ScreenModel& screen, int count) {
    for (int i = 1; i <= count; ++i) {
        screen.write("L" + std::to_string(i));
        screen.new_line();
    }
}

TEST(TeletypeDisplay, WithoutWaitsWritesWhatPlainTextModeWrites) {
    // Rows scroll off the top, the screen is cleared, the program ends.
    const auto steps = [](ScreenModel& screen, auto&) {
        lines(screen, 30);
        screen.clear();
        screen.move_cursor(5, 8);
        screen.write("QUALE ?");
    };
    const std::string plain = written_by<PlainTextDisplay>(steps);
    EXPECT_EQ(written_by<TeletypeDisplay>(steps), plain);
    EXPECT_EQ(plain.substr(0, 9), "L1\nL2\nL3\n");
}

TEST(TeletypeDisplay, RowsShownBeforeAWaitDoNotComeOutAgainWhenTheyScroll) {
    const std::string written = written_by<TeletypeDisplay>([](ScreenModel& screen, TeletypeDisplay& display) {
        lines(screen, 23);
        screen.write("Q? ");
        display.before_wait();
        // The terminal echoes the answer; the program takes it into the screen.
        screen.write("x");
        display.enter_read();
        screen.new_line();  // row 1 scrolls off, already shown
        screen.write("S");
        screen.new_line();  // and row 2
    });
    std::string expected;
    for (int i = 1; i <= 23; ++i) expected += "L" + std::to_string(i) + "\n";
    EXPECT_EQ(written, expected + "Q? " + "S\n\f\n");
}

// The teletype that echoes the keys itself, the terminal's own echo being off.
class EchoingTeletype : public TeletypeDisplay {
public:
    EchoingTeletype(ScreenModel& screen, std::FILE* out) : TeletypeDisplay(screen, out, true) {}
};

TEST(TeletypeDisplay, EchoingTheKeysWritesWhatWasTypedAndErasedOnce) {
    const std::string written = written_by<EchoingTeletype>([](ScreenModel& screen, EchoingTeletype& display) {
        screen.write("Q? ");
        display.before_wait();
        LineEditor answer(screen);
        answer.insert('1');
        answer.insert('2');
        display.before_wait();
        answer.backspace();
        answer.insert('3');
        display.enter_read();
        answer.finish();
        screen.new_line();
        // Typed ahead: the question comes out with its answer.
        screen.write("R? ");
        LineEditor ahead(screen);
        ahead.insert('x');
        display.enter_read();
        ahead.finish();
        screen.new_line();
        // An answer cut short by the end: the rest of its row, and the line ended.
        screen.write("S? ");
        display.before_wait();
        LineEditor cut(screen);
        cut.insert('y');
        cut.insert('z');
        display.before_wait();
        cut.backspace();
        screen.write("*Interruzione*");
    });
    EXPECT_EQ(written, "Q? 12\b \b3\nR? x\nS? yz\b \b*Interruzione*\n\f\n");
}

// A question asked again over the rows of a long answer, and an answer typed
// over them, erased back across the end of its first row: the part on the
// second row is erased, the first row comes again on the terminal's line,
// and the break's text follows the answer as it stands, not the erased part.
TEST(TeletypeDisplay, EchoingAnAnswerErasedBackIntoTheRowAboveWritesThatRowAgain) {
    const std::string written = written_by<EchoingTeletype>([](ScreenModel& screen, EchoingTeletype& display) {
        screen.move_cursor(14, 11);
        screen.write("QUALE ? ");
        display.before_wait();
        LineEditor first(screen);
        for (int i = 0; i < 100; ++i) first.insert('A');
        display.enter_read();
        first.finish();
        screen.new_line();
        screen.move_cursor(14, 11);
        screen.write("QUALE ? ");
        display.before_wait();
        LineEditor answer(screen);
        for (int i = 0; i < 70; ++i) answer.insert('Q');
        display.before_wait();
        for (int i = 0; i < 30; ++i) answer.backspace();
        display.before_wait();
        screen.write("*Interruzione*");
    });
    const std::string question = std::string(10, ' ') + "QUALE ? ";
    std::string erased;
    for (int i = 0; i < 8; ++i) erased += "\b \b";
    EXPECT_EQ(written, std::string(13, '\n') + question + std::string(100, 'A') + "\n" + question +
                           std::string(70, 'Q') + erased + question + std::string(40, 'Q') + "*Interruzione*\n" +
                           std::string(8, ' ') + std::string(30, 'A') + "\n\f\n");
}

}  // namespace
}  // namespace spiraldo

namespace spiraldo {
namespace {

struct TranscriptCase {
    const char* label;
    std::function<void(ScreenModel&, TeletypeDisplay&)> steps;
    std::string written;
};

std::ostream& operator<<(std::ostream& out, const TranscriptCase& c) { return out << c.label; }

std::string lines_written(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "L" + std::to_string(i) + "\n";
    return text;
}

class TeletypeTranscript : public ::testing::TestWithParam<TranscriptCase> {};

// What the program writes on a terminal that shows what is typed itself.
TEST_P(TeletypeTranscript, HoldsEachRowOnceAsTheTerminalShowsIt) {
    EXPECT_EQ(written_by<TeletypeDisplay>(GetParam().steps), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogues, TeletypeTranscript,
    ::testing::Values(
        // Typing between two waits is on the terminal already: only what the
        // program wrote after it follows.
        TranscriptCase{"TextAfterWhatWasTypedBetweenTwoWaits",
                       [](ScreenModel& screen, TeletypeDisplay& display) {
                           screen.write("Q? ");
                           display.before_wait();
                           screen.write("12");
                           display.before_wait();
                           screen.write("*Interruzione*");
                       },
                       "Q? *Interruzione*\n\f\n"},
        // The answer's row, then two empty rows that scroll up with it, and
        // the next question on the last row: both empty rows come out.
        TranscriptCase{"EmptyRowsAcrossAScroll",
                       [](ScreenModel& screen, TeletypeDisplay& display) {
                           lines(screen, 22);
                           screen.write("Q? ");
                           display.before_wait();
                           screen.write("x");
                           display.enter_read();
                           for (int i = 0; i < 3; ++i) screen.new_line();
                           screen.write("R? ");
                           display.before_wait();
                       },
                       lines_written(22) + "Q? " + "\n\n" + "R? " + "\n\f\n"}),
    [](const ::testing::TestParamInfo<TranscriptCase>& c) { return std::string(c.param.label); });

}  // namespace
}  // namespace spiraldo
