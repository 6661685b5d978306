#pragma once
// The real line printer of this machine. Its open, write and close raise
// the run error of each fault; close never raises.

#include <memory>

#include "console/printer.h"

namespace spiraldo {

std::unique_ptr<PrinterDevice> make_system_printer();

}  // namespace spiraldo
