/*
 * Drives LinePrinterDevice against real files, FIFOs and /dev/full, and checks which message each
 * failure of open or write turns into. The fixture gives a test its own directory and closes the
 * FIFO readers left over. Later tests follow the path from the SPIRALDO_PRINTER variable through
 * make_system_printer and PrinterChannel to the bytes in a file, and check the mappings from errno
 * values and printer status bits to messages.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/stat.h>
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
#include <vector>

#include "run_error_expectation.h"
#include "system/line_printer_device.h"
#include "system/system_printer.h"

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
        std::string pattern = (fs::temp_directory_path() / "spiraldo-printer-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so pattern must be a writable string and holds the
        // real directory name only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        for (int fd : fds_) ::close(fd);
        // With an error_code the removal reports failure without throwing, so a leftover file
        // cannot break the teardown.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string path(const char* name) const { return (dir_ / name).string(); }
    std::string make_fifo() {
        const std::string fifo = path("fifo");
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        return fifo;
    }
    // The reading end of a FIFO, which the test never reads.
    int open_reader(const std::string& fifo) {
        // Without O_NONBLOCK this open would wait for a writer, and the test opens its writer
        // later in the same thread, so it would hang.
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(fd, 0);
        fds_.push_back(fd);
        return fd;
    }
    void close_reader(int fd) {
        ::close(fd);
        // Forgetting the descriptor keeps TearDown from closing it a second time, when its number
        // may already belong to another file.
        fds_.erase(std::find(fds_.begin(), fds_.end(), fd));
    }

    fs::path dir_;
    std::vector<int> fds_;
};

std::string contents(const std::string& file) {
    // Binary mode and stream buffer iterators keep every byte, including the carriage returns and
    // whitespace that formatted reading would skip.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(PrinterDeviceTest, MissingDevicePathIsUnavailableAndNotCreated) {
    // The second argument says whether the path came from the environment. With false a missing
    // file is an error; with true, as in the append test below, it is created.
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

TEST_F(PrinterDeviceTest, FileWithoutWritePermissionIsUnavailable) {
    // Permission bits do not stop root, so the open would succeed and the expectation would fail.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    const std::string file = path("locked");
    std::ofstream(file) << "x";
    fs::permissions(file, fs::perms::owner_read);
    LinePrinterDevice device(file, true);
    EXPECT_RUN_ERROR(device.open(), message::device_unavailable);
}

TEST_F(PrinterDeviceTest, FullDeviceIsOutOfPaper) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // Opening /dev/full succeeds and writing to it fails with ENOSPC, so the error has to come
    // from write and not from open.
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
    // A FIFO opened for writing without blocking fails with ENXIO when nobody has it open for
    // reading; a blocking open would wait here forever.
    EXPECT_RUN_ERROR(device.open(), message::device_unavailable);
}

TEST_F(PrinterDeviceTest, FifoWhoseReaderNeverReadsTimesOut) {
    const std::string fifo = make_fifo();
    open_reader(fifo);
    // A short limit of 200 milliseconds keeps the test quick, since the write has to run into it.
    LinePrinterDevice device(fifo, false, milliseconds(200));
    device.open();
    // More than the pipe holds: the first part is taken, then nothing more.
    const std::string report(1 << 20, 'x');
    EXPECT_RUN_ERROR(device.write(report), message::device_timeout);
    EXPECT_FALSE(device.is_open());
}

TEST_F(PrinterDeviceTest, FifoWhoseReaderHasGoneIsAnIoError) {
    const std::string fifo = make_fifo();
    // The reader must exist before device.open(), or the open itself would fail as unavailable and
    // the write would never be reached.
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
    // Four letters plus carriage return and line feed make 6 bytes; the line ending arrives
    // untranslated.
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
    // A second device on the same file stands for a later run: opening it must keep the first
    // report and add after it.
    LinePrinterDevice device(file, true);
    device.open();
    device.write("second\r\n");
    device.close();
    EXPECT_EQ(contents(file), "first\r\nsecond\r\n");
}

TEST_F(PrinterDeviceTest, SystemPrinterPathComesFromTheEnvironment) {
    const char* saved = std::getenv("SPIRALDO_PRINTER");
    // Copied at once, because the setenv and unsetenv calls below may invalidate the text that
    // saved points to. Afterwards saved serves only to tell whether the variable was set.
    const std::string saved_value = saved ? saved : "";

    ::unsetenv("SPIRALDO_PRINTER");
    EXPECT_EQ(system_printer_path().path, "/dev/lp0");
    EXPECT_FALSE(system_printer_path().from_environment);
    ::setenv("SPIRALDO_PRINTER", "", 1);
    // An empty variable counts as unset and gives the default path.
    EXPECT_EQ(system_printer_path().path, "/dev/lp0");

    const std::string file = path("collected.txt");
    // Text already in the file shows that printing through the whole chain appends and does not
    // truncate.
    std::ofstream(file, std::ios::binary) << "earlier\r\n";
    ::setenv("SPIRALDO_PRINTER", file.c_str(), 1);
    EXPECT_EQ(system_printer_path().path, file);
    EXPECT_TRUE(system_printer_path().from_environment);
    {
        const auto printer = make_system_printer();
        PrinterChannel channel(*printer);
        channel.print_item("CALCOLI");
        channel.end_line();
        channel.close();
    }
    EXPECT_EQ(contents(file), "earlier\r\nCALCOLI\r\n");

    // The environment belongs to the whole process, so the earlier state is put back for the tests
    // that follow, with unset kept distinct from empty.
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
    EXPECT_EQ(text_of(printer_fault_message(ENOSPC)), message::out_of_paper);
    EXPECT_EQ(text_of(printer_fault_message(EIO)), message::device_fault);
    for (int e : {EPIPE, EFBIG, EINVAL}) EXPECT_EQ(text_of(printer_fault_message(e)), message::device_io_error) << e;
}

TEST(PrinterStatusMessage, OffLineAndPaperOut) {
    // LP_PERRORP is active low: the bit is set when there is no error. Selected and without error
    // is therefore the ready state, for which the function returns null, shown as "(ready)".
    EXPECT_EQ(text_of(printer_status_message(LP_PSELECD | LP_PERRORP)), "(ready)");
    EXPECT_EQ(text_of(printer_status_message(LP_PERRORP)), message::device_timeout);
    EXPECT_EQ(text_of(printer_status_message(LP_PSELECD | LP_POUTPA)), message::out_of_paper);
    // Off line and out of paper at once: the paper message wins over the timeout that a deselected
    // printer gives above.
    EXPECT_EQ(text_of(printer_status_message(LP_POUTPA)), message::out_of_paper);
}

}  // namespace
}  // namespace spiraldo
