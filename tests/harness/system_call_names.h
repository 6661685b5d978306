#pragma once
// System calls by name, as <sys/syscall.h> names them (SYS_ppoll is
// "ppoll"), for the architecture a process runs as. /proc/PID/syscall and
// ptrace give a call's number, and each architecture numbers its calls its
// own way: ppoll is 271 on x86-64, 73 on arm64. The architecture is read
// from the process's own program (the ELF header of /proc/PID/exe), not
// taken from the test's: under qemu-user the process is the emulator, a
// program of the build machine, which makes the build machine's calls, while
// natively it is the target's program. One test binary is right in both.

#include <string_view>

#include <sys/types.h>

namespace spiraldo::testing {

enum class Architecture { unknown, x86_64, aarch64, arm, s390x };

// The architecture of a program, from the first bytes of its ELF file
// (class, byte order, machine); unknown for any other file.
Architecture architecture_of_elf(std::string_view header);
// The architecture a running process runs as; unknown once it is gone.
Architecture architecture_of(pid_t pid);
// The architecture this program was built for.
Architecture this_architecture();

// Whether the architecture keeps its numbers in memory most significant
// byte first (s390x); false for unknown.
bool big_endian(Architecture architecture);

// The number of the named call on that architecture; -1 where it has none
// (arm64 has no poll, select or epoll_wait: only their successors).
long system_call_number(Architecture architecture, std::string_view name);
// Whether a call's number is the named call. On 32-bit ARM the C library
// makes the calls that take a time in their form with a 64-bit time
// (ppoll_time64): that counts as the call too.
bool is_system_call(Architecture architecture, long number, std::string_view name);

}  // namespace spiraldo::testing
