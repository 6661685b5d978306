#pragma once
// The line printer as a raw character device (or any path that takes bytes:
// a FIFO, a file). Opened for appending, without becoming the controlling
// terminal and without blocking; a write that the device accepts nothing of
// within the timeout is "Timeout di periferica". A report written to a
// regular file is written whole: the file is locked (flock) from the report's
// first character to its end, and each line goes in one write, so that two
// sessions printing to one file never tear each other's reports, and a
// report that fails (the file-size limit, a full disk) is taken out again.

#include <chrono>
#include <sys/types.h>
#include <string>
#include <string_view>

#include "console/printer.h"

namespace spiraldo {

class LinePrinterDevice : public PrinterDevice {
public:
    static constexpr std::chrono::milliseconds default_timeout{3000};

    // A path given by the user (path_from_environment) is created when it is
    // missing, except under /dev; the default device path never is.
    LinePrinterDevice(std::string path, bool path_from_environment,
                      std::chrono::milliseconds timeout = default_timeout);
    ~LinePrinterDevice() override;
    LinePrinterDevice(const LinePrinterDevice&) = delete;
    LinePrinterDevice& operator=(const LinePrinterDevice&) = delete;

    void open() override;
    void write(std::string_view bytes) override;
    void end_job() override;
    void close() override;
    bool take_screen_overwritten() override;

    const std::string& path() const { return path_; }
    bool is_open() const { return fd_ >= 0; }

protected:
    // The status byte of a parallel port (LPGETSTATUS) into status; false
    // when the device gives none, as every device but a parallel port.
    virtual bool query_port_status(int fd, int& status) const;

private:
    int open_path() const;
    void lock_file();
    void check_printer_status();
    void look_meanwhile_or_close();
    void write_now(std::string_view bytes);
    [[noreturn]] void fail(int error);

    std::string path_;
    bool path_from_environment_;
    std::chrono::milliseconds timeout_;
    int fd_ = -1;
    bool parallel_status_ = false;   // the device answers the lp status request
    bool regular_file_ = false;      // written a line at a time, under a lock
    bool screen_terminal_ = false;   // the terminal that shows the screen
    bool screen_overwritten_ = false;
    std::string unfinished_line_;    // of a regular file, until its line end
    off_t report_start_ = -1;        // the locked file's length before the report
};

// The run error message for an errno value from opening or writing the printer.
const char* printer_fault_message(int error);

// The run error message for the status byte of an lp device, or nullptr when
// the printer is ready: off line is a timeout, paper out is "Carta esaurita".
const char* printer_status_message(int status);

// Whether a file may be created at the path: never in /dev or below it.
bool may_create_printer_file(const std::string& path);

}  // namespace spiraldo
