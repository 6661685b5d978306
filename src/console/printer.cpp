/*
 * Turns items and line ends into printer bytes, counting columns on its own. Text goes from
 * print_item or print_blanks through send, which opens the device on demand, to write_through,
 * where a failure closes the channel.
 */
#include "console/printer.h"

#include "state/run_error.h"

namespace spiraldo {

void PrinterChannel::ensure_open() {
    if (open_) return;
    device_.open();
    open_ = true;
    column_count_ = 0;
}

void PrinterChannel::send(std::string_view text) {
    if (text.empty()) return;
    ensure_open();
    // The line is ended as soon as its 80th character has been written.
    std::string out;
    out.reserve(text.size() + 4);
    for (char c : text) {
        out += c;
        if (++column_count_ == width) {
            out += "\r\n";
            column_count_ = 0;
        }
    }
    write_through(out);
}

void PrinterChannel::write_through(std::string_view bytes) {
    try {
        device_.write(bytes);
    } catch (const RunError&) {
        // A device that failed is opened afresh by the next character printed.
        open_ = false;
        column_count_ = 0;
        device_.close();
        throw;
    }
}

void PrinterChannel::print_item(std::string_view text) {
    const int length = static_cast<int>(text.size());
    const int column = column_count_ + 1;
    // At column 71 ten places are left: 10 characters stay, 11 start a new line first. From column
    // 1 a longer item is split by send.
    if (length > 0 && column > 1 && length > width + 1 - column) end_line();
    send(text);
}

void PrinterChannel::print_blanks(int count) { send(std::string(static_cast<std::size_t>(count), ' ')); }

void PrinterChannel::end_line() {
    ensure_open();
    column_count_ = 0;
    write_through("\r\n");
}

void PrinterChannel::end_report() {
    if (!open_) return;
    // Reset before the call, since end_job may raise and the channel must then already count as
    // closed.
    open_ = false;
    column_count_ = 0;
    device_.end_job();
}

void PrinterChannel::close() {
    if (!open_) return;
    open_ = false;
    column_count_ = 0;
    device_.close();
}

}  // namespace spiraldo
