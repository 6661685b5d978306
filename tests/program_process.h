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

// A program that has not ended by then is killed: a test that meets a
// program that never ends fails instead of hanging. The output kept is
// capped, since such a program may write without end.
inline constexpr const char* process_deadline_seconds = "10";
inline constexpr std::size_t process_output_cap = 1 << 22;

// The input is printf's format, so that its escapes give the bytes; the
// environment, when given, stands before the program (an env command).
// A program killed at the deadline gives the status 128 + SIGKILL.
inline ProcessResult run_with_input(const std::string& input, const std::string& environment = "") {
    // Assignments alone need env to stand after timeout.
    const std::string env = environment.rfind("env ", 0) == 0 ? "" : "env ";
    const std::string command = "printf '" + input + "' | timeout -s KILL " + process_deadline_seconds + " " + env +
                                environment + SPIRALDO_BINARY " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ProcessResult result{{}, -1};
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t got;
    while (result.output.size() < process_output_cap && (got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace spiraldo::testing
