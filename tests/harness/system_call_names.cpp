/*
 * Translates between call names and numbers through one small table for each architecture, and
 * finds out which table a process needs from the ELF header of its program. architecture_of reads
 * the header and architecture_of_elf judges it; the result then goes to system_call_number or
 * is_system_call. Whatever is not recognised becomes Architecture::unknown, which has no table, so
 * its lookups give -1 and match no call. A name that tests newly wait for must be added to the
 * tables first.
 */
#include "harness/system_call_names.h"

#include <fstream>
#include <string>

namespace spiraldo::testing {

namespace {

struct Numbered {
    std::string_view name;
    long number;
};

// The calls the tests wait for, or see a process wait in, from the
// kernel's table of each architecture (what <sys/syscall.h> gives there).
constexpr Numbered x86_64_calls[] = {
    {"read", 0},        {"write", 1},      {"poll", 7},         {"select", 23},        {"epoll_wait", 232},
    {"pselect6", 270},  {"ppoll", 271},   {"epoll_pwait", 281}, {"epoll_pwait2", 441},
};
// arm64 has only the generic table's calls: no poll, select, epoll_wait.
constexpr Numbered aarch64_calls[] = {
    {"epoll_pwait", 22}, {"read", 63}, {"write", 64}, {"pselect6", 72}, {"ppoll", 73}, {"epoll_pwait2", 441},
};
// The EABI's table (armhf); its select is _newselect.
constexpr Numbered arm_calls[] = {
    {"read", 3},         {"write", 4},       {"_newselect", 142},      {"poll", 168},
    {"epoll_wait", 252}, {"pselect6", 335},  {"ppoll", 336},           {"epoll_pwait", 346},
    {"pselect6_time64", 413}, {"ppoll_time64", 414}, {"epoll_pwait2", 441},
};
// Here 142 is plain select, while the arm table has the same number as _newselect, so a caller
// that means either must ask for both names.
constexpr Numbered s390x_calls[] = {
    {"read", 3},         {"write", 4},      {"select", 142},      {"poll", 168},         {"epoll_wait", 251},
    {"pselect6", 301},   {"ppoll", 302},    {"epoll_pwait", 312}, {"epoll_pwait2", 441},
};

// Returns -1 for a name that is not in the table, a value no real call has.
template <std::size_t count>
long number_in(const Numbered (&calls)[count], std::string_view name) {
    for (const Numbered& call : calls)
        if (call.name == name) return call.number;
    return -1;
}

// ELF: e_ident (class at 4, byte order at 5), e_type, then e_machine.
constexpr std::size_t class_at = 4, byte_order_at = 5, machine_at = 18, header_size = 20;
constexpr unsigned char class_32 = 1, class_64 = 2, least_significant_first = 1, most_significant_first = 2;
constexpr unsigned machine_s390 = 22, machine_arm = 40, machine_x86_64 = 62, machine_aarch64 = 183;

}  // namespace

Architecture architecture_of_elf(std::string_view header) {
    // Twenty bytes reach just past the machine number at 18 and 19. The literal is split because E
    // is a hexadecimal digit and would otherwise be taken into the \x escape.
    if (header.size() < header_size || header.substr(0, 4) != "\x7f" "ELF") return Architecture::unknown;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(header[at]); };
    unsigned machine;
    // The machine number is stored in the file's own byte order, so that is settled first. For
    // s390 the bytes are 00 16, read as 22; the other order would give 5632.
    if (byte(byte_order_at) == least_significant_first) machine = byte(machine_at) | byte(machine_at + 1) << 8;
    else if (byte(byte_order_at) == most_significant_first) machine = byte(machine_at) << 8 | byte(machine_at + 1);
    else return Architecture::unknown;
    const unsigned char word = byte(class_at);
    // Machine and word size must both fit: a 32-bit program for the x86-64 machine numbers its
    // calls differently from this table, so it ends up unknown.
    if (machine == machine_x86_64 && word == class_64) return Architecture::x86_64;
    if (machine == machine_aarch64 && word == class_64) return Architecture::aarch64;
    if (machine == machine_arm && word == class_32) return Architecture::arm;
    if (machine == machine_s390 && word == class_64) return Architecture::s390x;
    return Architecture::unknown;
}

Architecture architecture_of(pid_t pid) {
    std::ifstream program("/proc/" + std::to_string(pid) + "/exe", std::ios::binary);
    std::string header(header_size, '\0');
    // A read that ends before 20 bytes fails as a whole, so a truncated header is not judged.
    if (!program.read(header.data(), static_cast<std::streamsize>(header.size()))) return Architecture::unknown;
    return architecture_of_elf(header);
}

// Settled when the test is compiled. Builds with 32-bit pointers on 64-bit machines are left out,
// in line with the class check in architecture_of_elf.
Architecture this_architecture() {
#if defined(__x86_64__) && !defined(__ILP32__)
    return Architecture::x86_64;
#elif defined(__aarch64__) && !defined(__ILP32__)
    return Architecture::aarch64;
#elif defined(__arm__) && defined(__ARM_EABI__)
    return Architecture::arm;
#elif defined(__s390x__)
    return Architecture::s390x;
#else
    return Architecture::unknown;
#endif
}

bool big_endian(Architecture architecture) { return architecture == Architecture::s390x; }

long system_call_number(Architecture architecture, std::string_view name) {
    switch (architecture) {
        case Architecture::x86_64: return number_in(x86_64_calls, name);
        case Architecture::aarch64: return number_in(aarch64_calls, name);
        case Architecture::arm: return number_in(arm_calls, name);
        case Architecture::s390x: return number_in(s390x_calls, name);
        case Architecture::unknown: break;
    }
    return -1;
}

bool is_system_call(Architecture architecture, long number, std::string_view name) {
    // Without this, a number of -1 would equal the -1 of a missing name and match every call the
    // table lacks.
    if (number < 0) return false;
    if (system_call_number(architecture, name) == number) return true;
    // On arm, 414 is not ppoll's 336 but is ppoll_time64's number, so it counts as ppoll. The
    // other tables have no such names, and their -1 cannot equal a number that got this far.
    return system_call_number(architecture, std::string(name) + "_time64") == number;
}

}  // namespace spiraldo::testing
