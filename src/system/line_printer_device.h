#pragma once
// The line printer as a raw character device (or any path that takes bytes:
// a FIFO, a file). Opened for writing without becoming the controlling
// terminal and without blocking; a write that the device accepts nothing of
// within the timeout is "Timeout di periferica".

#include <chrono>
#include <string>
#include <string_view>

#include "console/printer.h"

namespace spiraldo {

class LinePrinterDevice : public PrinterDevice {
public:
    static constexpr std::chrono::milliseconds default_timeout{3000};

    // A path given by the user (path_from_environment) is created when it is
    // missing and appended to; the default device path never is.
    LinePrinterDevice(std::string path, bool path_from_environment,
                      std::chrono::milliseconds timeout = default_timeout);
    ~LinePrinterDevice() override;
    LinePrinterDevice(const LinePrinterDevice&) = delete;
    LinePrinterDevice& operator=(const LinePrinterDevice&) = delete;

    void open() override;
    void write(std::string_view bytes) override;
    void close() override;

    const std::string& path() const { return path_; }
    bool is_open() const { return fd_ >= 0; }

private:
    void check_printer_status();
    [[noreturn]] void fail(int error);

    std::string path_;
    bool path_from_environment_;
    std::chrono::milliseconds timeout_;
    int fd_ = -1;
    bool parallel_status_ = false;  // the device answers the lp status request
};

// The run error message for an errno value from opening or writing the printer.
const char* printer_fault_message(int error);

// The run error message for the status byte of an lp device, or nullptr when
// the printer is ready: off line is a timeout, paper out is "Carta esaurita".
const char* printer_status_message(int status);

}  // namespace spiraldo
