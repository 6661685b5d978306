// The harness's table of system calls by name against <sys/syscall.h> of
// the architecture this test is built for, and the architecture read from a
// program's ELF header, whose numbers /proc and ptrace give.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <sys/syscall.h>
#include <unistd.h>

#include "harness/system_call_names.h"

namespace spiraldo {
namespace {

using namespace testing;

struct Known {
    std::string_view name;
    long number;  // -1: this architecture has no such call
};

// Every call the harness names, with what the C library's header gives here.
const Known known_here[] = {
    {"read", SYS_read},
    {"write", SYS_write},
    {"ppoll", SYS_ppoll},
    {"pselect6", SYS_pselect6},
    {"epoll_pwait", SYS_epoll_pwait},
#ifdef SYS_epoll_pwait2
    {"epoll_pwait2", SYS_epoll_pwait2},
#endif
#ifdef SYS_poll
    {"poll", SYS_poll},
#else
    {"poll", -1},
#endif
#ifdef SYS_select
    {"select", SYS_select},
#else
    {"select", -1},
#endif
#ifdef SYS__newselect
    {"_newselect", SYS__newselect},
#else
    {"_newselect", -1},
#endif
#ifdef SYS_epoll_wait
    {"epoll_wait", SYS_epoll_wait},
#else
    {"epoll_wait", -1},
#endif
#ifdef SYS_ppoll_time64
    {"ppoll_time64", SYS_ppoll_time64},
#else
    {"ppoll_time64", -1},
#endif
#ifdef SYS_pselect6_time64
    {"pselect6_time64", SYS_pselect6_time64},
#else
    {"pselect6_time64", -1},
#endif
};

TEST(SystemCallNames, EachNameHasTheNumberTheHeaderGivesThisArchitecture) {
    const Architecture here = this_architecture();
    ASSERT_NE(here, Architecture::unknown) << "no table of system calls for the architecture of this build";
    for (const Known& call : known_here)
        EXPECT_EQ(system_call_number(here, call.name), call.number) << call.name;
    EXPECT_EQ(system_call_number(here, "no_such_call"), -1);
}

TEST(SystemCallNames, TheCallWithASixtyFourBitTimeIsTheCallToo) {
    const Architecture here = this_architecture();
    EXPECT_TRUE(is_system_call(here, SYS_ppoll, "ppoll"));
    EXPECT_FALSE(is_system_call(here, SYS_ppoll, "write"));
    EXPECT_FALSE(is_system_call(here, -1, "ppoll"));
#ifdef SYS_ppoll_time64
    EXPECT_TRUE(is_system_call(here, SYS_ppoll_time64, "ppoll"));
#endif
    // The same number is another call on another architecture: ppoll on
    // arm64 is 73, on x86-64 the 73rd call is flock.
    EXPECT_TRUE(is_system_call(Architecture::aarch64, 73, "ppoll"));
    EXPECT_FALSE(is_system_call(Architecture::x86_64, 73, "ppoll"));
}

// The first 20 bytes of an ELF file: magic, class, byte order, version,
// padding, e_type (executable), e_machine.
std::string elf_header(unsigned char word, unsigned char byte_order, unsigned machine) {
    std::string header = "\x7f" "ELF";
    header += static_cast<char>(word);
    header += static_cast<char>(byte_order);
    header += '\1';
    header += std::string(9, '\0');
    const bool little = byte_order == 1;
    header += little ? std::string("\2\0", 2) : std::string("\0\2", 2);
    const char low = static_cast<char>(machine & 0xff), high = static_cast<char>(machine >> 8);
    header += little ? std::string{low, high} : std::string{high, low};
    return header;
}

TEST(SystemCallNames, TheArchitectureComesFromTheElfHeader) {
    struct Case {
        const char* what;
        std::string header;
        Architecture architecture;
    };
    const Case cases[] = {
        {"x86-64", elf_header(2, 1, 62), Architecture::x86_64},
        {"arm64", elf_header(2, 1, 183), Architecture::aarch64},
        {"armhf", elf_header(1, 1, 40), Architecture::arm},
        {"s390x, big-endian", elf_header(2, 2, 22), Architecture::s390x},
        {"s390x's machine read in the wrong byte order", elf_header(2, 1, 22 << 8), Architecture::unknown},
        {"31-bit s390", elf_header(1, 2, 22), Architecture::unknown},
        {"i386", elf_header(1, 1, 3), Architecture::unknown},
        {"no byte order", elf_header(2, 0, 62), Architecture::unknown},
        {"cut short", elf_header(2, 1, 62).substr(0, 19), Architecture::unknown},
        {"a script", "#!/bin/sh\nexec true\n", Architecture::unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(architecture_of_elf(c.header), c.architecture) << c.what;
    // The byte order of this architecture, in which its processes' memory is read.
    EXPECT_EQ(big_endian(this_architecture()), __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__);
}

// A process's own program tells its architecture: this test's (under
// qemu-user too, whose emulator shows a process its own program).
TEST(SystemCallNames, ARunningProcessTellsItsArchitecture) {
    EXPECT_EQ(architecture_of(::getpid()), this_architecture());
    EXPECT_EQ(architecture_of(-1), Architecture::unknown);
}

}  // namespace
}  // namespace spiraldo
