/*
 * Advances through the buffer by what each write accepted, and waits in poll only when a
 * non-blocking descriptor is full.
 */
#include "process/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "process/signals_blocked.h"

namespace spiraldo {

bool write_all(int fd, const char* bytes, std::size_t length) {
    while (fd >= 0 && length > 0) {
        const ssize_t written = retry_interrupted([&] { return ::write(fd, bytes, length); });
        if (written > 0) {
            bytes += written;
            length -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            struct pollfd room = {fd, POLLOUT, 0};
            // A hangup or error also ends this wait, and the next write then reports it.
            if (retry_interrupted([&] { return ::poll(&room, 1, -1); }) < 0) return false;
            continue;
        }
        return false;
    }
    // A negative fd skips the loop, so it gives true only for length 0.
    return length == 0;
}

}  // namespace spiraldo
