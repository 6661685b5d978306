// The watchdog of a test process: started once by the harness, in a session
// of its own and no child of the test, it holds the reading end of a pipe
// whose writing end only the test process holds. The pipe ends however the
// test process ends (a normal exit, SIGKILL to the group of a ctest run, a
// ctest timeout); then every process that carries the test's mark in its
// environment is killed (tmux servers with their shells and programs,
// schedulers, print commands), and the folders the test named are removed.
//   spiraldo_test_watchdog MARK        (standard input: the pipe)
// The test writes "folder PATH" and "removed PATH" lines into the pipe.

#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// Whether the environment of the process holds the entry; false for a
// zombie or a process gone, whose environment reads empty.
bool carries(const std::filesystem::path& process, const std::string& entry) {
    std::ifstream in(process / "environ", std::ios::binary);
    const std::string environment{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (std::size_t at = 0; at < environment.size();) {
        const std::size_t end = environment.find('\0', at);
        if (environment.compare(at, (end == std::string::npos ? environment.size() : end) - at, entry) == 0)
            return true;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return false;
}

// Kills every marked process but this one; how many there were.
int kill_marked(const std::string& entry) {
    int found = 0;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = item.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == ::getpid() || !carries(item.path(), entry)) continue;
        ::kill(pid, SIGKILL);
        ++found;
    }
    return found;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) return 2;
    // Out of the test's session and process group: a kill of the group of a
    // ctest run, or of the test's children, does not reach the watchdog.
    ::setsid();
    for (int number : {SIGHUP, SIGINT, SIGTERM, SIGQUIT, SIGPIPE}) std::signal(number, SIG_IGN);
    const std::string entry = std::string("SPIRALDO_TEST_WATCH=") + argv[1];

    std::set<std::string> folders;
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            if (line.rfind("folder ", 0) == 0) folders.insert(line.substr(7));
            if (line.rfind("removed ", 0) == 0) folders.erase(line.substr(8));
        }
    }

    // A process may fork while the others are killed: again until none is
    // left, for a bounded while (a process that cannot be killed would
    // otherwise hold the watchdog for ever).
    const timespec pause{0, 10'000'000};
    for (int round = 0; round < 3000 && kill_marked(entry) > 0; ++round) ::nanosleep(&pause, nullptr);
    for (const std::string& folder : folders) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    return 0;
}
