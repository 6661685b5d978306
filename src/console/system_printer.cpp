#include "console/system_printer.h"

#include "console/run_error.h"

namespace spiraldo {

namespace {

// Still to come: the printer device. Until then there is no printer.
class AbsentPrinter : public PrinterDevice {
public:
    void open() override { raise_run_error(message::device_unavailable); }
    void write(std::string_view) override { raise_run_error(message::device_unavailable); }
    void close() override {}
};

}  // namespace

std::unique_ptr<PrinterDevice> make_system_printer() { return std::make_unique<AbsentPrinter>(); }

}  // namespace spiraldo
