// The printer's waits: for room on a device that takes the report slowly,
// and for a print command's end. A slow device is given up only when it has
// taken nothing for the whole timeout, and a signal that cuts a wait short
// (a change of the window's size while a report is printed) neither fails
// the report nor keeps it waiting.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <thread>

#include "harness/temporary_folder.h"
#include "printer/line_printer_device.h"
#include "printer/print_command_device.h"
#include "state/run_error.h"

namespace spiraldo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The text of the run error the job raises, or "printed".
template <typename Job>
std::string outcome(Job job) {
    try {
        job();
    } catch (const RunError& error) {
        return error.text();
    }
    return "printed";
}

class PrinterWaits : public ::testing::Test {
protected:
    void SetUp() override {
        // As the program does when it starts.
        std::signal(SIGPIPE, SIG_IGN);
        ASSERT_TRUE(folder_.made());
        // A wait that never ends ends the test.
        ::alarm(60);
    }
    void TearDown() override { ::alarm(0); }

    testing::TemporaryFolder folder_{"waits"};
};

// 64 KiB fill the pipe at once; then its reader frees a page every 50 ms,
// far within the timeout each time, though the whole report takes five
// timeouts and more.
TEST_F(PrinterWaits, TheTimeoutCountsFromTheLastProgress) {
    const std::string fifo = (folder_.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 64 * 1024), 64 * 1024);
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));

    LinePrinterDevice device(fifo, false, 300ms);
    std::atomic<bool> written{false};
    std::thread slow_reader([&] {
        std::string buffer(page, '\0');
        while (!written) {
            std::this_thread::sleep_for(50ms);
            const ssize_t ignored = ::read(reader, buffer.data(), page);
            (void)ignored;
        }
    });
    const std::string result = outcome([&] {
        device.open();
        device.write(std::string(64 * 1024 + 30 * page, 'x'));
        device.end_job();
    });
    written = true;
    slow_reader.join();
    ::close(reader);
    EXPECT_EQ(result, "printed");
}

volatile std::sig_atomic_t signals_taken = 0;
extern "C" void take_signal(int) { signals_taken = signals_taken + 1; }

// A signal every 35 ms at the thread that prints, for as long as it lives;
// its handler is installed without SA_RESTART, so that the signal cuts every
// wait short.
class SignalsEvery35Milliseconds {
public:
    SignalsEvery35Milliseconds() : target_(::pthread_self()) {
        struct sigaction action {};
        action.sa_handler = take_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        ::sigaction(SIGUSR1, &action, &previous_);
        signals_taken = 0;
        sender_ = std::thread([this] {
            while (!stop_) {
                ::pthread_kill(target_, SIGUSR1);
                std::this_thread::sleep_for(35ms);
            }
        });
    }
    ~SignalsEvery35Milliseconds() {
        stop_ = true;
        sender_.join();
        ::sigaction(SIGUSR1, &previous_, nullptr);
    }
    SignalsEvery35Milliseconds(const SignalsEvery35Milliseconds&) = delete;
    SignalsEvery35Milliseconds& operator=(const SignalsEvery35Milliseconds&) = delete;

private:
    pthread_t target_;
    struct sigaction previous_ {};
    std::atomic<bool> stop_{false};
    std::thread sender_;
};

struct SignalledCase {
    const char* label;
    const char* command;
    std::size_t report_size;
};

std::ostream& operator<<(std::ostream& out, const SignalledCase& c) { return out << c.label; }

class SignalsDuringTheWaits : public PrinterWaits, public ::testing::WithParamInterface<SignalledCase> {};

// Each wait lasts about 0.4 s; signals cut it short a dozen times.
TEST_P(SignalsDuringTheWaits, NeitherFailTheReportNorKeepItWaiting) {
    const SignalledCase& c = GetParam();
    PrintCommandDevice device(c.command);
    std::string result;
    Clock::duration took{};
    {
        SignalsEvery35Milliseconds signals;
        const auto start = Clock::now();
        result = outcome([&] {
            device.open();
            device.write(std::string(c.report_size, 'x'));
            device.end_job();
        });
        took = Clock::now() - start;
    }
    EXPECT_EQ(result, "printed");
    EXPECT_GE(took, 350ms);
    // Bounds the wait only to tell it from one that waits for the timeout.
    EXPECT_LT(took, 10s);
    EXPECT_GE(signals_taken, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, SignalsDuringTheWaits,
    ::testing::Values(
        // The report is far more than the pipe holds: the write waits on a full pipe that empties later.
        SignalledCase{"ForRoomInAFullPipe", "sleep 0.4; cat > /dev/null", 1 << 20},
        // The report is taken at once; the end of the job waits for the command.
        SignalledCase{"ForTheEndOfTheCommand", "cat > /dev/null; sleep 0.4", 100}),
    [](const ::testing::TestParamInfo<SignalledCase>& c) { return std::string(c.param.label); });

}  // namespace
}  // namespace spiraldo
