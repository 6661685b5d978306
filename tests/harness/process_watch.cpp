#include "harness/process_watch.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "harness/eventually.h"

namespace spiraldo::testing {

namespace {

std::string proc_file(pid_t pid, const char* name) { return "/proc/" + std::to_string(pid) + "/" + name; }

// The value of a "name: value" line of a /proc file, or -1.
long field_of(const std::string& file, const std::string& name) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
    return -1;
}

// The fields of /proc/PID/stat after the name, from the state (field 3) on.
std::vector<std::string> stat_fields(const std::filesystem::path& stat_file) {
    std::ifstream in(stat_file);
    std::string stat;
    if (!std::getline(in, stat)) return {};
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 > stat.size()) return {};
    std::istringstream fields(stat.substr(close + 2));
    return {std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
}

template <typename Visit>
void for_each_process(Visit visit) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        visit(static_cast<pid_t>(std::stol(name)), entry.path());
    }
}

}  // namespace

bool SystemCall::is(std::string_view name) const {
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
    return is_system_call(architecture, std::stol(number), name);
}

SystemCall system_call(pid_t pid) {
    SystemCall call;
    call.architecture = architecture_of(pid);
    std::ifstream in(proc_file(pid, "syscall"));
    in >> call.number;
    for (std::string argument; call.arguments.size() < 6 && in >> argument;) call.arguments.push_back(argument);
    return call;
}

bool wait_for_system_call(pid_t pid, std::string_view name) {
    return eventually([&] { return system_call(pid).is(name); });
}

bool waits_in_a_system_call(pid_t pid) {
    const SystemCall call = system_call(pid);
    for (const char* waiting :
         {"read", "poll", "select", "_newselect", "ppoll", "pselect6", "epoll_wait", "epoll_pwait", "epoll_pwait2"})
        if (call.is(waiting)) return true;
    return false;
}

bool in_a_write(pid_t pid) { return system_call(pid).is("write"); }

std::vector<pollfd> polled_descriptors(pid_t pid, const SystemCall& call) {
    if ((!call.is("poll") && !call.is("ppoll")) || call.arguments.size() < 2) return {};
    const std::size_t count = std::stoull(call.arguments[1], nullptr, 16);
    if (count == 0 || count > 64) return {};
    std::vector<pollfd> watched(count);
    std::ifstream memory(proc_file(pid, "mem"), std::ios::binary);
    memory.seekg(static_cast<std::streamoff>(std::stoull(call.arguments[0], nullptr, 16)));
    memory.read(reinterpret_cast<char*>(watched.data()), static_cast<std::streamsize>(watched.size() * sizeof(pollfd)));
    if (!memory) return {};
    return watched;
}

bool wait_for_no_pending_signal(pid_t pid) {
    const std::string status_file = proc_file(pid, "status");
    return eventually([&] {
        std::ifstream in(status_file);
        for (std::string line; std::getline(in, line);)
            if ((line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) &&
                line.find_first_not_of("0 \t", 7) != std::string::npos)
                return false;
        return true;
    });
}

long characters_read(pid_t pid) { return field_of(proc_file(pid, "io"), "rchar:"); }
long characters_written(pid_t pid) { return field_of(proc_file(pid, "io"), "wchar:"); }
long voluntary_context_switches(pid_t pid) {
    return field_of(proc_file(pid, "status"), "voluntary_ctxt_switches:");
}
long peak_memory_kb(pid_t pid) { return field_of(proc_file(pid, "status"), "VmHWM:"); }

long processor_ticks(pid_t pid) {
    // From the state (field 3): utime is field 14, stime field 15.
    const std::vector<std::string> fields = stat_fields(proc_file(pid, "stat"));
    if (fields.size() < 13) return -1;
    return std::stol(fields[11]) + std::stol(fields[12]);
}

std::vector<int> open_descriptors(pid_t pid) {
    std::vector<int> numbers;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(proc_file(pid, "fd"), error))
        numbers.push_back(std::stoi(entry.path().filename().string()));
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

char process_state(pid_t pid) {
    const std::vector<std::string> fields = stat_fields(proc_file(pid, "stat"));
    return fields.empty() || fields[0].empty() ? '?' : fields[0][0];
}

bool stopped(pid_t pid) {
    const char state = process_state(pid);
    return state == 'T' || state == 't';
}

pid_t first_child(pid_t parent) {
    std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    pid_t child = -1;
    in >> child;
    return child;
}

bool process_exists(pid_t pid) { return std::filesystem::exists("/proc/" + std::to_string(pid)); }

bool process_gone(pid_t pid) {
    const std::vector<std::string> fields = stat_fields(proc_file(pid, "stat"));
    return fields.empty() || fields[0] == "Z";
}

std::vector<pid_t> running_in_group(pid_t group) {
    std::vector<pid_t> running;
    for_each_process([&](pid_t pid, const std::filesystem::path& folder) {
        const std::vector<std::string> fields = stat_fields(folder / "stat");
        // State, parent, process group.
        if (fields.size() >= 3 && fields[0] != "Z" && std::stol(fields[2]) == group) running.push_back(pid);
    });
    return running;
}

std::vector<RunningProcess> processes_carrying(const std::string& entry) {
    std::vector<RunningProcess> found;
    for_each_process([&](pid_t pid, const std::filesystem::path& folder) {
        std::ifstream in(folder / "environ", std::ios::binary);
        bool carried = false;
        for (std::string variable; !carried && std::getline(in, variable, '\0');) carried = variable == entry;
        if (!carried) return;
        std::ifstream comm(folder / "comm");
        std::string command;
        std::getline(comm, command);
        found.push_back({pid, command});
    });
    return found;
}

std::string this_program() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

}  // namespace spiraldo::testing
