// Starts a program as a shell with job control starts a job: in a process
// group of its own, made the terminal's foreground group, with SIGTSTP,
// SIGTTIN and SIGTTOU at their defaults; the terminal is standard input.
//   spiraldo_test_launcher PROGRAM [ARGUMENT...]
// The program replaces the launcher, so its parent stays the one that
// started the launcher: a group with a parent in the session, which the
// kernel stops on SIGTSTP (it never stops an orphaned group).

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: spiraldo_test_launcher PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    // Taking the terminal from the background would otherwise stop us.
    std::signal(SIGTTOU, SIG_IGN);
    if (setpgid(0, 0) != 0 || tcsetpgrp(STDIN_FILENO, getpgrp()) != 0) {
        std::fprintf(stderr, "spiraldo_test_launcher: no job of its own: %s\n", std::strerror(errno));
        return 126;
    }
    for (int number : {SIGTSTP, SIGTTIN, SIGTTOU}) std::signal(number, SIG_DFL);
    execvp(argv[1], argv + 1);
    std::fprintf(stderr, "spiraldo_test_launcher: %s: %s\n", argv[1], std::strerror(errno));
    return 127;
}
