/*
 * Takes each answer afresh from the files under /proc and keeps nothing between calls, so a result
 * is a snapshot that the process may already have outrun. Labelled lines are looked up by
 * field_of, positions in the stat line by stat_fields, and searches over all processes go through
 * for_each_process. A file that cannot be opened gives an ordinary value such as -1, '?' or an
 * empty list. For a poll, system_call comes first: polled_descriptors takes from its result the
 * address and count to read in the process's memory.
 */
#include "harness/process_watch.h"

#include <algorithm>
#include <cstdint>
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
    // The label must stand at the start of the line: nonvoluntary_ctxt_switches: contains
    // voluntary_ctxt_switches: but does not match it. stol skips the blanks after the label and
    // stops before a unit such as kB.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(name, 0) == 0) return std::stol(line.substr(name.size()));
    return -1;
}

// The fields of /proc/PID/stat after the name, from the state (field 3) on.
std::vector<std::string> stat_fields(const std::filesystem::path& stat_file) {
    std::ifstream in(stat_file);
    std::string stat;
    if (!std::getline(in, stat)) return {};
    // The name may itself hold parentheses, so the last one ends it: "7 (a) b) S 1" gives the
    // fields S and 1.
    const std::size_t close = stat.rfind(')');
    // substr throws when its start lies past the end, so a line cut off right after the name is
    // turned away first.
    if (close == std::string::npos || close + 2 > stat.size()) return {};
    std::istringstream fields(stat.substr(close + 2));
    return {std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
}

// Calls visit with the id and folder of each numbered entry in /proc. A process can end between
// the listing and the visit, so visit must cope with files that no longer open.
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
    // The file can say "running", or -1 for a process blocked outside a system call. Neither is
    // all digits, and stol would throw on the first.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
    return is_system_call(architecture, std::stol(number), name);
}

SystemCall system_call(pid_t pid) {
    SystemCall call;
    call.architecture = architecture_of(pid);
    std::ifstream in(proc_file(pid, "syscall"));
    in >> call.number;
    // The stack pointer and program counter follow the six arguments in the file; the limit keeps
    // them out.
    for (std::string argument; call.arguments.size() < 6 && in >> argument;) call.arguments.push_back(argument);
    return call;
}

bool wait_for_system_call(pid_t pid, std::string_view name) {
    return eventually([&] { return system_call(pid).is(name); });
}

bool waits_in_a_system_call(pid_t pid) {
    const SystemCall call = system_call(pid);
    // Names that an architecture lacks are harmless here: they have no number there, so they match
    // nothing.
    for (const char* waiting :
         {"read", "poll", "select", "_newselect", "ppoll", "pselect6", "epoll_wait", "epoll_pwait", "epoll_pwait2"})
        if (call.is(waiting)) return true;
    return false;
}

bool in_a_write(pid_t pid) { return system_call(pid).is("write"); }

std::vector<pollfd> polled_descriptors(pid_t pid, const SystemCall& call) {
    if ((!call.is("poll") && !call.is("ppoll")) || call.arguments.size() < 2) return {};
    const std::size_t count = std::stoull(call.arguments[1], nullptr, 16);
    // The count comes from another process, so it is bounded before it sizes the buffer.
    if (count == 0 || count > 64) return {};
    // Each entry is an int and two shorts on every architecture, in the
    // byte order of the process's: under qemu-user the emulator's array,
    // which a test of a big-endian target reads the other way round.
    constexpr std::size_t entry_size = 8;
    std::string bytes(count * entry_size, '\0');
    std::ifstream memory(proc_file(pid, "mem"), std::ios::binary);
    memory.seekg(static_cast<std::streamoff>(std::stoull(call.arguments[0], nullptr, 16)));
    memory.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A short read also sets the fail state, so a partly read array is never returned.
    if (!memory) return {};
    const bool big = big_endian(call.architecture);
    // Puts a number together byte by byte, whatever the byte order of the test's own machine. A
    // descriptor 5 stored as 00 00 00 05 has its last byte shifted by 0 when big is set, giving 5;
    // stored as 05 00 00 00, its first byte is the one shifted by 0.
    const auto number = [&](std::size_t at, std::size_t size) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * (big ? size - 1 - i : i));
        return value;
    };
    std::vector<pollfd> watched(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = i * entry_size;
        watched[i].fd = static_cast<int>(number(at, 4));
        watched[i].events = static_cast<short>(number(at + 4, 2));
        watched[i].revents = static_cast<short>(number(at + 6, 2));
    }
    return watched;
}

bool wait_for_no_pending_signal(pid_t pid) {
    const std::string status_file = proc_file(pid, "status");
    // SigPnd holds the signals pending for the thread, ShdPnd those for the whole process; both
    // labels are 7 characters long, and a mask of zeros means none. A file that does not open has
    // no such line, so a process that is gone counts as having none pending.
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
    // The list starts at field 3, so field n is at index n - 3: 14 is at 11 and 15 at 12, which
    // takes at least 13 entries.
    if (fields.size() < 13) return -1;
    return std::stol(fields[11]) + std::stol(fields[12]);
}

std::vector<int> open_descriptors(pid_t pid) {
    std::vector<int> numbers;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(proc_file(pid, "fd"), error))
        numbers.push_back(std::stoi(entry.path().filename().string()));
    // A directory lists its entries in no promised order.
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
    // This is the main thread's list, as its id equals the process's. With nothing to parse, the
    // extraction leaves child at -1.
    std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    pid_t child = -1;
    in >> child;
    return child;
}

bool process_exists(pid_t pid) { return std::filesystem::exists("/proc/" + std::to_string(pid)); }

// Unlike process_exists, counts a zombie as gone, along with a process whose stat can no longer be
// read.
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
        // Entries end in a zero byte and are compared whole, so "A=1" does not match "A=12". An
        // environment that cannot be read has no entries, and the process is passed over.
        for (std::string variable; !carried && std::getline(in, variable, '\0');) carried = variable == entry;
        if (!carried) return;
        std::ifstream comm(folder / "comm");
        std::string command;
        std::getline(comm, command);
        std::ifstream command_line(folder / "cmdline", std::ios::binary);
        std::vector<std::string> arguments;
        for (std::string argument; std::getline(command_line, argument, '\0');) arguments.push_back(argument);
        found.push_back({pid, command, arguments});
    });
    return found;
}

std::string this_program() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

}  // namespace spiraldo::testing
