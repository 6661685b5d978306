#pragma once
// What /proc says of a running process: the system call it waits in, the
// signals it has not taken yet, how much it has read and written, its
// processor time and memory, its descriptors, the processes of a group or
// of a mark in the environment. The one place the tests read /proc. Each
// wait is bounded (eventually.h): a process that never gets there fails the
// test.

#include <string>
#include <string_view>
#include <vector>

#include <poll.h>
#include <sys/types.h>

#include "harness/system_call_names.h"

namespace spiraldo::testing {

// The system call a process is in, as /proc/PID/syscall has it: its number
// ("running" when it is in none) and its arguments, in hexadecimal, with the
// architecture whose numbers they are (system_call_names.h).
struct SystemCall {
    std::string number;
    std::vector<std::string> arguments;
    Architecture architecture = Architecture::unknown;

    // Whether it is the call <sys/syscall.h> names so: "ppoll", "write".
    bool is(std::string_view name) const;
};

SystemCall system_call(pid_t pid);
// Until the process waits in the named system call.
bool wait_for_system_call(pid_t pid, std::string_view name);
// Whether the process waits in a system call that waits for input (read,
// poll, select, ppoll, pselect6, epoll_wait, epoll_pwait, epoll_pwait2), as
// it does for keys.
bool waits_in_a_system_call(pid_t pid);
// Whether the process waits in a write: held by a reader that takes no more.
bool in_a_write(pid_t pid);
// The descriptors a process waits on in poll or ppoll, as its memory holds
// them at the call's first argument, as many as its second; empty for any
// other call, or once the process has left it.
std::vector<pollfd> polled_descriptors(pid_t pid, const SystemCall& call);
// Until the process has taken every signal sent to it.
bool wait_for_no_pending_signal(pid_t pid);

// The characters the process has read or written so far (from or to any
// file), or -1 once it is gone.
long characters_read(pid_t pid);
long characters_written(pid_t pid);
// The processor time it has used, user and system, in clock ticks.
long processor_ticks(pid_t pid);
// How often it has given up the processor of its own accord (a wait, a
// sleep): each wake-up of a process that waits costs one.
long voluntary_context_switches(pid_t pid);
// The peak of its resident memory, in kB; -1 once it is gone.
long peak_memory_kb(pid_t pid);
// Its open descriptors, by number.
std::vector<int> open_descriptors(pid_t pid);

// The state letter the kernel gives the process: R (running), S (asleep),
// T (stopped), t (held by a tracer), Z (ended, not reaped)...; '?' once it
// is gone.
char process_state(pid_t pid);
// Whether the process is stopped (by a signal, or held by a tracer).
bool stopped(pid_t pid);
// Whether there is a process of that id at all (a zombie counts).
bool process_exists(pid_t pid);
// A process that has ended and been reaped, or at least no longer runs (an
// orphan that its new parent has yet to reap).
bool process_gone(pid_t pid);

// The first child of a process, -1 when it has none.
pid_t first_child(pid_t parent);

// The processes of a process group that still run (a zombie has ended: this
// container's first process does not reap the orphans it inherits).
std::vector<pid_t> running_in_group(pid_t group);

// A running process, with the name the kernel gives it and its command
// line (under qemu-user, the emulator's name, and the emulator's words
// before the program's).
struct RunningProcess {
    pid_t pid;
    std::string name;
    std::vector<std::string> arguments;
};
// The processes whose environment holds the entry ("NAME=value"); a zombie
// has ended and reads as an empty environment.
std::vector<RunningProcess> processes_carrying(const std::string& entry);

// The path of the running test program itself.
std::string this_program();

}  // namespace spiraldo::testing
