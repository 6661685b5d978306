#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "dialogue/run_error_expectation.h"
#include "harness/process.h"
#include "harness/temporary_folder.h"
#include "printer/line_printer_device.h"
#include "printer/system_printer.h"

namespace spiraldo {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// A fresh directory for each test, removed afterwards.
class PrinterDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // As the program does when it starts: a reader that goes away gives EPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        ASSERT_TRUE(folder_.made());
        dir_ = folder_.path();
    }
    void TearDown() override {
        for (int fd : fds_) ::close(fd);
    }

    std::string path(const char* name) const { return (dir_ / name).string(); }
    std::string make_fifo() {
        const std::string fifo = path("fifo");
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        return fifo;
    }
    // The reading end of a FIFO, which the test never reads.
    int open_reader(const std::string& fifo) {
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(fd, 0);
        fds_.push_back(fd);
        return fd;
    }
    void close_reader(int fd) {
        ::close(fd);
        fds_.erase(std::find(fds_.begin(), fds_.end(), fd));
    }

    testing::TemporaryFolder folder_{"printer"};
    fs::path dir_;
    std::vector<int> fds_;
};

std::string contents(const std::string& file) { return testing::file_contents(file); }

TEST_F(PrinterDeviceTest, MissingDevicePathIsUnavailableAndNotCreated) {
    LinePrinterDevice device(path("lp0"), false);
    EXPECT_RUN_ERROR(device.open(), message::device_unavailable);
    EXPECT_FALSE(fs::exists(path("lp0")));
    EXPECT_FALSE(device.is_open());
    device.close();  // never raises
}

TEST_F(PrinterDeviceTest, MissingDirectoryIsUnavailableEvenFromTheEnvironment) {
    LinePrinterDevice device(path("no/such/file"), true);
    EXPECT_RUN_ERROR(device.open(), message::device_unavailable);
}

TEST_F(PrinterDeviceTest, DirectoryIsUnavailable) {
    for (bool from_environment : {false, true}) {
        LinePrinterDevice device(dir_.string(), from_environment);
        EXPECT_RUN_ERROR(device.open(), message::device_unavailable) << from_environment;
    }
}

// The message the device's open gives, in a child that is not root (root
// may write anywhere): it drops to nobody before opening.
std::string message_of_an_unprivileged_open(const std::string& file) {
    const testing::ChildResult result = testing::in_a_child([&] {
        constexpr uid_t nobody = 65534;
        if (::geteuid() == 0 && (::setresgid(nobody, nobody, nobody) != 0 || ::setresuid(nobody, nobody, nobody) != 0))
            _exit(2);
        std::string text = "opened";
        try {
            LinePrinterDevice device(file, true);
            device.open();
        } catch (const RunError& error) {
            text = error.text();
        }
        return text;
    });
    EXPECT_TRUE(result.exited_cleanly) << "the child could not drop to nobody";
    return result.text;
}

TEST_F(PrinterDeviceTest, FileWithoutWritePermissionIsUnavailable) {
    const std::string file = path("locked");
    std::ofstream(file) << "x";
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The folder may be entered by anyone, so that it is the file that is refused.
    fs::permissions(dir_, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    EXPECT_EQ(message_of_an_unprivileged_open(file), message::device_unavailable);
    // The same file, writable, opens: the refusal was the permission's.
    fs::permissions(file, fs::perms::all);
    EXPECT_EQ(message_of_an_unprivileged_open(file), "opened");
}

TEST_F(PrinterDeviceTest, FullDeviceIsOutOfPaper) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    LinePrinterDevice device("/dev/full", false);
    device.open();
    EXPECT_RUN_ERROR(device.write("CALCOLI\r\n"), message::out_of_paper);
    // The failed device is closed; it opens again for the next report.
    EXPECT_FALSE(device.is_open());
    device.open();
    EXPECT_TRUE(device.is_open());
}

TEST_F(PrinterDeviceTest, FifoWithNoReaderIsUnavailable) {
    const std::string fifo = make_fifo();
    LinePrinterDevice device(fifo, false);
    EXPECT_RUN_ERROR(device.open(), message::device_unavailable);
}

TEST_F(PrinterDeviceTest, FifoWhoseReaderNeverReadsTimesOut) {
    const std::string fifo = make_fifo();
    open_reader(fifo);
    LinePrinterDevice device(fifo, false, milliseconds(200));
    device.open();
    // More than the pipe holds: the first part is taken, then nothing more.
    const std::string report(1 << 20, 'x');
    EXPECT_RUN_ERROR(device.write(report), message::device_timeout);
    EXPECT_FALSE(device.is_open());
}

TEST_F(PrinterDeviceTest, FifoWhoseReaderHasGoneIsAnIoError) {
    const std::string fifo = make_fifo();
    const int reader = open_reader(fifo);
    LinePrinterDevice device(fifo, false);
    device.open();
    close_reader(reader);
    // SIGPIPE is ignored: the write fails and the program goes on.
    EXPECT_RUN_ERROR(device.write("V = 0 - 220\r\n"), message::device_io_error);
}

TEST_F(PrinterDeviceTest, FifoWithAReaderTakesTheBytes) {
    const std::string fifo = make_fifo();
    const int reader = open_reader(fifo);
    LinePrinterDevice device(fifo, false);
    device.open();
    device.write("AREA\r\n");
    char buffer[16] = {};
    EXPECT_EQ(::read(reader, buffer, sizeof buffer), 6);
    EXPECT_EQ(std::string(buffer, 6), "AREA\r\n");
}

TEST_F(PrinterDeviceTest, FileFromTheEnvironmentIsCreatedAndAppendedTo) {
    const std::string file = path("reports.txt");
    {
        LinePrinterDevice device(file, true);
        device.open();
        device.write("first\r\n");
        device.close();
    }
    LinePrinterDevice device(file, true);
    device.open();
    device.write("second\r\n");
    device.close();
    EXPECT_EQ(contents(file), "first\r\nsecond\r\n");
}

TEST_F(PrinterDeviceTest, DefaultPathThatIsAFileIsAppendedTo) {
    const std::string file = path("lp0");
    std::ofstream(file, std::ios::binary) << "earlier\r\n";
    LinePrinterDevice device(file, false);
    device.open();
    device.write("later\r\n");
    device.end_job();
    EXPECT_EQ(contents(file), "earlier\r\nlater\r\n");
}

TEST_F(PrinterDeviceTest, FilesAreNeverCreatedUnderDev) {
    fs::create_directory_symlink("/dev", path("devices"));
    fs::create_directory(path("reports"));
    for (const std::string& where : {std::string("/dev/lp0"), std::string("/dev/usb/lp9"), std::string("/dev/shm/x"),
                                     std::string("/tmp/../dev/lp0"), path("devices") + "/lp0"})
        EXPECT_FALSE(may_create_printer_file(where)) << where;
    for (const std::string& where : {path("reports") + "/a.txt", path("a.txt"), std::string("relative.txt")})
        EXPECT_TRUE(may_create_printer_file(where)) << where;
    // A folder that is not there holds nothing to create.
    EXPECT_FALSE(may_create_printer_file(path("no/such/a.txt")));
}

TEST_F(PrinterDeviceTest, DanglingLinkIsNotFollowedToMakeAFile) {
    fs::create_directory(path("elsewhere"));
    fs::create_symlink(path("elsewhere") + "/lp", path("printer"));
    LinePrinterDevice device(path("printer"), true);
    EXPECT_RUN_ERROR(device.open(), message::device_unavailable);
    EXPECT_FALSE(fs::exists(path("elsewhere") + "/lp"));
}

// A report in a regular file is locked from its first character to its end,
// and each line goes into the file whole.
TEST_F(PrinterDeviceTest, ReportInAFileIsLockedUntilItsEndAndWrittenALineAtATime) {
    const std::string file = path("reports.txt");
    LinePrinterDevice first(file, true);
    PrinterChannel channel(first);
    channel.print_item("V =");
    EXPECT_EQ(contents(file), "");
    channel.print_item(" 12 ");
    channel.end_line();
    EXPECT_EQ(contents(file), "V = 12 \r\n");

    // Another session waits for the lock, and gives up after its timeout.
    LinePrinterDevice second(file, true, milliseconds(50));
    EXPECT_RUN_ERROR(second.open(), message::device_timeout);
    channel.print_item("AREA");
    channel.end_line();
    channel.end_report();
    second.open();
    second.write("next\r\n");
    second.end_job();
    EXPECT_EQ(contents(file), "V = 12 \r\nAREA\r\nnext\r\n");
}

TEST_F(PrinterDeviceTest, SlowlyReadFifoGetsExactlyTheBytes) {
    const std::string fifo = make_fifo();
    const int reader = open_reader(fifo);
    LinePrinterDevice device(fifo, false);
    device.open();
    // Far more than the pipe holds, so that the device takes most writes only
    // in part, while the reader takes a little at a time.
    std::string report;
    for (int line = 0; report.size() < (1u << 18); ++line) report += "V = " + std::to_string(line) + " -\r\n";
    std::string received;
    std::thread slow_reader([&] {
        pollfd waiting{reader, POLLIN, 0};
        char buffer[700];
        while (received.size() < report.size() && ::poll(&waiting, 1, 5000) > 0) {
            const ssize_t got = ::read(reader, buffer, sizeof buffer);
            if (got <= 0) break;
            received.append(buffer, static_cast<std::size_t>(got));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    device.write(report);
    slow_reader.join();
    EXPECT_EQ(received.size(), report.size());
    EXPECT_TRUE(received == report);
}

// Over the file-size limit a write fails (SIGXFSZ is ignored, as the program
// does): a printer fault like a full disk, which leaves the file as it was
// before that report, and the next report, once the file has room again, is
// written whole. In a child process of its own, since the
// limit holds for the whole process.
void print_beyond_the_file_size_limit(const std::string& file) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(2);
    LinePrinterDevice device(file, true);
    PrinterChannel channel(device);
    const auto report = [&](const std::string& line) {
        try {
            for (int i = 0; i < 3; ++i) {
                channel.print_item(line);
                channel.end_line();
            }
            channel.end_report();
        } catch (const RunError& error) {
            return error.text();
        }
        return std::string("printed");
    };
    const std::string first = report(std::string(20, 'a'));   // 66 bytes
    const std::string before = contents(file);
    const std::string second = report(std::string(20, 'b'));  // to 132: over the limit
    const bool put_back = before.size() == 66 && contents(file) == before;
    fs::resize_file(file, 0);
    const std::string third = report(std::string(20, 'c'));
    const std::string line = std::string(20, 'c') + "\r\n";
    if (first == "printed" && second == message::out_of_paper && put_back && third == "printed" &&
        contents(file) == line + line + line && channel.column_count() == 0)
        std::_Exit(0);
    std::fprintf(stderr, "%s / %s / %s / %s\n", first.c_str(), second.c_str(), third.c_str(), contents(file).c_str());
    std::_Exit(1);
}

TEST_F(PrinterDeviceTest, FileSizeLimitIsOutOfPaperAndTheNextReportWorksWhenThereIsRoom) {
    const std::string file = path("reports.txt");
    EXPECT_EXIT(print_beyond_the_file_size_limit(file), ::testing::ExitedWithCode(0), "");
}

TEST_F(PrinterDeviceTest, SystemPrinterComesFromTheEnvironmentOrTheMachine) {
    const char* saved = std::getenv("SPIRALDO_PRINTER");
    const std::string saved_value = saved ? saved : "";
    const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";

    const std::string file = path("collected.txt");
    std::ofstream(file, std::ios::binary) << "earlier\r\n";
    ::setenv("SPIRALDO_PRINTER", file.c_str(), 1);
    EXPECT_EQ(system_printer_choice().target, file);
    EXPECT_TRUE(system_printer_choice().from_environment);
    {
        const auto printer = make_system_printer();
        PrinterChannel channel(*printer);
        channel.print_item("CALCOLI");
        channel.end_line();
        channel.end_report();
    }
    EXPECT_EQ(contents(file), "earlier\r\nCALCOLI\r\n");
    ::setenv("SPIRALDO_PRINTER", "|lp -d PDF", 1);
    EXPECT_TRUE(system_printer_choice().is_command());
    EXPECT_EQ(system_printer_choice().target, "|lp -d PDF");

    // Not set, or empty: the parallel port when there is one, otherwise the
    // spooler when lp is on the PATH.
    const bool parallel_port = fs::is_character_file("/dev/lp0");
    fs::create_directory(path("bin"));
    std::ofstream(path("bin") + "/lp") << "#!/bin/sh\n";
    fs::permissions(path("bin") + "/lp", fs::perms::owner_all);
    for (const char* setting : {static_cast<const char*>(nullptr), ""}) {
        if (setting) {
            ::setenv("SPIRALDO_PRINTER", setting, 1);
        } else {
            ::unsetenv("SPIRALDO_PRINTER");
        }
        ::setenv("PATH", (dir_.string() + ":" + path("bin")).c_str(), 1);
        EXPECT_EQ(system_printer_choice().target, parallel_port ? "/dev/lp0" : "|lp");
        EXPECT_FALSE(system_printer_choice().from_environment);
        ::setenv("PATH", dir_.c_str(), 1);
        EXPECT_EQ(system_printer_choice().target, "/dev/lp0");
    }

    ::setenv("PATH", saved_path.c_str(), 1);
    if (saved) {
        ::setenv("SPIRALDO_PRINTER", saved_value.c_str(), 1);
    } else {
        ::unsetenv("SPIRALDO_PRINTER");
    }
}

// The system printer is chosen when the first report goes to it, not when it
// is made, and that choice then holds for every later report.
TEST_F(PrinterDeviceTest, SystemPrinterIsChosenByTheFirstReport) {
    const char* saved = std::getenv("SPIRALDO_PRINTER");
    const std::string saved_value = saved ? saved : "";
    const auto report = [](PrinterChannel& channel, const char* text) {
        channel.print_item(text);
        channel.end_line();
        channel.end_report();
    };

    ::setenv("SPIRALDO_PRINTER", path("at-start.txt").c_str(), 1);
    const auto printer = make_system_printer();
    PrinterChannel channel(*printer);
    ::setenv("SPIRALDO_PRINTER", path("at-first-report.txt").c_str(), 1);
    report(channel, "PRIMO");
    ::setenv("SPIRALDO_PRINTER", path("later.txt").c_str(), 1);
    report(channel, "SECONDO");
    channel.close();

    EXPECT_FALSE(fs::exists(path("at-start.txt")));
    EXPECT_EQ(contents(path("at-first-report.txt")), "PRIMO\r\nSECONDO\r\n");
    EXPECT_FALSE(fs::exists(path("later.txt")));
    if (saved) {
        ::setenv("SPIRALDO_PRINTER", saved_value.c_str(), 1);
    } else {
        ::unsetenv("SPIRALDO_PRINTER");
    }
}

// The message as a text, so that equal texts compare equal wherever they are held.
std::string text_of(const char* message) { return message ? message : "(ready)"; }

TEST(PrinterFaultMessage, MapsEachErrno) {
    for (int e : {ENOENT, ENXIO, ENODEV, EACCES, EISDIR})
        EXPECT_EQ(text_of(printer_fault_message(e)), message::device_unavailable) << e;
    for (int e : {EAGAIN, EBUSY, ETIMEDOUT}) EXPECT_EQ(text_of(printer_fault_message(e)), message::device_timeout) << e;
    EXPECT_EQ(text_of(printer_fault_message(EIO)), message::device_fault);
    // A full disk, a full quota and the file-size limit: the paper has run out.
    for (int e : {ENOSPC, EDQUOT, EFBIG}) EXPECT_EQ(text_of(printer_fault_message(e)), message::out_of_paper) << e;
    for (int e : {EPIPE, EINVAL}) EXPECT_EQ(text_of(printer_fault_message(e)), message::device_io_error) << e;
}

TEST(PrinterStatusMessage, OffLineAndPaperOut) {
    EXPECT_EQ(text_of(printer_status_message(LP_PSELECD | LP_PERRORP)), "(ready)");
    EXPECT_EQ(text_of(printer_status_message(LP_PERRORP)), message::device_timeout);
    EXPECT_EQ(text_of(printer_status_message(LP_PSELECD | LP_POUTPA)), message::out_of_paper);
    EXPECT_EQ(text_of(printer_status_message(LP_POUTPA)), message::out_of_paper);
}

}  // namespace
}  // namespace spiraldo
