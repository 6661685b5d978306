// Starts a program on a terminal left non-blocking, as a program that
// crashed may leave it: O_NONBLOCK set on the open file of standard input
// (which a terminal's standard output and error share), then the program in
// the launcher's place.
//   spiraldo_test_nonblocking PROGRAM [ARGUMENT...]

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: spiraldo_test_nonblocking PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const int flags = fcntl(STDIN_FILENO, F_GETFL);
    if (flags < 0 || fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "spiraldo_test_nonblocking: %s\n", std::strerror(errno));
        return 126;
    }
    execvp(argv[1], argv + 1);
    std::fprintf(stderr, "spiraldo_test_nonblocking: %s: %s\n", argv[1], std::strerror(errno));
    return 127;
}
