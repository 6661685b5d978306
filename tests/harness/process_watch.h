#pragma once
// What /proc says of a running process: the system call it waits in, the
// signals it has not taken yet, how much it has written. Each wait is
// bounded (eventually.h): a process that never gets there fails the test.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "harness/eventually.h"

namespace spiraldo::testing {

// The system call a process is in, as /proc/PID/syscall has it: its number
// (on x86-64: read 0, write 1, poll 7, clock_nanosleep 230, ppoll 271;
// "running" when it is in none) and its arguments, in hexadecimal. Under
// qemu-user the process is the emulator, a program of the build machine,
// which makes the build machine's system calls: the same numbers.
struct SystemCall {
    std::string number;
    std::vector<std::string> arguments;
};

inline SystemCall system_call(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    SystemCall call;
    in >> call.number;
    for (std::string argument; call.arguments.size() < 6 && in >> argument;) call.arguments.push_back(argument);
    return call;
}

// Until the process waits in the system call of that number.
inline bool wait_for_system_call(pid_t pid, const std::string& number) {
    return eventually([&] { return system_call(pid).number == number; });
}

// Until the process has taken every signal sent to it.
inline bool wait_for_no_pending_signal(pid_t pid) {
    const std::string status_file = "/proc/" + std::to_string(pid) + "/status";
    return eventually([&] {
        std::ifstream in(status_file);
        for (std::string line; std::getline(in, line);)
            if ((line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) &&
                line.find_first_not_of("0 \t", 7) != std::string::npos)
                return false;
        return true;
    });
}

// The characters the process has written so far (to any file), or -1 once it is gone.
inline long characters_written(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    for (std::string line; std::getline(io, line);)
        if (line.rfind("wchar:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// The processes of a process group that still run (a zombie has ended: this
// container's first process does not reap the orphans it inherits).
inline std::vector<pid_t> running_in_group(pid_t group) {
    std::vector<pid_t> running;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat)) continue;
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));
        char state = 0;
        long parent = 0;
        long process_group = 0;
        fields >> state >> parent >> process_group;
        if (process_group == group && state != 'Z') running.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return running;
}

}  // namespace spiraldo::testing
