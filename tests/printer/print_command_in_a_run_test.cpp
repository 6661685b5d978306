// A print command in a whole run of the built program (plain text mode): the
// end signals cut the wait for a command short, and however the program ends,
// no process of the command outlives it to take the end of its input for the
// end of a report.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness/eventually.h"
#include "harness/private_scheduler.h"
#include "harness/process.h"
#include "harness/process_watch.h"
#include "harness/temporary_folder.h"
#include "dialogue/typical_run_screens.h"

namespace spiraldo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::eventually;
using testing::file_contents;
using testing::ProcessResult;
using testing::running_in_group;
using testing::shell_quoted;
using testing::TestProcess;

class PrintCommandInARun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.made());
        ASSERT_EQ(::mkfifo(gate().c_str(), 0600), 0);
        std::ofstream(keys()) << "1\n100\n220\n0\n12\n\n\nS\n3\n";
    }

    std::string path(const char* name) const { return (folder_.path() / name).string(); }
    std::string keys() const { return path("keys"); }
    // A FIFO that no one opens for writing: a command that opens it waits there.
    std::string gate() const { return path("gate"); }
    std::string mark() const { return path("saw the end"); }
    // What a command writes first: its shell's process, the leader of its group.
    std::string first_words() const { return "echo $$ > " + shell_quoted(path("group")) + "; "; }

    // The program started with the typical run's keys, the report printed,
    // and environment before it (env settings).
    std::unique_ptr<TestProcess> start(const std::string& command, const std::string& environment = "") {
        const int input = ::open(keys().c_str(), O_RDONLY | O_CLOEXEC);
        auto program = std::make_unique<TestProcess>("ulimit -c 0; exec env " + environment + "SPIRALDO_PRINTER=" +
                                                         shell_quoted("|" + first_words() + command) +
                                                         " " SPIRALDO_PROGRAM_COMMAND,
                                                     input);
        ::close(input);
        return program;
    }
    // The command's process group, once the command runs.
    pid_t command_group() const {
        if (!eventually([&] { return file_contents(path("group")).find('\n') != std::string::npos; })) return -1;
        return std::stoi(file_contents(path("group")));
    }

    testing::TemporaryFolder folder_{"print-run"};
};

struct EndSignal {
    const char* name;
    int number;
    const char* last_screen;  // what the program writes after the output question
};

std::ostream& operator<<(std::ostream& out, const EndSignal& c) { return out << c.name; }

class EndSignalWhileACommandRuns : public PrintCommandInARun, public ::testing::WithParamInterface<EndSignal> {};

// The command holds the report until long after any timeout, then hands it
// to the spooler. The signal ends the wait at once, as it ends a question:
// the command is killed and nothing reaches the spooler.
TEST_P(EndSignalWhileACommandRuns, EndsTheWaitAtOnceAndNothingIsQueued) {
    if (!testing::cupsd_installed()) GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
    testing::PrivateScheduler scheduler;
    ASSERT_TRUE(scheduler.running());
    ASSERT_TRUE(scheduler.add_queue("test"));
    const auto program = start("sleep 98; lp -d test", scheduler.environment());
    const pid_t group = command_group();
    ASSERT_GT(group, 0);
    // The whole report handed over, the program waits for the command's end.
    ASSERT_TRUE(eventually([&] { return testing::waits_in_a_system_call(program->pid()); }, 60s))
        << "the program never waited for the command";

    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(program->pid(), GetParam().number), 0);
    const ProcessResult result = program->finish(40s);
    const auto took = std::chrono::steady_clock::now() - signalled;
    // Not the 30 s of the command's timeout; generous, as the machine is shared.
    EXPECT_LT(took, 10s);
    EXPECT_EQ(result.signal, GetParam().number);
    EXPECT_EQ(result.output, testing::menu_screen("1") + testing::rating_and_windings_screen +
                                 testing::fill_factor_screen("  S") + GetParam().last_screen);
    EXPECT_TRUE(eventually([&] { return running_in_group(group).empty(); }, 20s));
    EXPECT_EQ(scheduler.run("lpstat -W all -o test"), "");
    EXPECT_TRUE(scheduler.jobs("test").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndSignalWhileACommandRuns,
    ::testing::Values(EndSignal{"SIGTERM", SIGTERM, ""}, EndSignal{"SIGHUP", SIGHUP, ""},
                      // Without a terminal, SIGINT is the break key: its message at the
                      // cursor, which the printed report left at its last screen column.
                      EndSignal{"SIGINT", SIGINT,
                                "                                                       *Interruzione*\n\f\n"}),
    [](const ::testing::TestParamInfo<EndSignal>& c) { return std::string(c.param.name); });

struct Shape {
    const char* name;
    // Waits at the gate, then reads its input to the end and says so.
    const char* command;
};

struct Death {
    const char* name;
    std::vector<int> signals;  // sent while the program is stopped, so that none is acted on before the next
};

std::ostream& operator<<(std::ostream& out, const Shape& c) { return out << c.name; }
std::ostream& operator<<(std::ostream& out, const Death& c) { return out << c.name; }

class ProgramDeathWhileACommandRuns : public PrintCommandInARun,
                                      public ::testing::WithParamInterface<std::tuple<Shape, Death>> {};

// However the program goes, SIGKILL included, every process of the command
// goes with it before any of them has seen the end of its input.
TEST_P(ProgramDeathWhileACommandRuns, LeavesNoProcessOfTheCommandToSeeTheEndOfItsInput) {
    const auto& [shape, death] = GetParam();
    const std::string mark_file = shell_quoted(mark());
    std::string command = shape.command;
    for (std::size_t at; (at = command.find("GATE")) != std::string::npos;) command.replace(at, 4, shell_quoted(gate()));
    for (std::size_t at; (at = command.find("MARK")) != std::string::npos;) command.replace(at, 4, mark_file);
    const auto program = start(command);
    const pid_t group = command_group();
    ASSERT_GT(group, 0);

    ASSERT_EQ(::kill(program->pid(), SIGSTOP), 0);
    for (int number : death.signals) ASSERT_EQ(::kill(program->pid(), number), 0);
    ASSERT_EQ(::kill(program->pid(), SIGCONT), 0);
    const ProcessResult result = program->finish(10s);
    if (death.signals.size() == 1) {
        EXPECT_EQ(result.signal, death.signals.front());
    }

    EXPECT_TRUE(eventually([&] { return running_in_group(group).empty(); }, 20s))
        << running_in_group(group).size() << " processes of the command still run";
    // Were a process of it still at the gate, it would go on now to the end of its input.
    const int writer = ::open(gate().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) {
        EXPECT_TRUE(::write(writer, "go\n", 3) == 3);
        ::close(writer);
        eventually([&] { return fs::exists(mark()); }, 3s);
    }
    EXPECT_LT(writer, 0) << "a process of the command was still waiting at the gate";
    EXPECT_FALSE(fs::exists(mark())) << "the command saw the end of its input";
}

INSTANTIATE_TEST_SUITE_P(
    Deaths, ProgramDeathWhileACommandRuns,
    ::testing::Combine(
        ::testing::Values(
            // The shell alone, with its own builtins: one program.
            Shape{"OneProgram", "read -r go < GATE; while read -r line; do :; done; echo eof > MARK"},
            // A pipeline of its own: the last part sees its input end only when cat does.
            Shape{"Pipeline", "cat | { read -r go < GATE; cat > /dev/null; echo eof > MARK; }"}),
        ::testing::Values(Death{"SecondEndSignal", {SIGTERM, SIGHUP}}, Death{"SIGUSR1", {SIGUSR1}},
                          Death{"SIGSEGV", {SIGSEGV}}, Death{"SIGKILL", {SIGKILL}})),
    [](const ::testing::TestParamInfo<std::tuple<Shape, Death>>& c) {
        return std::string(std::get<0>(c.param).name) + "_" + std::get<1>(c.param).name;
    });

// While it waits for a command to end, the program waits on the command's
// end with the keys and the events: it takes almost no processor time, as it
// takes none while it waits for a key. (Its keys come from a file, which
// never keeps it waiting: the only wait is the command's.)
TEST_F(PrintCommandInARun, WaitingForTheCommandsEndTakesAlmostNoProcessorTime) {
    const auto program = start("cat > /dev/null; read -r go < " + shell_quoted(gate()));
    ASSERT_GT(command_group(), 0);
    ASSERT_TRUE(eventually([&] { return testing::waits_in_a_system_call(program->pid()); }, 60s))
        << "the program never waited for the command";
    const long ticks = testing::processor_ticks(program->pid());
    const long wake_ups = testing::voluntary_context_switches(program->pid());
    std::this_thread::sleep_for(2s);
    // A busy wait would take most of the two seconds (200 ticks at 100 a
    // second); a look every millisecond would wake it 2,000 times.
    EXPECT_LT(testing::processor_ticks(program->pid()) - ticks, sysconf(_SC_CLK_TCK) / 10);
    EXPECT_LT(testing::voluntary_context_switches(program->pid()) - wake_ups, 400);
    const int writer = ::open(gate().c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(::write(writer, "go\n", 3), 3);
    ::close(writer);
    EXPECT_EQ(program->finish().status, 0);
}

struct IgnoredChildSignalCase {
    const char* name;
    const char* command;  // after a |; FILE is where the report goes
    const char* message;  // on row 1 after the report, or none
};

std::ostream& operator<<(std::ostream& out, const IgnoredChildSignalCase& c) { return out << c.name; }

class StartedWithSigchldIgnored : public PrintCommandInARun,
                                  public ::testing::WithParamInterface<IgnoredChildSignalCase> {};

// A program started with SIGCHLD ignored (as some daemons and shells leave
// it) would have its commands reaped unseen: the report still reaches the
// command, and the command's exit status is still its verdict.
TEST_P(StartedWithSigchldIgnored, PrintsAndGivesTheCommandsVerdict) {
    const std::string file = path("printed");
    std::string command = GetParam().command;
    command.replace(command.find("FILE"), 4, shell_quoted(file));
    const int input = ::open(keys().c_str(), O_RDONLY | O_CLOEXEC);
    // bash passes an ignored SIGCHLD on to what it runs (dash does not).
    TestProcess program({"bash", "-c",
                         "trap '' CHLD; exec env SPIRALDO_PRINTER=" + shell_quoted("|" + command) + " " SPIRALDO_PROGRAM_COMMAND},
                        input);
    ::close(input);
    const ProcessResult result = program.finish();
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(file_contents(file), testing::report_bytes);
    if (GetParam().message == nullptr) {
        EXPECT_EQ(result.output.find("Periferica"), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("Errore"), std::string::npos) << result.output;
    } else {
        EXPECT_NE(result.output.find(std::string("\f\n") + GetParam().message + "\n"), std::string::npos)
            << result.output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, StartedWithSigchldIgnored,
    ::testing::Values(IgnoredChildSignalCase{"Succeeding", "cat > FILE", nullptr},
                      IgnoredChildSignalCase{"Failing", "cat > FILE; exit 3", "Periferica non disponibile"}),
    [](const ::testing::TestParamInfo<IgnoredChildSignalCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace spiraldo
