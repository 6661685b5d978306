/*
 * Turns the environment and what the machine offers into one printer target, and builds the
 * matching device at the first open. Later opens reuse that device, and write and end_job go
 * straight to it, so open has to come before them.
 */
#include "printer/system_printer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "printer/line_printer_device.h"
#include "printer/print_command_device.h"

namespace spiraldo {

namespace {

constexpr const char* parallel_port = "/dev/lp0";

bool is_character_device(const char* path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a character device counts too.
    return ::stat(path, &info) == 0 && S_ISCHR(info.st_mode);
}

// As the shell finds a command: an empty entry of the PATH is the current folder.
bool on_the_path(std::string_view name) {
    // Without a PATH, the system's own search path.
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/bin:/usr/bin";
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = folders.find(':', start);
        const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + std::string(name);
        struct stat info {};
        // A folder can pass the execute check as well, hence the test for a regular file.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos) return false;
        // At most the string's length, so substr stays in range: "/usr/bin:" gives /usr/bin/lp,
        // then an empty entry, ./lp, and the search ends.
        start = end + 1;
    }
}

}  // namespace

PrinterChoice system_printer_choice() {
    const char* chosen = std::getenv("SPIRALDO_PRINTER");
    if (chosen != nullptr && *chosen != '\0') return {chosen, true};
    if (!is_character_device(parallel_port) && on_the_path("lp")) return {"|lp", false};
    return {parallel_port, false};
}

void SystemPrinter::open() {
    if (!device_) {
        PrinterChoice choice = system_printer_choice();
        if (choice.is_command()) {
            // Without its '|': "|lp" runs as "lp".
            device_ = std::make_unique<PrintCommandDevice>(choice.target.substr(1));
        } else {
            device_ = std::make_unique<LinePrinterDevice>(std::move(choice.target), choice.from_environment);
        }
    }
    // The waits happen in the inner device, so it gets this object's watch before each open.
    device_->watch_waits(watch());
    device_->open();
}

std::unique_ptr<PrinterDevice> make_system_printer() { return std::make_unique<SystemPrinter>(); }

}  // namespace spiraldo
