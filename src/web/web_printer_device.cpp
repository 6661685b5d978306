/*
 * Hands a finished report to the page unless it is empty.
 */
#include "web/web_printer_device.h"

#include "web/page.h"

namespace spiraldo {

void WebPrinterDevice::end_job() {
    if (!job_.empty()) page::report_printed(job_);
    job_.clear();
}

}  // namespace spiraldo
