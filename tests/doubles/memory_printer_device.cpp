/*
 * Collects the printed bytes and raises each armed failure once, clearing its message first so
 * that the next try goes through.
 */
#include "doubles/memory_printer_device.h"

#include "state/run_error.h"

namespace spiraldo {

void MemoryPrinterDevice::open() {
    if (open_failure_ != nullptr) {
        const char* text = open_failure_;
        open_failure_ = nullptr;
        raise_run_error(text);
    }
    open_ = true;
    ++opens_;
}

void MemoryPrinterDevice::write(std::string_view bytes) {
    if (write_failure_ != nullptr) {
        // After fail_after(5), writes of 3 and 4 bytes keep 3, then 2 more, and fail; one that
        // exactly uses up the count passes.
        if (bytes.size() > bytes_before_failure_) {
            bytes_.append(bytes.substr(0, bytes_before_failure_));
            const char* text = write_failure_;
            write_failure_ = nullptr;
            bytes_before_failure_ = 0;
            raise_run_error(text);
        }
        bytes_before_failure_ -= bytes.size();
    }
    bytes_.append(bytes);
}

void MemoryPrinterDevice::end_job() {
    // Closed and counted first, so a failed job leaves both done.
    open_ = false;
    ++jobs_;
    if (job_failure_ != nullptr) {
        const char* text = job_failure_;
        job_failure_ = nullptr;
        raise_run_error(text);
    }
}

void MemoryPrinterDevice::close() {
    open_ = false;
    ++closes_;
}

}  // namespace spiraldo
