#include "printer/line_printer_device.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "state/run_error.h"
#include "printer/device_write.h"
#include "process/events.h"
#include "process/signals_blocked.h"

namespace spiraldo {

namespace {

using Clock = std::chrono::steady_clock;

// How often a file locked by another session is tried again.
constexpr std::chrono::milliseconds lock_retry_interval{5};

// The printer is the terminal that standard output shows the screen on: the
// same device, or /dev/tty standing for it as the controlling terminal.
bool is_the_screen_terminal(int fd) {
    if (!::isatty(fd) || !::isatty(STDOUT_FILENO)) return false;
    struct stat printer {}, screen {};
    if (::fstat(fd, &printer) == 0 && ::fstat(STDOUT_FILENO, &screen) == 0 && printer.st_rdev == screen.st_rdev)
        return true;
    const pid_t session = ::tcgetsid(fd);
    return session != -1 && session == ::tcgetsid(STDOUT_FILENO);
}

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
        case EWOULDBLOCK:
#endif
        case EBUSY:
        case ETIMEDOUT:
            return message::device_timeout;
        case ENOSPC:  // a full disk
        case EDQUOT:
        case EFBIG:   // over the file-size limit
            return message::out_of_paper;
        case EIO:
            return message::device_fault;
        default:  // EPIPE among them
            return message::device_io_error;
    }
}

const char* printer_status_message(int status) {
    if ((status & LP_POUTPA) != 0) return message::out_of_paper;
    if ((status & LP_PSELECD) == 0) return message::device_timeout;
    return nullptr;
}

bool may_create_printer_file(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    char resolved[PATH_MAX];
    // A folder that cannot be resolved holds no file to create either.
    if (::realpath(folder.c_str(), resolved) == nullptr) return false;
    const std::string_view where(resolved);
    return where != "/dev" && !where.starts_with("/dev/");
}

LinePrinterDevice::LinePrinterDevice(std::string path, bool path_from_environment,
                                     std::chrono::milliseconds timeout)
    : path_(std::move(path)), path_from_environment_(path_from_environment), timeout_(timeout) {}

LinePrinterDevice::~LinePrinterDevice() { close(); }

void LinePrinterDevice::fail(int error) {
    // A failed device is closed; the channel opens it afresh for the next
    // character. What the fault kept from the device is not tried again.
    unfinished_line_.clear();
    // A file keeps no part of a report that failed (over the file-size limit,
    // a full disk): it is put back to its length before the report, which
    // the lock has kept any other session from adding to.
    if (report_start_ >= 0) (void)::ftruncate(fd_, report_start_);
    close();
    raise_run_error(printer_fault_message(error));
}

// Gives the descriptor, or -1 with errno set.
int LinePrinterDevice::open_path() const {
    const int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_APPEND;
    // The second round opens a file that another session created meanwhile.
    for (int round = 0;; ++round) {
        int fd;
        fd = retry_interrupted([&] { return ::open(path_.c_str(), flags); });
        if (fd >= 0 || errno != ENOENT || round > 0) return fd;
        if (!path_from_environment_ || !may_create_printer_file(path_)) {
            errno = ENOENT;
            return -1;
        }
        // Created only where nothing stands, not even a dangling link.
        fd = retry_interrupted([&] { return ::open(path_.c_str(), flags | O_CREAT | O_EXCL, 0666); });
        if (fd >= 0 || errno != EEXIST) return fd;
    }
}

void LinePrinterDevice::lock_file() {
    const auto deadline = Clock::now() + timeout_;
    while (retry_interrupted([this] { return ::flock(fd_, LOCK_EX | LOCK_NB); }) != 0) {
        // A file system without locks is written all the same.
        if (errno != EWOULDBLOCK) return;
        // Another session is printing a report into the file.
        if (Clock::now() >= deadline) fail(ETIMEDOUT);
        look_meanwhile_or_close();
        // A key, the break key or a request to end is seen at once.
        pollfd keys{keys_watched(), POLLIN, 0};
        wait_for_events(&keys, 1, static_cast<int>(lock_retry_interval.count()), event::end | event::brk);
    }
    report_start_ = ::lseek(fd_, 0, SEEK_END);
}

void LinePrinterDevice::open() {
    close();
    const int fd = open_path();
    if (fd < 0) raise_run_error(printer_fault_message(errno));
    fd_ = fd;

    struct stat info {};
    if (::fstat(fd_, &info) == 0) regular_file_ = S_ISREG(info.st_mode);
    if (regular_file_) lock_file();
    if (S_ISCHR(info.st_mode)) {
        int status = 0;
        parallel_status_ = query_port_status(fd_, status);
        screen_terminal_ = is_the_screen_terminal(fd_);
    }
    check_printer_status();
}

// A break key or a request to end while the device keeps the program waiting.
void LinePrinterDevice::look_meanwhile_or_close() {
    try {
        look_meanwhile();
    } catch (...) {
        close();
        throw;
    }
}

void LinePrinterDevice::check_printer_status() {
    if (!parallel_status_) return;
    int status = 0;
    if (!query_port_status(fd_, status)) return;
    if (const char* text = printer_status_message(status)) {
        close();
        raise_run_error(text);
    }
}

void LinePrinterDevice::write_now(std::string_view bytes) {
    if (screen_terminal_) screen_overwritten_ = true;
    const auto check = [this] {
        look_meanwhile_or_close();
        check_printer_status();
    };
    if (const int error = write_to_device(fd_, bytes, timeout_, keys_watched(), check); error != 0) fail(error);
}

void LinePrinterDevice::write(std::string_view bytes) {
    if (fd_ < 0) raise_run_error(message::device_unavailable);
    if (!regular_file_) {
        write_now(bytes);
        return;
    }
    // A whole line at a time.
    unfinished_line_ += bytes;
    std::size_t start = 0;
    for (std::size_t end; (end = unfinished_line_.find("\r\n", start)) != std::string::npos; start = end + 2)
        write_now(std::string_view(unfinished_line_).substr(start, end + 2 - start));
    unfinished_line_.erase(0, start);
}

void LinePrinterDevice::end_job() {
    if (fd_ < 0) return;
    if (!unfinished_line_.empty()) {
        const std::string rest = std::exchange(unfinished_line_, {});
        write_now(rest);
    }
    // Closing gives up the lock; a file system may only report a lost write now.
    const int fd = std::exchange(fd_, -1);
    parallel_status_ = regular_file_ = screen_terminal_ = false;
    report_start_ = -1;
    if (::close(fd) != 0 && errno != EINTR) raise_run_error(printer_fault_message(errno));
}

void LinePrinterDevice::close() {
    if (fd_ < 0) return;
    // What was printed of an abandoned report stays printed, as on paper.
    if (!unfinished_line_.empty()) {
        const std::string rest = std::exchange(unfinished_line_, {});
        write_to_device(fd_, rest, timeout_, -1, nullptr);
    }
    ::close(fd_);
    fd_ = -1;
    parallel_status_ = regular_file_ = screen_terminal_ = false;
    report_start_ = -1;
}

bool LinePrinterDevice::query_port_status(int fd, int& status) const {
    return ::ioctl(fd, LPGETSTATUS, &status) == 0;
}

bool LinePrinterDevice::take_screen_overwritten() { return std::exchange(screen_overwritten_, false); }

}  // namespace spiraldo
