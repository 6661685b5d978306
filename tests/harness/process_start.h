#pragma once
// When a process started, as /proc/PID/stat gives it (the clock ticks since
// the machine's start): with its id, it names one process, never another
// that takes the same id later. Empty once the process has gone or is a
// zombie. The watchdog and the harness both read it.

#include <sys/types.h>

#include <fstream>
#include <sstream>
#include <string>

namespace spiraldo::testing {

inline std::string start_time_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The name, in parentheses, may hold blanks: the fields after it.
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) return {};
    std::istringstream fields(stat.substr(name_end + 1));
    std::string state;
    fields >> state;
    if (state == "Z" || state == "X") return {};
    // The start time is the 22nd field; the state was the 3rd.
    std::string field;
    for (int number = 4; number <= 22 && fields >> field; ++number) {
    }
    return field;
}

}  // namespace spiraldo::testing
