#pragma once
// The built program run as a process, its keys piped into standard input.

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace spiraldo::testing {

struct ProcessResult {
    std::string output;  // standard output and standard error
    int status;          // the exit status, -1 when it did not exit
};

// The input is printf's format, so that its escapes give the bytes; the
// environment, when given, stands before the program (an env command).
inline ProcessResult run_with_input(const std::string& input, const std::string& environment = "") {
    const std::string command = "printf '" + input + "' | " + environment + SPIRALDO_BINARY " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ProcessResult result{{}, -1};
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace spiraldo::testing
