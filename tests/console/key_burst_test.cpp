// Keys that are already waiting when a question reads its line (a paste, or
// keys typed ahead) are shown once, when the last of them has been taken; a
// pause shows the screen whatever is waiting, and leaves the keys waiting.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "doubles/memory_printer_device.h"
#include "doubles/scripted_keyboard.h"

namespace spiraldo {
namespace {

// Every scripted key is there at once, as after a paste.
class PastedKeys : public ScriptedKeyboard {
public:
    using ScriptedKeyboard::ScriptedKeyboard;
    bool key_ready() override { return keys_left() > 0; }
};

class ShowLog : public Display {
public:
    void show(const ScreenModel& screen) override { shown.push_back(screen.trimmed_row(screen.row())); }
    void pause_counts(long counts) override { pauses.push_back(counts); }
    std::vector<std::string> shown;  // the cursor's row at each showing
    std::vector<long> pauses;
};

struct Question {
    explicit Question(Keyboard& keys) : keyboard(keys) {}
    ScreenModel screen;
    Keyboard& keyboard;
    MemoryPrinterDevice printer;
    ShowLog display;
    Console console{screen, keyboard, printer, display};
};

TEST(KeyBurst, KeysAlreadyWaitingAreShownOnceAfterTheLast) {
    const std::string typed = "12x\b\b\b22O\b0\n";
    ScriptedKeyboard one_by_one(typed);
    Question typing(one_by_one);
    EXPECT_EQ(typing.console.ask_number("P= "), 220);
    EXPECT_EQ(typing.display.shown.size(), 12u);  // before every key

    // Shown once, at the Enter that ends the burst, before the program goes
    // on (the cursor on the row below the answer).
    PastedKeys pasted(typed);
    Question pasting(pasted);
    EXPECT_EQ(pasting.console.ask_number("P= "), 220);
    EXPECT_EQ(pasting.display.shown, std::vector<std::string>{""});
    // The next question waits for a key: the screen is shown first.
    EXPECT_THROW(pasting.console.ask_number("Q= "), InputEnded);
    EXPECT_EQ(pasting.display.shown, (std::vector<std::string>{"", "Q="}));
    EXPECT_EQ(pasting.screen.trimmed_row(1), "P= 220");
}

TEST(KeyBurst, APauseShowsTheScreenAndKeepsTheKeysTypedAhead) {
    PastedKeys pasted("100\n");
    Question s(pasted);
    s.console.print_text("TROPPO");
    s.console.pause(1400);
    EXPECT_EQ(s.display.shown, std::vector<std::string>{"TROPPO"});
    EXPECT_EQ(s.display.pauses, std::vector<long>{1400});
    EXPECT_EQ(pasted.keys_left(), 4u);
    EXPECT_EQ(s.console.ask_number(" "), 100);
}

}  // namespace
}  // namespace spiraldo
