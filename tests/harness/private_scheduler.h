#pragma once
// A print scheduler of the test's own: cupsd on a socket in a temporary
// folder, with raw queues whose backend keeps the bytes of each job in a file
// of its own. Started by the test and stopped by its process id when the
// test ends; the system's configuration and any scheduler already running
// are never touched.

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "harness/eventually.h"
#include "harness/process.h"
#include "harness/temporary_folder.h"
#include "harness/watchdog.h"

namespace spiraldo::testing {

// Where the scheduler's own programs live; lpadmin and cupsreject are in sbin.
inline const std::string cupsd_program = "/usr/sbin/cupsd";
inline const std::string cups_daemon_folder = "/usr/lib/cups/daemon";

inline bool cupsd_installed() {
    return ::access(cupsd_program.c_str(), X_OK) == 0 && std::filesystem::is_directory(cups_daemon_folder);
}

// The name of the user this process runs as; its number when the system
// knows no name for it.
inline std::string user_name() {
    if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name != nullptr)
        return entry->pw_name;
    return "#" + std::to_string(::geteuid());
}

// The policy of a scheduler that the user running the tests administers:
// adding a queue, taking and refusing jobs, printing and cancelling, as that
// user and no other. Without it the scheduler's default policy keeps its
// administration to its system group (lpadmin), which an ordinary user, a
// build machine's user or nobody is not in. The scheduler knows who asks from
// the peer credentials of its local socket.
inline std::string administered_by(const std::string& user) {
    return "DefaultPolicy tests\n<Policy tests>\n<Limit All>\nAuthType Default\nRequire user " +
           user + "\nOrder deny,allow\n</Limit>\n</Policy>\n";
}

class PrivateScheduler {
public:
    PrivateScheduler() {
        namespace fs = std::filesystem;
        if (!made_.made()) return;
        folder_ = made_.path();
        for (const char* sub : {"spool", "tmp", "state", "cache", "log", "jobs", "bin/backend"})
            fs::create_directories(folder_ / sub);
        fs::create_symlink(cups_daemon_folder, folder_ / "bin/daemon");

        // The backend of a raw queue: the job's bytes, unchanged, into a file
        // named by the job's number, and its title beside them. Only the owner
        // may run it, so that a scheduler started by root runs it as root, able
        // to write here.
        const fs::path backend = folder_ / "bin/backend/keep";
        std::ofstream(backend) << "#!/bin/sh\n"
                                  "[ $# -eq 0 ] && { echo 'direct keep \"Unknown\" \"Job keeper\"'; exit 0; }\n"
                                  "folder=${DEVICE_URI#keep:}\n"
                                  "printf '%s' \"$3\" > \"$folder/$1.title\"\n"
                                  "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi > \"$folder/$1.part\" &&\n"
                                  "mv \"$folder/$1.part\" \"$folder/$1\"\n";
        fs::permissions(backend, fs::perms::owner_all);

        const std::string f = folder_.string();
        std::ofstream(folder_ / "cupsd.conf") << "Listen " << f << "/sock\n"
                                              << "Browsing Off\nWebInterface No\nLogLevel warn\n"
                                                 "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                              << administered_by(user_name());
        std::ofstream(folder_ / "cups-files.conf")
            << "ServerRoot " << f << "\nRequestRoot " << f << "/spool\nTempDir " << f << "/tmp\nStateDir " << f
            << "/state\nCacheDir " << f << "/cache\nServerBin " << f << "/bin\nPrintcap " << f
            << "/printcap\nErrorLog " << f << "/log/error_log\nAccessLog " << f << "/log/access_log\nPageLog " << f
            << "/log/page_log\n";

        watch_what_this_test_starts();
        process_ = ::fork();
        if (process_ == 0) {
            const std::string log = f + "/log/cupsd.out";
            if (std::freopen("/dev/null", "r", stdin) == nullptr || std::freopen(log.c_str(), "w", stdout) == nullptr ||
                ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
                ::_exit(127);
            ::execl(cupsd_program.c_str(), "cupsd", "-f", "-c", (f + "/cupsd.conf").c_str(), "-s",
                    (f + "/cups-files.conf").c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        running_ = process_ > 0 && eventually([this] { return answers(); });
    }

    // The folder goes after the scheduler has stopped.
    ~PrivateScheduler() { stop(); }
    PrivateScheduler(const PrivateScheduler&) = delete;
    PrivateScheduler& operator=(const PrivateScheduler&) = delete;

    bool running() const { return running_; }
    const std::filesystem::path& folder() const { return folder_; }
    std::string socket() const { return (folder_ / "sock").string(); }
    // What a command line needs before a spooler command to reach this scheduler.
    std::string environment() const { return "CUPS_SERVER='" + socket() + "' "; }

    // A spooler command (lp, lpstat, lpadmin, ...) run against this scheduler.
    std::string run(const std::string& command) const {
        return run_shell(environment() + "PATH=\"$PATH:/usr/sbin:/sbin\" " + command).output;
    }
    bool answers() const { return run("lpstat -r").find("scheduler is running") != std::string::npos; }

    // A raw queue that keeps its jobs; accepting jobs unless told otherwise.
    bool add_queue(const std::string& name, bool accepting = true) {
        std::filesystem::create_directories(jobs_folder(name));
        run("lpadmin -p " + name + " -E -v keep:" + jobs_folder(name).string());
        if (!accepting) run("cupsreject " + name);
        return run("lpstat -a " + name).find(accepting ? "accepting requests" : "not accepting") != std::string::npos;
    }

    // Waits until the queue has no job left to print.
    bool idle(const std::string& queue) const {
        return eventually([&] { return run("lpstat -o " + queue).empty(); });
    }

    // The bytes of every job the queue has printed, in the order of the jobs.
    std::vector<std::string> jobs(const std::string& queue) const {
        std::vector<std::string> out;
        for (const auto& file : job_files(queue)) out.push_back(file_contents(file));
        return out;
    }

    // The title of every job the queue has printed, in the order of the jobs.
    std::vector<std::string> titles(const std::string& queue) const {
        std::vector<std::string> out;
        for (auto file : job_files(queue)) out.push_back(file_contents(file.replace_extension(".title")));
        return out;
    }

    // Stops the scheduler by its process id and waits for it to end.
    void stop() {
        if (process_ <= 0) return;
        ::kill(process_, SIGTERM);
        if (!eventually([this] { return ::waitpid(process_, nullptr, WNOHANG) != 0; })) {
            ::kill(process_, SIGKILL);
            ::waitpid(process_, nullptr, 0);
        }
        process_ = -1;
        running_ = false;
    }

private:
    std::filesystem::path jobs_folder(const std::string& queue) const { return folder_ / "jobs" / queue; }

    // The files of the jobs printed whole, named by their numbers, in order.
    std::vector<std::filesystem::path> job_files(const std::string& queue) const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(jobs_folder(queue)))
            if (!entry.path().has_extension()) files.push_back(entry.path());
        std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
            return std::stoi(a.filename().string()) < std::stoi(b.filename().string());
        });
        return files;
    }

    TemporaryFolder made_{"cups"};
    std::filesystem::path folder_;
    pid_t process_ = -1;
    bool running_ = false;
};

}  // namespace spiraldo::testing
