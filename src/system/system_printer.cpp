/*
 * Chooses the printer's path and builds its device without opening it; the path's origin travels
 * along because it decides whether open may create a file.
 */
#include "system/system_printer.h"

#include <cstdlib>

#include "system/line_printer_device.h"

namespace spiraldo {

PrinterPath system_printer_path() {
    const char* chosen = std::getenv("SPIRALDO_PRINTER");
    if (chosen != nullptr && *chosen != '\0') return {chosen, true};
    return {"/dev/lp0", false};
}

std::unique_ptr<PrinterDevice> make_system_printer() {
    PrinterPath where = system_printer_path();
    return std::make_unique<LinePrinterDevice>(std::move(where.path), where.from_environment);
}

}  // namespace spiraldo
