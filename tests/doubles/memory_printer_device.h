#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/printer.h"

namespace spiraldo {

// A printer in memory, for tests: collects the bytes, and fails on demand.
class MemoryPrinterDevice : public PrinterDevice {
public:
    void open() override;
    void write(std::string_view bytes) override;
    void end_job() override;
    void close() override;

    const std::string& bytes() const { return bytes_; }
    bool is_open() const { return open_; }
    int opens() const { return opens_; }
    int closes() const { return closes_; }
    int jobs() const { return jobs_; }  // jobs handed over, failed ones included

    // The next open, or the write after this many more bytes, fails with the message.
    void fail_next_open(const char* text) { open_failure_ = text; }
    void fail_after(std::size_t bytes, const char* text) {
        write_failure_ = text;
        bytes_before_failure_ = bytes;
    }
    // The next job handed over fails with the message.
    void fail_next_job(const char* text) { job_failure_ = text; }

private:
    std::string bytes_;
    bool open_ = false;
    int opens_ = 0;
    int closes_ = 0;
    int jobs_ = 0;
    const char* open_failure_ = nullptr;
    const char* write_failure_ = nullptr;
    const char* job_failure_ = nullptr;
    std::size_t bytes_before_failure_ = 0;
};

}  // namespace spiraldo
