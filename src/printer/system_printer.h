#pragma once
// The real printer of this machine, as SPIRALDO_PRINTER chooses it: a device
// or file path, or, after a '|', a print command. Its open, write and end of
// job raise the run error of each fault; close never raises.

#include <memory>
#include <string>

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

std::unique_ptr<PrinterDevice> make_system_printer();

}  // namespace spiraldo
