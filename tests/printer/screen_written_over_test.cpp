// Which printers write over the screen: only the terminal that shows it.
// After such a report the whole screen is drawn again; after any other
// (a spooler, a file, a device) nothing of the screen is lost, and drawing
// it all again would only cost the user a flicker and the terminal bytes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <memory>
#include <ostream>
#include <string>

#include "harness/pseudo_terminal.h"
#include "printer/line_printer_device.h"
#include "printer/print_command_device.h"

namespace spiraldo {
namespace {

// Standard output on a terminal of the test's own for as long as it lives,
// as the program's is when it draws the screen.
class ScreenOnATerminal {
public:
    ScreenOnATerminal() {
        if (terminal_.slave < 0) return;
        ::fflush(stdout);
        saved_output_ = ::dup(STDOUT_FILENO);
        ::dup2(terminal_.slave, STDOUT_FILENO);
    }
    ~ScreenOnATerminal() {
        if (saved_output_ >= 0) {
            ::dup2(saved_output_, STDOUT_FILENO);
            ::close(saved_output_);
        }
    }
    ScreenOnATerminal(const ScreenOnATerminal&) = delete;
    ScreenOnATerminal& operator=(const ScreenOnATerminal&) = delete;

    bool made() const { return saved_output_ >= 0; }
    const std::string& path() const { return terminal_.slave_name; }

private:
    testing::PseudoTerminal terminal_;
    int saved_output_ = -1;
};

struct PrinterCase {
    const char* label;
    const char* target;  // a path, the screen's own terminal when empty, or '|' and a command
    bool written_over;
};

std::ostream& operator<<(std::ostream& out, const PrinterCase& c) { return out << c.label; }

class ScreenWrittenOver : public ::testing::TestWithParam<PrinterCase> {
protected:
    void SetUp() override { std::signal(SIGPIPE, SIG_IGN); }
};

// Asked after a whole job, and again: the answer is given once.
TEST_P(ScreenWrittenOver, OnlyByThePrinterThatIsTheScreensOwnTerminal) {
    const PrinterCase& c = GetParam();
    bool after_job = false;
    bool asked_again = true;
    {
        ScreenOnATerminal screen;
        ASSERT_TRUE(screen.made());
        const std::string target = *c.target == '\0' ? screen.path() : c.target;
        std::unique_ptr<PrinterDevice> device;
        if (target.front() == '|') {
            device = std::make_unique<PrintCommandDevice>(target.substr(1));
        } else {
            device = std::make_unique<LinePrinterDevice>(target, true);
        }
        device->open();
        device->write("\r\nCALCOLI RELATIVI AD UN TRASFORMATORE\r\n");
        device->end_job();
        after_job = device->take_screen_overwritten();
        asked_again = device->take_screen_overwritten();
    }
    EXPECT_EQ(after_job, c.written_over);
    EXPECT_FALSE(asked_again);
}

INSTANTIATE_TEST_SUITE_P(Printers, ScreenWrittenOver,
                         ::testing::Values(PrinterCase{"TheScreensTerminal", "", true},
                                           PrinterCase{"ADeviceThatIsNotATerminal", "/dev/null", false},
                                           PrinterCase{"APrintCommand", "|cat > /dev/null", false}),
                         [](const ::testing::TestParamInfo<PrinterCase>& c) { return std::string(c.param.label); });

}  // namespace
}  // namespace spiraldo
