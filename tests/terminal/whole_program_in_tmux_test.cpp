// The program on a real terminal: the built program runs in a tmux pane of
// 80x25, keys go in with send-keys and the pane is read with capture-pane.
// The pane is compared with a screen model that went through the same keys
// (the dialogue replayed on a scripted keyboard), so the terminal is checked
// against the one truth of what the user should see.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/main_sequence.h"
#include "dialogue/console_fixture.h"
#include "harness/eventually.h"
#include "harness/private_scheduler.h"
#include "harness/process_watch.h"
#include "harness/temporary_folder.h"
#include "harness/terminfo_entry.h"
#include "dialogue/dialogue_in_a_pane.h"
#include "dialogue/start_up_screen.h"
#include "dialogue/typical_run.h"
#include "dialogue/typical_run_screens.h"
#include "dialogue/typical_run_in_a_pane.h"

namespace spiraldo {
namespace {

using namespace std::chrono_literals;
using namespace testing;
using Kind = Key::Kind;

using WholeProgramInTmux = PaneTest;

TEST_F(WholeProgramInTmux, MenuDialogueIsDrawnAsTheModelHoldsIt) {
    Pane pane;
    ASSERT_TRUE(pane.shows(start_up_screen()));
    ASSERT_TRUE(pane.shows_model());

    // An invalid choice: the menu again, the 4 standing as its default.
    pane.send({text("4"), enter});
    Picture refused = start_up_screen();
    refused.rows[13] = "          QUALE ?   4";
    refused.cursor_column = 23;
    ASSERT_TRUE(pane.shows(refused));
    ASSERT_TRUE(pane.shows_model());

    // An answer corrected with Backspace, Home and End: 5 is left.
    pane.send({text("x"), backspace, text("7"), home, text("5"), end, backspace});
    ASSERT_TRUE(pane.shows_row(14, "          QUALE ?   4 5"));
    ASSERT_TRUE(pane.shows_model());
    pane.send(enter);
    ASSERT_TRUE(pane.shows_row(14, "          QUALE ?   5 5"));
    ASSERT_TRUE(pane.shows_model());

    // Left, Delete, Right, ^H and a key that cannot be taken: 86 is left,
    // and the redrawn default covers only part of it.
    pane.send({text("98"), left, left, del, right, text("6x"), control_h, function_key});
    ASSERT_TRUE(pane.shows_row(14, "          QUALE ?   5 86"));
    pane.send(enter);
    ASSERT_TRUE(pane.shows_row(14, "          QUALE ?   86 6"));
    ASSERT_TRUE(pane.shows_model());

    // An answer of 200 characters wraps over rows 14 to 16; as the default
    // it no longer fits after the prompt and starts at row 15.
    std::string long_answer;
    for (int i = 0; i < 200; ++i) long_answer += static_cast<char>('A' + i % 26);
    pane.send({text(long_answer), enter});
    ASSERT_TRUE(pane.shows_row(15, long_answer.substr(0, 80)));
    ASSERT_TRUE(pane.shows_model());

    // Answers with a comma are refused two rows further down each time,
    // until the screen scrolls: the menu moves up.
    pane.send({text("7,7"), enter, text(std::string(150, 'c') + ",c"), enter, text("1,1"), enter});
    ASSERT_TRUE(pane.shows_row(23, "Ricominciare da capo"));
    ASSERT_TRUE(pane.shows_row(2, "                 M E N U"));
    ASSERT_TRUE(pane.shows_model());

    // An answer typed on the last row scrolls the screen as it wraps.
    pane.send(text(std::string(100, 'w')));
    ASSERT_TRUE(pane.shows_row(24, std::string(21, 'w')));
    ASSERT_TRUE(pane.shows_model());
    // Refused by the menu, which is written again over the scrolled text.
    pane.send(enter);
    ASSERT_TRUE(pane.shows_row(5, "                 M E N UASF.TRIFASE"));
    ASSERT_TRUE(pane.shows_model());

    pane.send({text("3"), enter});
    expect_clean_end(pane);
}

TEST_F(WholeProgramInTmux, TheTypicalRunReachesItsReportAndTheMenuAgain) {
    Pane pane;
    ASSERT_TRUE(pane.shows(start_up_screen()));
    expect_the_typical_run(pane);
    pane.send({text("3"), enter});
    expect_clean_end(pane);
}

struct TerminalTypeCase {
    const char* type;
    bool second_screen;  // the terminal has one to leave at the end
};

std::ostream& operator<<(std::ostream& out, const TerminalTypeCase& c) { return out << c.type; }

class TerminalType : public WholeProgramInTmux, public ::testing::WithParamInterface<TerminalTypeCase> {};

// The bytes written for other terminal types, on a real terminal.
TEST_P(TerminalType, DrawsTheTypicalRunAndGivesTheTerminalBack) {
    Pane pane(std::string("env TERM=") + GetParam().type);
    ASSERT_TRUE(pane.shows(start_up_screen()));
    expect_the_typical_run(pane);
    pane.send({text("12"), backspace, left, del, home, text("3"), end, text("x"), control_h, enter});
    if (GetParam().second_screen) {
        expect_clean_end(pane);
        return;
    }
    // Without a second screen the last picture drawn stays (the menu with
    // its answer, before the Enter), the cursor at the start of the bottom row.
    EXPECT_EQ(pane.exit_status(), "0\n");
    EXPECT_EQ(pane.file("err"), "");
    EXPECT_EQ(pane.file("after"), pane.file("before"));
    std::vector<Stroke> drawn = pane.sent();
    drawn.pop_back();
    Picture last = model_after(drawn);
    last.cursor_row = ScreenModel::rows;
    last.cursor_column = 1;
    EXPECT_TRUE(pane.shows(last));
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalType,
                         ::testing::Values(TerminalTypeCase{"xterm-256color", true}, TerminalTypeCase{"vt100", false},
                                           TerminalTypeCase{"linux", false}),
                         [](const ::testing::TestParamInfo<TerminalTypeCase>& c) {
                             std::string name = c.param.type;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

// The typical run up to the output question, answered S: the report goes to the printer.
void print_the_typical_run(Pane& pane) {
    pane.send({text("1"), enter, text("100"), enter, text("220"), enter, text("0"), enter, text("12"), enter});
    ASSERT_TRUE(pane.shows_row(22, "A 1 = 7.4"));
    pane.send(enter);
    ASSERT_TRUE(pane.shows_row(1, "MOLTIPLICATORE CALCOLO INGOMBRO  AVVOLGIMENTI   <1.2 - 3>= 1.3"));
    pane.send(enter);
    ASSERT_TRUE(pane.shows_row(3, "STAMPANTE O VIDEO ? <S/V>"));
    pane.send({text("S"), enter});
}

// The typical run typed ahead in one burst, up to the S of the output
// question: while the print command keeps the program waiting, the screen
// shows the answers as typed, the S standing after its question.
TEST_F(WholeProgramInTmux, KeysTypedAheadOfAPrintAreShownDuringItsWait) {
    Pane pane("SPIRALDO_PRINTER='|sleep 60'");
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.send(pasted("1\r100\r220\r0\r12\r\r\rS\r"));
    EXPECT_TRUE(pane.shows_row(1, "MOLTIPLICATORE CALCOLO INGOMBRO  AVVOLGIMENTI   <1.2 - 3>= 1.3"));
    EXPECT_TRUE(pane.shows_row(3, "STAMPANTE O VIDEO ? <S/V>  S"));
    // Shown while the command still runs, not once the wait has timed out.
    EXPECT_GT(first_child(pane.program_pid()), 0);
}

TEST_F(WholeProgramInTmux, PrinterThatIsTheTerminalLeavesNoTraceOnTheScreen) {
    Pane pane("SPIRALDO_PRINTER=/dev/tty");
    ASSERT_TRUE(pane.shows(start_up_screen()));
    print_the_typical_run(pane);
    // The report was written over the screen; the title and the menu are then
    // drawn whole, with nothing of the report left among them.
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.send({text("3"), enter});
    expect_clean_end(pane);
}

TEST_F(WholeProgramInTmux, SpoolerSaysNothingOnTheScreenAndAFailedReportSaysWhy) {
    if (!testing::cupsd_installed()) GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
    testing::PrivateScheduler scheduler;
    ASSERT_TRUE(scheduler.running());
    ASSERT_TRUE(scheduler.add_queue("test"));
    // The first report goes to a queue that is not there (lp says so on its
    // standard error), the second to the test queue.
    const std::string mark = testing::shell_quoted(scheduler.folder().string() + "/failed once");
    Pane pane(scheduler.environment() + "SPIRALDO_PRINTER=" +
              testing::shell_quoted("|if [ -e " + mark + " ]; then lp -d test; else touch " + mark +
                                    "; lp -d nosuch; fi"));
    ASSERT_TRUE(pane.shows(start_up_screen()));
    print_the_typical_run(pane);

    Picture failed;
    failed.rows.assign(ScreenModel::rows, "");
    failed.rows[0] = "Periferica non disponibile";
    failed.rows[14] = "TENSIONI PRIMARIE < ZERO PER FINIRE >";
    failed.rows[16] = "V 1 =";
    failed.cursor_row = 17;
    failed.cursor_column = 7;
    ASSERT_TRUE(pane.shows(failed));

    pane.send({text("220"), enter, text("0"), enter, text("12"), enter, enter});
    ASSERT_TRUE(pane.shows_row(1, "MOLTIPLICATORE CALCOLO INGOMBRO  AVVOLGIMENTI   <1.2 - 3>= 1.3"));
    pane.send(enter);
    ASSERT_TRUE(pane.shows_row(3, "STAMPANTE O VIDEO ? <S/V>"));
    pane.send({text("S"), enter});
    ASSERT_TRUE(pane.shows(start_up_screen()));
    ASSERT_TRUE(scheduler.idle("test"));
    EXPECT_EQ(scheduler.jobs("test"), std::vector<std::string>{testing::report_bytes});
    pane.send({text("3"), enter});
    expect_clean_end(pane);
}

// The process group of a print command that wrote its shell's process into the file.
pid_t group_in(const std::filesystem::path& file) {
    if (!eventually([&] { return testing::file_contents(file).find('\n') != std::string::npos; })) return -1;
    return std::stoi(testing::file_contents(file));
}

// Ctrl+C while the program waits for a print command that holds the report
// long past its timeout: at once the command is killed with its job, and
// the program does as the break key says.
TEST_F(WholeProgramInTmux, BreakKeyCutsTheWaitForAPrintCommandShort) {
    if (!testing::cupsd_installed()) GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
    testing::PrivateScheduler scheduler;
    ASSERT_TRUE(scheduler.running());
    ASSERT_TRUE(scheduler.add_queue("test"));
    const std::filesystem::path group_file = scheduler.folder() / "group";
    Pane pane(scheduler.environment() + "SPIRALDO_PRINTER=" +
              testing::shell_quoted("|echo $$ > " + testing::shell_quoted(group_file.string()) +
                                    "; sleep 98; lp -d test"));
    ASSERT_TRUE(pane.shows(start_up_screen()));
    print_the_typical_run(pane);
    const pid_t group = group_in(group_file);
    ASSERT_GT(group, 0);

    pane.send(named("C-c", Kind::brk));
    const auto pressed = std::chrono::steady_clock::now();
    // At the cursor, which the printed report left at its last screen column.
    ASSERT_TRUE(pane.shows_row(1, std::string(55, ' ') + "*Interruzione*"));
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, 3s) << "not the 30 s of the command's timeout";
    ASSERT_TRUE(pane.shows_row(2, "Premere un tasto per tornare al sistema"));
    EXPECT_TRUE(eventually([&] { return running_in_group(group).empty(); }, 2s));
    pane.press_until_the_end("z");
    expect_clean_end(pane);
    EXPECT_EQ(scheduler.run("lpstat -W all -o test"), "");
    EXPECT_TRUE(scheduler.jobs("test").empty());
}

// Keys typed while the program waits for a print command are kept for the
// next question: here the menu's, once the command has taken the report.
TEST_F(WholeProgramInTmux, KeysTypedWhileAPrintCommandRunsAnswerTheNextQuestion) {
    const testing::TemporaryFolder folder("typed-ahead");
    ASSERT_TRUE(folder.made());
    const std::filesystem::path gate = folder.path() / "gate";
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    const std::filesystem::path group_file = folder.path() / "group";
    Pane pane("SPIRALDO_PRINTER=" + testing::shell_quoted("|echo $$ > " + testing::shell_quoted(group_file.string()) +
                                                          "; read -r go < " + testing::shell_quoted(gate.string()) +
                                                          "; cat > /dev/null"));
    ASSERT_TRUE(pane.shows(start_up_screen()));
    print_the_typical_run(pane);
    ASSERT_GT(group_in(group_file), 0);
    const pid_t program = pane.program_pid();
    ASSERT_GT(program, 0);
    const long before = characters_read(program);
    pane.send({text("3"), enter});
    // Taken in by the program while it still waits for the command.
    ASSERT_TRUE(eventually([&] { return characters_read(program) >= before + 2; }));
    // The command goes on, takes the report and ends: the menu, which the keys answer.
    const int writer = ::open(gate.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "go\n", 3), 3);
    ::close(writer);
    expect_clean_end(pane);
}

TEST_F(WholeProgramInTmux, WindowTooSmallShowsANoticeUntilItIsLargeEnough) {
    Pane pane;
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.send(text("12"));
    ASSERT_TRUE(pane.shows_model());

    pane.resize(60, 20);
    Picture notice;
    notice.rows.assign(20, "");
    notice.rows[0] = "Finestra troppo piccola (80x24)";
    notice.cursor_row = 1;
    notice.cursor_column = 32;
    ASSERT_TRUE(pane.shows(notice));

    // Typed while the window is too small, drawn once it is large enough:
    // an 80x24 window shows rows 1 to 24.
    pane.send(text("3"));
    pane.resize(80, 24);
    Picture model = model_after(pane.sent());
    EXPECT_EQ(model.rows[24], "");
    model.rows.resize(24);
    ASSERT_TRUE(pane.shows(model));

    pane.resize(80, 25);
    ASSERT_TRUE(pane.shows_model());
    pane.send({left, left, backspace, end, backspace, backspace, text("3"), enter});
    expect_clean_end(pane);
}

// The window too small: the notice on the first row, the cursor after it.
Picture notice_picture(int height, std::string_view notice) {
    Picture picture;
    picture.rows.assign(static_cast<std::size_t>(height), "");
    picture.rows[0] = notice;
    picture.cursor_row = 1;
    picture.cursor_column = static_cast<int>(notice.size()) + 1;
    return picture;
}

TEST_F(WholeProgramInTmux, KeysRightBeforeAResizeOrAScrollAreDrawnAsTheModel) {
    Pane pane;
    ASSERT_TRUE(pane.shows(start_up_screen()));

    // A key, and at once a larger window: the model at its top left, blanks beside and below.
    pane.send(text("5"));
    pane.resize(100, 30);
    Picture larger = model_after(pane.sent());
    larger.rows.resize(30);
    ASSERT_TRUE(pane.shows(larger));
    pane.send(backspace);
    pane.resize(80, 25);
    ASSERT_TRUE(pane.shows_model());

    // A key, and at once a window one column too narrow: the notice, then
    // the model again with the keys typed meanwhile.
    pane.send(text("7"));
    pane.resize(79, 25);
    ASSERT_TRUE(pane.shows(notice_picture(25, "Finestra troppo piccola: servono almeno 80 colonne e 24 righe")));
    pane.send(text("8"));
    pane.resize(80, 25);
    ASSERT_TRUE(pane.shows_model());

    // Refused answers pasted at once scroll the screen, and the window loses
    // row 25 right after: rows 1 to 24 of the model.
    std::string refusals;
    for (int i = 0; i < 6; ++i) refusals += "7,7\r";
    pane.send(pasted(refusals + "12"));
    pane.resize(80, 24);
    Picture model = model_after(pane.sent());
    model.rows.resize(24);
    ASSERT_TRUE(pane.shows(model));
    pane.resize(80, 25);
    ASSERT_TRUE(pane.shows_model());

    pane.send({backspace, backspace, text("3"), enter});
    expect_clean_end(pane);
}

TEST_F(WholeProgramInTmux, APasteIsDrawnAsTheModelAndItsRefusedKeysRingTheBellOnce) {
    Pane pane;
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.record_output();
    // 255 characters are taken; the other 45 each ring the bell when typed
    // one at a time, and together when pasted.
    std::string paste;
    for (int i = 0; i < 300; ++i) paste += static_cast<char>('0' + i % 10);
    pane.send(pasted(paste));
    ASSERT_TRUE(pane.shows_model());
    const std::string written = pane.output();
    const auto bells = std::count(written.begin(), written.end(), '\a');
    EXPECT_GE(bells, 1);
    EXPECT_LT(bells, 10) << "the refused keys of one paste rang the bell " << bells << " times";

    // Keys typed ahead during a warning pause are all taken after it.
    pane.send({backspace, enter});
    ASSERT_TRUE(pane.shows_model());
    pane.send({text("1"), enter, text("3000"), enter, text("100"), enter, text("220"), enter});
    ASSERT_TRUE(pane.shows_model());
    pane.signal_program(SIGTERM);
    expect_clean_end_by(pane, SIGTERM);
}

// A refused key rings the bell once, with the drawing that follows it; the
// drawings after that ring none.
TEST_F(WholeProgramInTmux, ARefusedKeyRingsOnceAndLaterDrawingsRingNone) {
    Pane pane;
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.record_output();
    pane.send(function_key);
    ASSERT_TRUE(testing::eventually([&] { return pane.output().find('\a') != std::string::npos; }));
    for (const char* typed : {"1", "2", "3"}) {
        pane.send(text(typed));
        ASSERT_TRUE(pane.shows_model());
    }
    pane.send({backspace, backspace, backspace});
    ASSERT_TRUE(pane.shows_model());
    const std::string written = pane.output();
    EXPECT_EQ(std::count(written.begin(), written.end(), '\a'), 1);
    pane.send({text("3"), enter});
    expect_clean_end(pane);
}

struct FallbackCase {
    const char* label;
    const char* launch;
    const char* reason;
};

std::ostream& operator<<(std::ostream& out, const FallbackCase& c) { return out << c.label; }

class TerminalFallback : public WholeProgramInTmux, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(TerminalFallback, UsesPlainTextModeAndSaysWhyOnStandardError) {
    Pane pane(GetParam().launch);
    // Plain text mode on a terminal in its ordinary mode, line by line as on
    // a teletype: the menu and its question stand there before any key; the
    // typed line is echoed by the terminal.
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.send({text("3"), enter});
    EXPECT_EQ(pane.exit_status(), "0\n");
    EXPECT_EQ(pane.file("err"), std::string("spiraldo: ") + GetParam().reason + "; using plain text mode\n");
    EXPECT_EQ(pane.file("after"), pane.file("before"));
    EXPECT_TRUE(pane.shows_row(14, "          QUALE ?    3"));
}

INSTANTIATE_TEST_SUITE_P(
    UnusableTerminal, TerminalFallback,
    ::testing::Values(FallbackCase{"unset", "env -u TERM", "TERM is not set"},
                      FallbackCase{"unknown", "env TERM=no-such-terminal",
                                   "the terminal type \"no-such-terminal\" is unknown to terminfo"},
                      FallbackCase{"no_cursor_addressing", "env TERM=dumb",
                                   "the terminal type \"dumb\" cannot place the cursor"}));

// A terminal that cannot be drawn on, without its line editing: answers
// pasted ahead come in one read, and the rows the program writes between
// them (the warning after a power too small) still come out.
TEST_F(WholeProgramInTmux, AnswersPastedAheadOnADumbTerminalKeepTheRowsBetweenThem) {
    Pane pane("env TERM=dumb", "stty -icanon");
    ASSERT_TRUE(pane.shows_a_row_starting("          QUALE ?"));
    pane.send(pasted("1\r4\r100\r"));
    EXPECT_TRUE(pane.shows_a_row_starting("   VALORE MINIMO 5 VA (W)"));
    EXPECT_TRUE(pane.shows_a_row_starting("TENSIONI PRIMARIE < ZERO PER FINIRE >"));
}

struct StringParameterCase {
    const char* capability;
    const char* pattern;
};

std::ostream& operator<<(std::ostream& out, const StringParameterCase& c) { return out << c.capability; }

class EntryReadingANumberAsAString : public WholeProgramInTmux,
                                     public ::testing::WithParamInterface<StringParameterCase> {};

// A compiled entry whose move prints its row or column as a string would make
// the terminfo library read the number as a pointer: cup at the first
// drawing, hpa at the first column move. The entry is refused as a whole.
TEST_P(EntryReadingANumberAsAString, IsRefusedAndPlainTextModeSaysWhy) {
    TemporaryFolder terminfo("terminfo");
    ASSERT_TRUE(terminfo.made());
    const std::string folder = terminfo.path().string();
    const std::string change = std::string(GetParam().capability) + "=" + GetParam().pattern;
    const ProcessResult compiled = compile_changed_entry(folder, "takes-a-string", "xterm-256color", {change});
    ASSERT_EQ(compiled.status, 0) << compiled.output;
    Pane pane("env TERMINFO=" + shell_quoted(folder) + " TERM=takes-a-string");
    ASSERT_TRUE(pane.shows(start_up_screen()));
    // The rating screen, whose rows a drawing would reach with column moves.
    pane.send({text("1"), enter});
    ASSERT_TRUE(pane.shows_a_row_starting("POTENZA PRIMARIA =VA"));
    // The terminal's own end of file, at an empty answer.
    pane.send(Stroke{{"C-d"}, {}});
    EXPECT_EQ(pane.exit_status(), "0\n");
    EXPECT_EQ(pane.file("err"), std::string("spiraldo: the terminfo entry of \"takes-a-string\" is corrupt: its ") +
                                    GetParam().capability + " reads a number as a string; using plain text mode\n");
    EXPECT_EQ(pane.file("after"), pane.file("before"));
}

INSTANTIATE_TEST_SUITE_P(Moves, EntryReadingANumberAsAString,
                         ::testing::Values(StringParameterCase{"cup", "\\E[%i%p1%s;%p2%dH"},
                                           StringParameterCase{"hpa", "\\E[%i%p1%:-3sG"}),
                         [](const ::testing::TestParamInfo<StringParameterCase>& c) {
                             return std::string(c.param.capability);
                         });

}  // namespace
}  // namespace spiraldo

namespace spiraldo {
namespace {

TEST_F(WholeProgramInTmux, TheWindowSizeComesFromTheTerminalNotFromLinesAndColumns) {
    Pane pane("env LINES=3000 COLUMNS=3000");
    ASSERT_TRUE(pane.shows(start_up_screen()));
    const long peak = peak_memory_kb(pane.program_pid());
    EXPECT_GT(peak, 0);
    // Screens of 3000 by 3000 cells, sized from those variables, would take hundreds of MB.
    EXPECT_LT(peak, 200 * 1024);
    // The window's real size: too small a window still shows the notice.
    pane.resize(60, 20);
    ASSERT_TRUE(pane.shows_row(1, "Finestra troppo piccola (80x24)"));
    pane.resize(80, 25);
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.send({text("3"), enter});
    expect_clean_end(pane);
}

}  // namespace
}  // namespace spiraldo

namespace spiraldo {
namespace {

// The program is in a wait (ppoll): in plain text
// mode, where this is used, the wait for keys is the only one.
bool waits_for_keys(pid_t pid) { return testing::system_call(pid).is("ppoll"); }

// Types each answer only once the program has taken the one before and waits
// for keys again, as a person reading the question would.
void answer_each_when_asked(Pane& pane, const std::vector<std::string>& answers) {
    const pid_t pid = pane.program_pid();
    ASSERT_GT(pid, 0);
    long expected = -1;
    for (const std::string& answer : answers) {
        ASSERT_TRUE(eventually([&] {
            return waits_for_keys(pid) && (expected < 0 || characters_read(pid) >= expected);
        })) << "no question for the answer [" << answer << "]";
        expected = characters_read(pid) + static_cast<long>(answer.size()) + 1;
        if (!answer.empty()) pane.send(text(answer));
        pane.send(enter);
    }
}

// Every line the pane has shown, its history included, without the empty
// lines at the bottom; each line ended by a newline.
std::string pane_history(const Pane& pane) {
    std::string text = pane.tmux({"capture-pane", "-p", "-S", "-", "-E", "-", "-t", "t"});
    while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\n\n") == 0) text.pop_back();
    return text;
}

// The answers of a dialogue line by line: a refused menu choice, a refused
// power, then the typical run to its report and back to the menu, where 3
// ends the program.
const std::vector<std::string> line_by_line_answers = {"4", "1", "3", "100", "220", "0", "12", "", "", "", "", "3"};

// What the program writes for those answers, each typed answer with it as the
// terminal shows it; a line of a form feed ends each screen. A question's row
// comes out up to the cursor, the blanks before an empty answer included.
std::string line_by_line_dialogue() {
    std::vector<std::string> menu(testing::start_up_rows.begin(), testing::start_up_rows.end() - 1);
    std::vector<std::string> lines = menu;
    // The question asked again comes out again, with the refused answer as its default.
    for (const char* line : {"          QUALE ?    4", "          QUALE ?   4 1", "\f", "", "",
                             "DARE I VALORI < ZERO SE INCOGNITI >", "", "", "", "",
                             // The warning, then the same question again.
                             "POTENZA PRIMARIA =VA 3", "   VALORE MINIMO 5 VA (W)", "POTENZA PRIMARIA =VA 100", "",
                             "", "", "", "TENSIONI PRIMARIE < ZERO PER FINIRE >", "", "V 1 = 220", "V 2 = 0",
                             "TENSIONI-CORRENTI SECONDARIE <0=FINE>", "", "V 1 = 12", "A 1 = 7.4 ", "\f",
                             "MOLTIPLICATORE CALCOLO INGOMBRO  AVVOLGIMENTI   <1.2 - 3>= 1.3 ", "",
                             "STAMPANTE O VIDEO ? <S/V>  ", "\f", "", "CALCOLI RELATIVI AD UN TRASFORMATORE", "",
                             "MONOFASE DA VA =  100", "", "E SEZ.NUCLEO   =  11.5  CMq", "",
                             "CON RENDIMENTO =  .895", "", "PRIMARIO:",
                             "V = 0 - 220     I = .45 A       Nr. spire = 841.7      Diam. Filo =  .44  mm", "",
                             "SECONDARIO:",
                             "V = 12  V       I = 7.4 A       Nr. spire = 46.8       Diam. Filo =  1.79  mm", "",
                             "AREA FINESTRA LAMIERINO =  4  CMq", "",
                             // The empty answer to the final wait, on row 18.
                             "", "\f"})
        lines.push_back(line);
    lines.insert(lines.end(), menu.begin(), menu.end());
    lines.push_back("          QUALE ?    3");
    lines.push_back("\f");
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The same as the terminal shows it: a form feed moves it down one line, the
// blanks at the end of a line are not seen, nor the empty lines at the bottom.
std::string as_the_terminal_shows(const std::string& text) {
    std::istringstream lines(text);
    std::string shown;
    for (std::string line; std::getline(lines, line);) {
        if (line == "\f") line = "\n";
        line.erase(line.find_last_not_of(' ') + 1);
        shown += line + "\n";
    }
    while (shown.size() >= 2 && shown.compare(shown.size() - 2, 2, "\n\n") == 0) shown.pop_back();
    return shown;
}

TEST_F(WholeProgramInTmux, ATerminalThatCannotBeDrawnOnShowsTheDialogueLineByLine) {
    Pane pane("env TERM=dumb");
    answer_each_when_asked(pane, line_by_line_answers);
    EXPECT_EQ(pane.exit_status(), "0\n");
    EXPECT_EQ(pane.file("after"), pane.file("before"));
    EXPECT_EQ(pane_history(pane), as_the_terminal_shows(line_by_line_dialogue()));
}

// Keys typed at the terminal, standard output through tee into a log: each
// question is on the terminal before its answer is typed, each answer shows
// once, and the log holds the whole dialogue, the answers with it.
TEST_F(WholeProgramInTmux, ThroughTeeTheDialogueIsShownLineByLineAndTheLogHoldsTheAnswers) {
    const testing::TemporaryFolder folder("tee");
    ASSERT_TRUE(folder.made());
    const std::string log = (folder.path() / "log").string();
    Pane pane("sh -c '\"$@\" | tee " + testing::shell_quoted(log) + "' sh");
    answer_each_when_asked(pane, line_by_line_answers);
    EXPECT_EQ(pane.exit_status(), "0\n");
    EXPECT_EQ(pane.file("err"), "");
    EXPECT_EQ(pane.file("after"), pane.file("before"));
    EXPECT_EQ(pane_history(pane), as_the_terminal_shows(line_by_line_dialogue()));
    EXPECT_EQ(testing::file_contents(log), line_by_line_dialogue());
}

}  // namespace
}  // namespace spiraldo

namespace spiraldo {
namespace {

TEST_F(WholeProgramInTmux, WaitingForAKeyTakesNoProcessorTime) {
    Pane pane;
    ASSERT_TRUE(pane.shows(start_up_screen()));
    // The cursor moves at Home itself, not only at the next key.
    pane.send({text("20"), home});
    ASSERT_TRUE(pane.shows_model());
    ASSERT_EQ(pane.picture().cursor_column, 22);

    const pid_t pid = pane.program_pid();
    const long before = processor_ticks(pid);
    std::this_thread::sleep_for(2s);
    // A busy wait would take most of the two seconds (200 ticks at 100 a second).
    EXPECT_LT(processor_ticks(pid) - before, sysconf(_SC_CLK_TCK) / 10);
    pane.send({end, backspace, backspace, text("3"), enter});
    expect_clean_end(pane);
}

// The waits of the program are all ppoll (the number of descriptors its
// second argument): the pause on the signal pipe
// alone, with a time-out; the wait for a key on the pipe and the terminal.
bool in_the_pause(pid_t pid) {
    const testing::SystemCall call = testing::system_call(pid);
    return call.is("ppoll") && call.arguments.size() >= 2 && call.arguments[1] == "0x1";
}

// Sends an answer below 5 VA to the first rating question, so that the
// warning pause of 1,400 counts begins; gives the time just before the Enter.
std::chrono::steady_clock::time_point start_the_warning_pause(Pane& pane) {
    EXPECT_TRUE(pane.shows(start_up_screen()));
    pane.send({text("1"), enter});
    EXPECT_TRUE(pane.shows_row(8, "POTENZA PRIMARIA =VA"));
    pane.send(text("3"));
    const auto start = std::chrono::steady_clock::now();
    pane.send(enter);
    EXPECT_TRUE(pane.shows_row(9, "   VALORE MINIMO 5 VA (W)"));
    return start;
}

// The question is asked again once the pause is over, on row 10 below the
// warning; gives the time from the start.
std::chrono::steady_clock::duration until_asked_again(const Pane& pane, std::chrono::steady_clock::time_point start) {
    const bool asked = eventually(
        [&] {
            const Picture now = pane.picture();
            return now.rows.size() >= 10 && now.rows[9] == "POTENZA PRIMARIA =VA" && now.cursor_column == 22;
        },
        20s);
    if (!asked) ADD_FAILURE() << "the question is not asked again";
    return std::chrono::steady_clock::now() - start;
}

TEST_F(WholeProgramInTmux, TheWarningPauseOfFourteenHundredCountsLastsAboutOnePointFourSeconds) {
    Pane pane;
    const auto start = start_the_warning_pause(pane);
    const auto lasted = until_asked_again(pane, start);
    EXPECT_GE(lasted, 1390ms);
    EXPECT_LE(lasted, 6s);  // generous: the machine is shared
    ASSERT_TRUE(pane.shows_model());
    pane.send({text("3"), enter});
}

TEST_F(WholeProgramInTmux, AResizeDuringTheWarningPauseIsDrawnAtOnceAndThePauseGoesOn) {
    Pane pane;
    const auto start = start_the_warning_pause(pane);
    const pid_t pid = pane.program_pid();
    pane.resize(60, 20);
    ASSERT_TRUE(pane.shows_row(1, "Finestra troppo piccola (80x24)"));
    EXPECT_TRUE(in_the_pause(pid)) << "the notice came only after the pause";
    pane.resize(80, 25);
    const auto lasted = until_asked_again(pane, start);
    EXPECT_GE(lasted, 1390ms);
    ASSERT_TRUE(pane.shows_model());
}

}  // namespace
}  // namespace spiraldo

namespace spiraldo {
namespace {

// At the first rating question, after the keys: the answer, the model's
// screen on the pane, and the terminal given back as it was at the end.
void expect_power_answer(Pane& pane, const std::vector<Stroke>& keys, const std::string& answer) {
    ASSERT_TRUE(pane.shows(start_up_screen()));
    pane.send({text("1"), enter});
    ASSERT_TRUE(pane.shows_row(8, "POTENZA PRIMARIA =VA"));
    for (const Stroke& stroke : keys) pane.send(stroke);
    ASSERT_TRUE(pane.shows_row(8, "POTENZA PRIMARIA =VA " + answer));
    ASSERT_TRUE(pane.shows_model());
    pane.signal_program(SIGTERM);
    expect_clean_end_by(pane, SIGTERM);
}

// Bytes sent as they are, as a terminal sends a report, and the one key
// that cannot be taken they are.
Stroke report(std::vector<std::string> hex) {
    hex.insert(hex.begin(), "-H");
    return {hex, {Key::of(Kind::other)}};
}

struct ReportCase {
    const char* label;
    const char* type;
    Stroke bytes;
};

std::ostream& operator<<(std::ostream& out, const ReportCase& c) { return out << c.label; }

class TerminalReport : public WholeProgramInTmux, public ::testing::WithParamInterface<ReportCase> {};

// On a terminal another program left in a mouse mode, or reporting focus,
// a report between the keys of an answer types nothing into it and rings
// the bell, as any key that cannot be taken.
TEST_P(TerminalReport, IsOneKeyThatCannotBeTaken) {
    if (!testing::terminfo_entry_installed(GetParam().type))
        GTEST_SKIP() << testing::missing_entry_reason(GetParam().type);
    Pane pane(std::string("env TERM=") + GetParam().type);
    expect_power_answer(pane, {text("10"), GetParam().bytes, text("0")}, "100");
}

INSTANTIATE_TEST_SUITE_P(
    MouseAndFocus, TerminalReport,
    ::testing::Values(
        // xterm's kmous is ESC [ <, the start of the SGR form.
        ReportCase{"SgrPress", "xterm-256color", report({"1b", "5b", "3c", "30", "3b", "31", "30", "3b", "35", "4d"})},
        ReportCase{"SgrRelease", "xterm-256color", report({"1b", "5b", "3c", "30", "3b", "31", "30", "3b", "35", "6d"})},
        ReportCase{"X10", "xterm-256color", report({"1b", "5b", "4d", "20", "21", "21"})},
        // screen's kmous is ESC [ M, the start of the X10 form.
        ReportCase{"X10WhereItIsTheEntrysKmous", "screen", report({"1b", "5b", "4d", "20", "21", "21"})},
        ReportCase{"Urxvt", "rxvt-unicode", report({"1b", "5b", "30", "3b", "31", "30", "3b", "35", "4d"})},
        ReportCase{"FocusIn", "xterm-256color", report({"1b", "5b", "49"})}),
    [](const ::testing::TestParamInfo<ReportCase>& c) { return std::string(c.param.label); });

struct EraseCase {
    const char* label;
    const char* keys_of;      // the terminal type whose key strings the terminal has
    const char* setup;        // the terminal's modes before the program
    std::vector<Stroke> keys;
    const char* answer;
};

std::ostream& operator<<(std::ostream& out, const EraseCase& c) { return out << c.label; }

class EraseKey : public WholeProgramInTmux, public ::testing::WithParamInterface<EraseCase> {};

// tmux draws as screen does; the entry has screen's strings for drawing and
// the key strings of the terminal type under test, compiled into a terminfo
// folder of the test's own.
TEST_P(EraseKey, FollowsTheEntryAndTheTerminalsEraseCharacter) {
    const std::string type = GetParam().keys_of;
    if (!testing::terminfo_entry_installed(type)) GTEST_SKIP() << testing::missing_entry_reason(type);
    TemporaryFolder terminfo("terminfo");
    ASSERT_TRUE(terminfo.made());
    const std::string folder = shell_quoted(terminfo.path().string());
    const ProcessResult compiled = run_shell(
        "{ infocmp -1 -x screen | sed '/^#/d' | sed -e '1s/.*/keys-of-" + type + "|screen with the keys of " + type +
        ",/' -e '/^[[:space:]][[:space:]]*k/d'; infocmp -1 " + type + " | grep '^[[:space:]][[:space:]]*k'; } > " + folder +
        "/source && tic -x -o " + folder + " " + folder + "/source");
    ASSERT_EQ(compiled.status, 0) << compiled.output << " (the entry " << type << ": Debian package ncurses-term)";
    Pane pane("env TERMINFO=" + folder + " TERM=keys-of-" + type, GetParam().setup);
    expect_power_answer(pane, GetParam().keys, GetParam().answer);
}

const Stroke control_h_left = {{"C-h"}, {Key::of(Kind::left)}};
const Stroke delete_byte_delete = {{"BSpace"}, {Key::of(Kind::del)}};

INSTANTIATE_TEST_SUITE_P(
    Terminals, EraseKey,
    ::testing::Values(
        // kcub1=^H and no kbs: ^H moves left; the erase character is DEL.
        EraseCase{"Adm3aControlHMovesLeft", "adm3a", "", {text("123"), control_h_left, text("9")}, "1293"},
        EraseCase{"Hz1500ControlHMovesLeft", "hz1500", "", {text("123"), control_h_left, text("9")}, "1293"},
        // The erase character ^H comes before the entry's kcub1.
        EraseCase{"Adm3aEraseControlH", "adm3a", "stty erase '^H'", {text("123"), control_h, text("9")}, "129"},
        // kdch1=^?: DEL deletes forward where the erase character is ^H...
        EraseCase{"SunDeleteByteDeletes", "sun", "stty erase '^H'", {text("123"), left, delete_byte_delete}, "12"},
        EraseCase{"Cons25DeleteByteDeletes", "cons25", "stty erase '^H'", {text("123"), left, delete_byte_delete},
                  "12"},
        // ... and erases back where it is the erase character.
        EraseCase{"SunEraseDeleteByte", "sun", "", {text("123"), left, backspace}, "13"}),
    [](const ::testing::TestParamInfo<EraseCase>& c) { return std::string(c.param.label); });

}  // namespace
}  // namespace spiraldo
