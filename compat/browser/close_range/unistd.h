// <unistd.h> for the browser build, with close_range, which the C library of
// this emscripten lacks. Under node there is no fork, so no child ever calls
// it; it is declared for the print command's code to compile unchanged.
#pragma once

#include_next <unistd.h>

#include <errno.h>

static inline int close_range(unsigned int first, unsigned int last, int flags) {
    (void)first;
    (void)last;
    (void)flags;
    errno = ENOSYS;
    return -1;
}
