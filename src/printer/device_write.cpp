#include "printer/device_write.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "process/events.h"
#include "process/signals_blocked.h"

namespace spiraldo {

namespace {

using Clock = std::chrono::steady_clock;

// A device whose poll always says ready (the parallel port) is tried again
// after this much when it takes nothing.
constexpr std::chrono::milliseconds retry_interval{20};
// The longest wait for room before check runs again.
constexpr std::chrono::milliseconds wait_slice{100};

}  // namespace

int write_to_device(int fd, std::string_view bytes, std::chrono::milliseconds timeout, int keys_fd,
                    const std::function<void()>& check) {
    std::size_t done = 0;
    auto deadline = Clock::now() + timeout;
    int idle_rounds = 0;
    while (done < bytes.size()) {
        if (check) check();
        const ssize_t written = retry_interrupted([&] { return ::write(fd, bytes.data() + done, bytes.size() - done); });
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            deadline = Clock::now() + timeout;
            idle_rounds = 0;
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno;

        // The device takes nothing now: wait for room until the deadline,
        // with the keys and the events, which check then looks at.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return ETIMEDOUT;
        const unsigned events = check ? event::end | event::brk : 0u;
        pollfd keys{keys_fd, POLLIN, 0};
        if (idle_rounds++ > 0) {
            // Said ready, took nothing: a pause before the next try.
            if (wait_for_events(&keys, 1, static_cast<int>(std::min(retry_interval, left).count()), events) != Woken::timeout)
                continue;
        }
        pollfd waiting[2] = {{fd, POLLOUT, 0}, keys};
        const Woken woken = wait_for_events(waiting, 2, static_cast<int>(std::min(left, wait_slice).count()), events);
        if (woken == Woken::failed) return errno;
        if ((waiting[0].revents & POLLNVAL) != 0) return EBADF;
        // Ready, or an error that the next write reports (POLLERR: the reader went).
    }
    return 0;
}

}  // namespace spiraldo
