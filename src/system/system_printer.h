#pragma once
// The real line printer of this machine. Its open, write and close raise
// the run error of each fault; close never raises.

#include <memory>
#include <string>

#include "console/printer.h"

namespace spiraldo {

struct PrinterPath {
    std::string path;
    bool from_environment = false;
};

// SPIRALDO_PRINTER when it is set and not empty, otherwise /dev/lp0.
PrinterPath system_printer_path();

std::unique_ptr<PrinterDevice> make_system_printer();

}  // namespace spiraldo
