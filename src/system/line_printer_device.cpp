/*
 * Sends bytes to a printer, FIFO or file through a non-blocking descriptor and turns failures into
 * run errors. A successful open must come before write, which loops over partial writes: it asks a
 * parallel port for its status before each attempt and waits in poll when nothing is accepted.
 * Whatever fault stops a write, the descriptor is closed before the error is raised, so the next
 * use must start with open again.
 */
#include "system/line_printer_device.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "state/run_error.h"

namespace spiraldo {

namespace {

using Clock = std::chrono::steady_clock;

// A device whose poll always says ready (the parallel port) is tried again
// after this much when it takes nothing.
constexpr std::chrono::milliseconds retry_interval{20};

}  // namespace

const char* printer_fault_message(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENXIO:  // also a FIFO that nobody reads
        case ENODEV:
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return message::device_unavailable;
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        // Compiled only where the two values differ, since a repeated case label is an error.
        case EWOULDBLOCK:
#endif
        case EBUSY:
        case ETIMEDOUT:
            return message::device_timeout;
        case ENOSPC:
            return message::out_of_paper;
        case EIO:
            return message::device_fault;
        default:  // EPIPE among them
            return message::device_io_error;
    }
}

// Paper is tested first, so a printer both out of paper and off line reports the paper. The second
// bit is set while the printer is on line, so its absence is the fault.
const char* printer_status_message(int status) {
    if ((status & LP_POUTPA) != 0) return message::out_of_paper;
    if ((status & LP_PSELECD) == 0) return message::device_timeout;
    return nullptr;
}

LinePrinterDevice::LinePrinterDevice(std::string path, bool path_from_environment,
                                     std::chrono::milliseconds timeout)
    : path_(std::move(path)), path_from_environment_(path_from_environment), timeout_(timeout) {}

LinePrinterDevice::~LinePrinterDevice() { close(); }

void LinePrinterDevice::fail(int error) {
    // A failed device is closed; the channel opens it afresh for the next character.
    close();
    // The error came in by value, so a change of errno while closing cannot alter the message.
    raise_run_error(printer_fault_message(error));
}

void LinePrinterDevice::open() {
    close();

    int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    // Appending keeps what an existing file already holds; the mode 0666 below is further cut by
    // the umask.
    if (path_from_environment_) flags |= O_CREAT | O_APPEND;
    int fd;
    do {
        fd = ::open(path_.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) raise_run_error(printer_fault_message(errno));
    fd_ = fd;

    parallel_status_ = false;
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && S_ISCHR(info.st_mode)) {
        int status = 0;
        // Only a character device that answers this request has its status checked later; files
        // and FIFOs skip the checks.
        parallel_status_ = ::ioctl(fd_, LPGETSTATUS, &status) == 0;
    }
    check_printer_status();
}

void LinePrinterDevice::check_printer_status() {
    if (!parallel_status_) return;
    int status = 0;
    // A failed status request is passed over, leaving the write to report the fault.
    if (::ioctl(fd_, LPGETSTATUS, &status) != 0) return;
    if (const char* text = printer_status_message(status)) {
        close();
        raise_run_error(text);
    }
}

void LinePrinterDevice::write(std::string_view bytes) {
    if (fd_ < 0) raise_run_error(message::device_unavailable);
    std::size_t done = 0;
    auto deadline = Clock::now() + timeout_;
    int idle_rounds = 0;
    while (done < bytes.size()) {
        check_printer_status();
        const ssize_t written = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            // The timeout measures time without progress, not the whole write: with 3000 ms, a
            // device that takes some bytes every 2 seconds never times out.
            deadline = Clock::now() + timeout_;
            idle_rounds = 0;
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        // A write of zero bytes falls through to the wait, as EAGAIN does.
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) fail(errno);

        // The device takes nothing now: wait for it until the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) fail(ETIMEDOUT);
        // The first idle round goes straight to poll; later ones sleep first, or the loop would
        // spin on a device that polls ready yet takes nothing.
        if (idle_rounds++ > 0) std::this_thread::sleep_for(std::min(retry_interval, left));
        pollfd waiting{fd_, POLLOUT, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) fail(errno);
        if (ready == 0) fail(ETIMEDOUT);
        if (ready > 0 && (waiting.revents & POLLNVAL) != 0) fail(EBADF);
        // Ready, or an error that the next write reports (POLLERR: the reader went).
    }
}

void LinePrinterDevice::close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    parallel_status_ = false;
}

}  // namespace spiraldo
