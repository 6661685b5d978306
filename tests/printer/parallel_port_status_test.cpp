// A parallel port that reports its printer out of paper or off line fails
// the report with that fault, when the report begins and while it is
// printed. The machine has no parallel port: the port is /dev/null (a
// character device that takes every byte) whose status query answers what
// the test sets.

#include <gtest/gtest.h>

#include <linux/lp.h>

#include <ostream>
#include <string>

#include "printer/line_printer_device.h"
#include "state/run_error.h"

namespace spiraldo {
namespace {

class ParallelPort : public LinePrinterDevice {
public:
    ParallelPort() : LinePrinterDevice("/dev/null", false) {}
    int status = LP_PSELECD | LP_PERRORP;  // selected, no error: ready

protected:
    bool query_port_status(int, int& into) const override {
        into = status;
        return true;
    }
};

struct StatusCase {
    const char* label;
    int at_start;   // the status when the report begins
    int later;      // after its first line
    const char* outcome;
};

std::ostream& operator<<(std::ostream& out, const StatusCase& c) { return out << c.label; }

constexpr int ready = LP_PSELECD | LP_PERRORP;

class PortStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(PortStatus, FailsTheReportWithItsFault) {
    const StatusCase& c = GetParam();
    ParallelPort port;
    port.status = c.at_start;
    std::string outcome = "printed";
    try {
        PrinterChannel channel(port);
        channel.print_item("CALCOLI RELATIVI AD UN TRASFORMATORE");
        channel.end_line();
        port.status = c.later;
        channel.print_item("V = 0 - 220");
        channel.end_line();
        channel.end_report();
    } catch (const RunError& error) {
        outcome = error.text();
    }
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_FALSE(port.is_open());
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, PortStatus,
    ::testing::Values(StatusCase{"Ready", ready, ready, "printed"},
                      StatusCase{"PaperOut", LP_PSELECD | LP_PERRORP | LP_POUTPA, ready, message::out_of_paper},
                      StatusCase{"NotSelected", LP_PERRORP, ready, message::device_timeout},
                      StatusCase{"PaperRunsOutDuringTheReport", ready, ready | LP_POUTPA, message::out_of_paper},
                      StatusCase{"OffLineDuringTheReport", ready, LP_PERRORP, message::device_timeout}),
    [](const ::testing::TestParamInfo<StatusCase>& c) { return std::string(c.param.label); });

}  // namespace
}  // namespace spiraldo
