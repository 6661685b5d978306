#pragma once
// Keys typed at a terminal whose screen is not the program's standard output
// (a pipe into tee, a file): the terminal in quiet mode (process/
// terminal_modes.h), its own echo off, with its line editing and the signals
// of its keys, so that each key reaches the program as it is typed and the
// program echoes it through its output. The terminal then shows each answer
// once, as the reader of the output passes it on, and a transcript holds the
// answers with the questions. Quiet mode is made from the modes found as raw
// mode is, so that a terminal left with -icrnl or igncr still ends an answer
// at Enter; after a stop it is taken again (the quiet terminal's column of
// the policy table).

namespace spiraldo {

class QuietTerminal {
public:
    // Takes the terminal of the descriptor over; nothing changes when it
    // cannot be (taken() says so).
    explicit QuietTerminal(int fd);
    // Gives the terminal its modes back as they were found.
    ~QuietTerminal();
    QuietTerminal(const QuietTerminal&) = delete;
    QuietTerminal& operator=(const QuietTerminal&) = delete;

    bool taken() const { return taken_; }

private:
    bool taken_ = false;
};

}  // namespace spiraldo
