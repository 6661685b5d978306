// <sys/syscall.h> for the browser build: this emscripten's C library has no
// syscall() and no number for pidfd_open. Under node there is no fork, so no
// print command ever runs and nothing waits on its end; both are declared for
// the print command's code to compile unchanged, and the call says ENOSYS.
#pragma once

#include_next <sys/syscall.h>

#include <errno.h>

#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif

static inline long syscall(long number, ...) {
    (void)number;
    errno = ENOSYS;
    return -1;
}
