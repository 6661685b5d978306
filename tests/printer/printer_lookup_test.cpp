// When the built program looks for the printer, seen through strace: a
// session that never prints looks at no device and searches no PATH; the
// first report sent to the printer does the looking.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness/private_scheduler.h"
#include "harness/process.h"
#include "harness/temporary_folder.h"
#include "dialogue/typical_run_screens.h"

namespace spiraldo {
namespace {

namespace fs = std::filesystem;
using testing::file_contents;
using testing::shell_quoted;

class PrinterLookup : public ::testing::Test {
protected:
    void SetUp() override {
        if (testing::run_shell("command -v strace").status != 0)
            GTEST_SKIP() << "strace is not installed (Debian package strace)";
        if (testing::run_shell("strace -o /dev/null /bin/true").status != 0)
            GTEST_SKIP() << "strace may not trace here: " << testing::run_shell("strace /bin/true").output;
        ASSERT_TRUE(folder_.made());
        // An lp of the test's own, first on the PATH: it takes the report and says nothing.
        std::ofstream(path("lp")) << "#!/bin/sh\ncat > /dev/null\n";
        fs::permissions(path("lp"), fs::perms::owner_all);
    }

    std::string path(const char* name) const { return (folder_.path() / name).string(); }

    // The paths the program itself (not a command it starts) looked up, one
    // system call a line, for the keys given (printf's format); SPIRALDO_PRINTER
    // unset. The leak checker of a sanitized build cannot run under ptrace.
    std::string file_calls(const std::string& keys) {
        const std::string trace = path("trace");
        const auto result = testing::run_shell(
            "printf " + shell_quoted(keys) + " | env -u SPIRALDO_PRINTER PATH=" + shell_quoted(folder_.path().string()) +
            ":\"$PATH\" ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -qq -e trace=%file -o " +
            shell_quoted(trace) + " " SPIRALDO_PROGRAM_COMMAND " >/dev/null");
        EXPECT_EQ(result.status, 0) << result.output;
        return file_contents(trace);
    }

    testing::TemporaryFolder folder_{"lookup"};
};

TEST_F(PrinterLookup, OnlyWhenAReportGoesToThePrinter) {
    const std::string never_printed = file_calls("3\\n");
    EXPECT_EQ(never_printed.find("\"/dev/lp0\""), std::string::npos) << never_printed;
    EXPECT_EQ(never_printed.find("/lp\""), std::string::npos) << never_printed;

    // The same trace sees the looking once a report is printed: the parallel
    // port first, then lp along the PATH, where the test's own comes first.
    const std::string printed = file_calls(testing::typical_entries + "\\nS\\n3\\n");
    EXPECT_NE(printed.find("\"/dev/lp0\""), std::string::npos) << printed;
    if (!fs::exists("/dev/lp0")) {
        EXPECT_NE(printed.find("\"" + path("lp") + "\""), std::string::npos) << printed;
    }
}

}  // namespace
}  // namespace spiraldo
