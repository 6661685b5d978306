#pragma once
// The real printer of this machine, as SPIRALDO_PRINTER chooses it: a device
// or file path, or, after a '|', a print command. Its open, write and end of
// job raise the run error of each fault; close never raises.

#include <memory>
#include <string>
#include <string_view>

#include "console/printer.h"

namespace spiraldo {

struct PrinterChoice {
    std::string target;  // a path, or '|' and a command
    bool from_environment = false;

    bool is_command() const { return !target.empty() && target.front() == '|'; }
};

// SPIRALDO_PRINTER when it is set and not empty. Otherwise the first parallel
// port, /dev/lp0, when that character device exists; the system spooler, |lp,
// when an lp command is on the PATH; and /dev/lp0 when there is neither.
PrinterChoice system_printer_choice();

// The printer of this machine, chosen when the first report goes to it, so
// that a session that never prints touches no device and searches no PATH.
// The choice then holds for the rest of the session.
class SystemPrinter final : public PrinterDevice {
public:
    void open() override;
    void write(std::string_view bytes) override { device_->write(bytes); }
    void end_job() override { device_->end_job(); }
    void close() override {
        if (device_) device_->close();
    }
    bool take_screen_overwritten() override { return device_ && device_->take_screen_overwritten(); }

private:
    std::unique_ptr<PrinterDevice> device_;
};

std::unique_ptr<PrinterDevice> make_system_printer();

}  // namespace spiraldo
