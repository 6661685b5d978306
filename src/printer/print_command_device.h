#pragma once
// The printer as a command, the system's print spooler as a rule (lp, lpr):
// started with /bin/sh -c when the first character of a report is printed,
// the report's bytes on its standard input, its standard output and error
// thrown away. One command is one job: the report's end closes its input and
// waits for its verdict, and a command that fails is a fault of the report.
//
// The command runs in a process group of its own, so that the whole of it
// can be killed: a job abandoned is killed before its input is closed (a
// spooler then queues nothing), and whatever the command leaves running
// when it ends goes with it. No process is left behind, not even a zombie.
//
// Nor does a command outlive the program. Its shell, and a guard process in
// its group that holds the command's input open, are told by the kernel when
// the program ends, however it ends: the shell is killed, and the guard kills
// the whole group before the input can end. The group's number is noted
// among the child process groups (process/child_groups.h) that every way
// out kills first. A print whose guard cannot be started does not start.
// The waits for the command are the process's one wait, on the command's
// end (a pidfd), the keys and the events; the wait watch is looked at after
// each: a break key, a request to end or a terminal gone abandons the job at
// once.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

#include "console/printer.h"

namespace spiraldo {

class PrintCommandDevice : public PrinterDevice {
public:
    // How long the command may take after its input was closed, and how long
    // it may take none of its input while the report is written.
    static constexpr std::chrono::milliseconds default_timeout{30000};

    explicit PrintCommandDevice(std::string command, std::chrono::milliseconds timeout = default_timeout);
    ~PrintCommandDevice() override;
    PrintCommandDevice(const PrintCommandDevice&) = delete;
    PrintCommandDevice& operator=(const PrintCommandDevice&) = delete;

    // Starts the command: "Periferica non disponibile" when it cannot be.
    void open() override;
    void write(std::string_view bytes) override;
    // The verdict: an exit status other than 0 is "Periferica non
    // disponibile"; a command killed by a signal, or one that ended without
    // reading all of the report, "Errore di I/O su periferica"; one not ended
    // within the timeout is killed, "Timeout di periferica".
    void end_job() override;
    // Abandons a job under way.
    void close() override;

    const std::string& command() const { return command_; }
    // The command's process while a job is under way, otherwise -1.
    pid_t process() const { return child_; }

private:
    bool has_ended();
    int kill_and_reap();
    void look_meanwhile_or_abandon();
    const char* take_verdict();
    [[noreturn]] void fail(const char* text);

    std::string command_;
    std::chrono::milliseconds timeout_;
    pid_t child_ = -1;  // also its process group
    pid_t guard_ = -1;  // holds the input open until the program lets go
    int input_ = -1;    // the writing end of the command's standard input
    int unread_ = -1;   // a reading end kept to see what the command left unread
};

}  // namespace spiraldo
