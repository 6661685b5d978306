#pragma once
// The command line: the dialogue takes no arguments; --help and --version
// answer and end the program before anything touches the terminal.

#include <cstdio>
#include <optional>

namespace spiraldo {

// Nothing when the dialogue is to start: no argument, or only "--".
// Otherwise the exit status, after the usage text (--help, -h, or a prefix
// of --help) or the version (--version, -V) has been written to out, or the
// refusal of the first argument not taken to error: status 0 for an answer,
// 2 for a refusal, 1 when the answer could not be written.
std::optional<int> answer_command_line(int argc, char* const argv[], std::FILE* out, std::FILE* error);

}  // namespace spiraldo
