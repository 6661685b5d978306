#pragma once
// Keys typed at a terminal whose screen is not the program's standard output
// (a pipe into tee, a file): the terminal's own echo is turned off, with its
// line editing and the signals of its keys, so that each key reaches the
// program as it is typed and the program echoes it through its output. The
// terminal then shows each answer once, as the reader of the output passes it
// on, and a transcript holds the answers with the questions.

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

    bool taken() const;
};

// The same for the ways out that never come back (a signal that ends the
// program at once); safe in a signal handler. Does nothing the second time.
void give_quiet_terminal_back();

}  // namespace spiraldo
