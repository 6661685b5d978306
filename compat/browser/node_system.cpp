// The calls of the plain-text program that the C library of this emscripten
// lacks, for the program under node. There are no signals there, and node's
// reads of a descriptor wait by themselves (the runtime's files cannot be
// polled): every descriptor is ready at once, and the read that follows is
// the wait. There is no fork either, so no child ever asks to follow its
// parent. No device answers a request of its own (ioctl: a parallel port's
// status, a terminal's modes), as a file or a pipe does not; the runtime
// would abort at one it does not know. Whether a descriptor is a terminal is node's answer, not the
// runtime's, which takes the standard streams for terminals always.

#include <emscripten.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>

extern "C" int ppoll(struct pollfd* fds, nfds_t count, const struct timespec*, const sigset_t*) {
    for (nfds_t i = 0; i < count; ++i) fds[i].revents = static_cast<short>(fds[i].events & (POLLIN | POLLOUT));
    return static_cast<int>(count);
}

extern "C" int prctl(int, ...) {
    errno = ENOSYS;
    return -1;
}

EM_JS(int, spiraldo_node_isatty, (int fd), {
    return require("tty").isatty(fd) ? 1 : 0;
});

extern "C" int isatty(int fd) { return spiraldo_node_isatty(fd); }

extern "C" int ioctl(int, int, ...) {
    errno = ENOTTY;
    return -1;
}
