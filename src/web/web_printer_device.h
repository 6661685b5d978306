#pragma once
// The printer of the page: a report's bytes, exactly those the line printer
// takes (CR LF line ends, a line ended at its 80th character), collected
// while it is printed and handed to the page whole at its end, which offers
// the reports as a download and to the browser's print dialog. A report cut
// short by a run error is handed over as far as it went when the printer is
// closed, as the file printer keeps what it wrote. Nothing here can fail or
// wait.

#include <string>

#include "console/printer.h"

namespace spiraldo {

class WebPrinterDevice : public PrinterDevice {
public:
    void open() override { job_.clear(); }
    void write(std::string_view bytes) override { job_.append(bytes); }
    void end_job() override;
    void close() override { end_job(); }

private:
    std::string job_;
};

}  // namespace spiraldo
