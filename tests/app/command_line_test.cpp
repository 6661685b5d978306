// The command line of the built program, taken as GNU programs take it:
// --help and --version answer, any other argument is refused, and in
// neither case does the dialogue start or the terminal change.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "harness/process.h"
#include "harness/pseudo_terminal.h"

namespace spiraldo {
namespace {

struct Outcome {
    std::string out;
    std::string err;
    int status = -1;  // the exit status, -1 when it did not exit
};

std::string contents(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
    return text;
}

// The built program with these arguments, its standard error going to err.
pid_t start(const std::vector<std::string>& arguments, int in, int out, std::FILE* err,
            const std::string& terminal = "") {
    return testing::start_program(testing::program_arguments(arguments), in, out, fileno(err), terminal);
}

// Standard input holds the keys of choice 3, so that a dialogue that did
// start would write its start-up screen to standard output.
Outcome run_with(const std::vector<std::string>& arguments) {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::fputs("3\n", in);
    std::fflush(in);
    std::rewind(in);
    Outcome outcome;
    outcome.status = testing::exit_status_of(start(arguments, fileno(in), fileno(out), err));
    std::fclose(in);
    outcome.out = contents(out);
    outcome.err = contents(err);
    return outcome;
}

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

struct TerminalOutcome {
    std::string terminal;  // every byte the program sent to the terminal
    std::string err;
    int status = -1;
    bool settings_kept = false;
};

// The program on a pseudo-terminal of its own, with a terminal type that
// terminfo knows.
TerminalOutcome run_on_a_terminal(const std::vector<std::string>& arguments) {
    TerminalOutcome outcome;
    // Held open here as well, so that the terminal outlives the program.
    const testing::PseudoTerminal pseudo_terminal(0, 0);
    if (pseudo_terminal.master < 0) return outcome;
    const int master = pseudo_terminal.master;
    const int terminal = pseudo_terminal.slave;
    const std::string name = pseudo_terminal.slave_name;
    termios before{};
    termios after{};
    tcgetattr(terminal, &before);
    std::FILE* err = std::tmpfile();
    outcome.status = testing::exit_status_of(start(arguments, -1, -1, err, name));
    tcgetattr(terminal, &after);
    outcome.settings_kept = same_settings(before, after);
    outcome.err = contents(err);
    // A mark sent after the program has ended comes after all it sent.
    const char mark = '\x01';
    if (write(terminal, &mark, 1) == 1) {
        char byte;
        while (read(master, &byte, 1) == 1 && byte != mark) outcome.terminal += byte;
    }
    return outcome;
}

// Lines as a terminal receives them, each newline after a carriage return.
std::string on_a_terminal(const std::string& text) {
    std::string sent;
    for (const char c : text) sent += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return sent;
}

const std::string refusal_of_bogus = "spiraldo: unrecognized argument '--bogus'\nTry 'spiraldo --help'.\n";

TEST(CommandLine, VersionGivesTheProgramItsVersionAndTheLicence) {
    for (const std::string option : {"--version", "-V"}) {
        const Outcome outcome = run_with({option});
        EXPECT_EQ(outcome.status, 0) << option;
        EXPECT_EQ(outcome.err, "") << option;
        const std::string first_line = "spiraldo " SPIRALDO_VERSION "\n";
        ASSERT_EQ(outcome.out.substr(0, first_line.size()), first_line) << option;
        const std::string licence = outcome.out.substr(first_line.size());
        EXPECT_NE(licence.find("Copyright (c) 2026 the SPIRALDO developers"), std::string::npos) << licence;
        EXPECT_NE(licence.find("Expat (MIT)"), std::string::npos) << licence;
        std::istringstream lines(outcome.out);
        for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
    }
}

TEST(CommandLine, HelpTellsTheOptionsScriptsThePrinterAndTheManualInEightyColumns) {
    const Outcome help = run_with({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* part : {"Usage: spiraldo [--help | --version]", "-h, --help", "-V, --version",
                             "not a terminal gives the keys", "SPIRALDO_PRINTER", "|lp -d QUEUE", "/dev/lp0",
                             "man spiraldo", "\nReport bugs to: spiraldo@example.org\n"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    // Under 80 columns: a line of exactly 80 leaves the cursor past the edge
    // on many terminals, and the next line after a blank one.
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LT(line.size(), 80u) << line;
    EXPECT_EQ(help.out.find("M E N U"), std::string::npos);

}

// The options as getopt_long takes them: grouped, cut to a prefix that names
// one alone, before "--", which ends them; the first one given answers.
TEST(CommandLine, OptionsAreTakenAsGnuProgramsTakeThem) {
    const std::string help = run_with({"--help"}).out;
    const std::string version = run_with({"--version"}).out;
    const std::string dialogue = run_with({}).out;
    ASSERT_NE(dialogue.find("M E N U"), std::string::npos) << dialogue;
    struct Case {
        std::vector<std::string> arguments;
        const std::string& out;
    };
    const std::vector<Case> cases = {
        {{"-h"}, help},
        {{"--help", "-V"}, help},
        {{"-hV"}, help},
        {{"-Vh"}, version},
        {{"-V", "-h"}, version},
        {{"--vers"}, version},
        {{"--v"}, version},
        {{"--he"}, help},
        {{"-V", "--"}, version},
        {{"--"}, dialogue},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run_with(c.arguments);
        std::string shown;
        for (const std::string& argument : c.arguments) shown += argument + " ";
        EXPECT_EQ(outcome.status, 0) << shown;
        EXPECT_EQ(outcome.err, "") << shown;
        EXPECT_EQ(outcome.out, c.out) << shown;
    }
}

TEST(CommandLine, AnyOtherArgumentIsRefusedWithStatusTwoAndNoDialogue) {
    struct Case {
        std::vector<std::string> arguments;
        std::string shown;  // the argument named in the refusal
    };
    const std::vector<Case> cases = {
        {{"--bogus"}, "--bogus"},
        {{"-x"}, "-x"},
        {{"help"}, "help"},
        {{"--help=all"}, "--help=all"},
        // Longer than the option's name, or a prefix of both names (the
        // empty one): no option is named.
        {{"--versions"}, "--versions"},
        {{"--=x"}, "--=x"},
        // A letter that is no option, in a group, is refused with its group.
        {{"-hx"}, "-hx"},
        {{"-xV"}, "-xV"},
        // After "--" every argument is an operand, an option's name too.
        {{"--", "--help"}, "--help"},
        {{"--", "--"}, "--"},
        {{"-"}, "-"},
        {{""}, ""},
        {{"3"}, "3"},
        // The first unknown argument, wherever it stands.
        {{"--help", "extra"}, "extra"},
        {{"--bogus", "--version"}, "--bogus"},
        {{"-V", "-x", "-y"}, "-x"},
        // Control characters would act on the terminal: they are shown escaped.
        {{"\x1b[2J\a\x7f\ttab"}, "\\x1b[2J\\x07\\x7f\\x09tab"},
        {{"caff\xc3\xa8"}, "caff\xc3\xa8"},
        // One argument holding blanks, named whole as it was given.
        {{"--two words"}, "--two words"},
        {{" -V"}, " -V"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run_with(c.arguments);
        EXPECT_EQ(outcome.status, 2) << c.shown;
        EXPECT_EQ(outcome.out, "") << c.shown;
        EXPECT_EQ(outcome.err, "spiraldo: unrecognized argument '" + c.shown + "'\nTry 'spiraldo --help'.\n");
    }
}

TEST(CommandLine, OnATerminalOnlyTheAnswerIsWrittenAndTheSettingsStay) {
    const TerminalOutcome refused = run_on_a_terminal({"--bogus"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, refusal_of_bogus);
    EXPECT_EQ(refused.terminal, "");
    EXPECT_TRUE(refused.settings_kept);

    const TerminalOutcome help = run_on_a_terminal({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.terminal, on_a_terminal(run_with({"--help"}).out));
    EXPECT_TRUE(help.settings_kept);
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenEndsWithStatusOne) {
    // Standard error into the pipe, standard output onto a full device.
    const testing::ProcessResult result = testing::run_shell(SPIRALDO_PROGRAM_COMMAND " --version 2>&1 >/dev/full");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "spiraldo: standard output: No space left on device\n");
}

}  // namespace
}  // namespace spiraldo
