// A printed report abandoned by a run error (a negative current has no
// square root): while the taps are asked again, nothing of it holds on. The
// print command is killed at once, not left to the next report, and a
// printer file's lock is given up, so that another session may print.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "harness/eventually.h"
#include "harness/process.h"
#include "harness/process_watch.h"
#include "harness/temporary_folder.h"

namespace spiraldo {
namespace {

using namespace testing;

// The run up to its report on the printer, which the square root of -3 A abandons.
constexpr const char* keys_to_an_abandoned_report = "1\n100\n220\n0\n12\n-3\n0\n\nS\n";

// Whether another session could lock the file now.
bool lock_free(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return free;
}

TEST(AbandonedReport, KillsItsPrintCommandAndFreesThePrinterFileWhileTheTapsAreAskedAgain) {
    const TemporaryFolder folder("abandoned");
    ASSERT_TRUE(folder.made());
    const std::string printer_file = (folder.path() / "printer").string();
    for (const bool command : {true, false}) {
        const std::string printer =
            command ? "|exec sleep 60" : printer_file;
        ASSERT_EQ(setenv("SPIRALDO_PRINTER", printer.c_str(), 1), 0);
        int keys[2];
        ASSERT_EQ(pipe2(keys, O_CLOEXEC), 0);
        TestProcess program(program_arguments(), keys[0]);
        unsetenv("SPIRALDO_PRINTER");
        close(keys[0]);
        const std::string typed = keys_to_an_abandoned_report;
        ASSERT_EQ(write(keys[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        // At the first tap again, waiting for its answer: the keys are all read.
        ASSERT_TRUE(eventually([&] {
            int unread = 0;
            return ioctl(keys[1], FIONREAD, &unread) == 0 && unread == 0 && system_call(program.pid()).is("ppoll");
        }));
        if (command) {
            // Neither the command nor its guard, not even a zombie.
            EXPECT_LE(first_child(program.pid()), 0) << "the print command still runs";
        } else {
            EXPECT_TRUE(lock_free(printer_file)) << "the printer file is still locked";
        }
        close(keys[1]);
        const ProcessResult result = program.finish();
        EXPECT_EQ(result.status, 0) << command;
        EXPECT_NE(result.output.find("Chiamata di funzione non lecita"), std::string::npos) << result.output;
    }
}

}  // namespace
}  // namespace spiraldo
