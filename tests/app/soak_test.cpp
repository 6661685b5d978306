// Random whole sessions through the program: whatever is typed, the program
// ends by itself with status 0, no run error escapes the recovery points, no
// undefined or infinite number is shown or printed, and the cursor never
// leaves the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "dialogue/session_maker.h"
#include "dialogue/session_watch.h"

namespace spiraldo {
namespace {

using testing::run_watched_session;
using testing::SessionMaker;
using testing::session_faults;
using testing::SessionResult;

// The bytes as a printf format, to type the session again by hand:
// printf '...' | build/spiraldo
std::string printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\\' || c == '\'' || c == '%') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", c);
            out += escaped;
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", c);
            out += escaped;
        }
    }
    return out;
}

double number_in(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

std::vector<std::string> printer_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

// What holds for every report, whatever was typed. The printer gets nothing
// typed, so its reports are read line by line: each winding line's turns
// agree with its voltage and the core section of the heading (44 / section
// turns per volt, cut to tenths; two per cent more on a secondary), its wire
// diameter with its current (0.66 mm times the square root, cut to
// hundredths; on a primary from the current before it was cut for printing),
// and the efficiency is one the table can give.
struct ReportCheck {
    int screen_reports = 0;
    int printer_reports = 0;
    int winding_lines = 0;

    void check(const std::string& transcript, const std::string& printed, std::vector<std::string>& faults) {
        for (std::size_t at = 0; (at = transcript.find("AREA FINESTRA LAMIERINO", at)) != std::string::npos; ++at)
            ++screen_reports;
        check_efficiencies(transcript, "screen", faults);
        check_efficiencies(printed, "printer", faults);
        check_printer(printed, faults);
    }

    static void check_efficiencies(const std::string& text, const char* where, std::vector<std::string>& faults) {
        static const std::regex efficiency("CON RENDIMENTO = +([-.0-9E+]+)");
        for (std::sregex_iterator it(text.begin(), text.end(), efficiency), end; it != end; ++it) {
            const double value = number_in((*it)[1]);
            if (value < 0.75 || value >= 1) faults.push_back(std::string("efficiency ") + (*it)[1].str() + " on the " + where);
        }
    }

    void check_printer(const std::string& printed, std::vector<std::string>& faults) {
        static const std::regex section_line(R"(E SEZ\.NUCLEO( DI UNA COLONNA)? =CMq +([-.0-9E+]+) )");
        static const std::regex primary_line(
            R"(V = +([-.0-9E+]+) - +([-.0-9E+]+) I = +([-.0-9E+]+) ANr\. spire = +([-.0-9E+]+) Diametro Filo = +([-.0-9E+]+)  mm)");
        static const std::regex secondary_line(
            R"(V = +([-.0-9E+]+)  V {5}I = +([-.0-9E+]+) ANr\. spire = +([-.0-9E+]+) Diametro Filo = +([-.0-9E+]+)  mm)");
        for (unsigned char c : printed) {
            if ((c < 0x20 || c >= 0x7f) && c != '\r' && c != '\n') {
                faults.push_back("a byte " + std::to_string(c) + " on the printer");
                break;
            }
        }
        for (std::size_t at = 0; (at = printed.find("AREA FINESTRA LAMIERINO", at)) != std::string::npos; ++at) {
            ++printer_reports;
            const std::size_t line_end = printed.find("\r\n", at);
            if (line_end == std::string::npos || printed.compare(line_end, 8, "\r\n\r\n\r\n\r\n") != 0)
                faults.push_back("a printer report that does not end in three empty lines");
        }

        double section = 0;
        std::smatch m;
        for (const std::string& line : printer_lines(printed)) {
            if (line.size() > 80) faults.push_back("a printer line of " + std::to_string(line.size()) + " characters");
            if (std::regex_match(line, m, section_line)) section = number_in(m[2]);
            if (section <= 0) continue;
            const double turns_per_volt = 44 / section;
            if (std::regex_match(line, m, primary_line)) {
                ++winding_lines;
                const double volts = number_in(m[2]) - number_in(m[1]);
                const double amps = number_in(m[3]);
                expect_turns(number_in(m[4]), volts * turns_per_volt, 0.1, line, faults);
                expect_diameter(number_in(m[5]), amps, amps + 0.01, line, faults);
            } else if (std::regex_match(line, m, secondary_line)) {
                ++winding_lines;
                const double turns = number_in(m[1]) * turns_per_volt;
                expect_turns(number_in(m[3]), 1.02 * turns, 0.1 + 1.02 * 0.1, line, faults);
                expect_diameter(number_in(m[4]), number_in(m[2]), number_in(m[2]), line, faults);
            }
        }
    }

    // Cut toward minus infinity: within the cut below the exact value; the
    // figures are printed to 7 digits, hence the relative allowance.
    static void expect_turns(double printed, double exact, double cut, const std::string& line,
                             std::vector<std::string>& faults) {
        const double allowance = 1e-5 * std::fabs(exact) + 1e-3;
        if (printed > exact + allowance || printed < exact - cut - allowance)
            faults.push_back("turns do not match the voltage: " + line);
    }

    static void expect_diameter(double printed, double low_amps, double high_amps, const std::string& line,
                                std::vector<std::string>& faults) {
        const double allowance = 1e-5 * std::sqrt(std::fabs(high_amps)) + 1e-3;
        if (low_amps < 0 || printed < 0.66 * std::sqrt(low_amps) - 0.01 - allowance ||
            printed > 0.66 * std::sqrt(high_amps) + allowance)
            faults.push_back("wire diameter does not match the current: " + line);
    }
};

// Stops the whole test binary, with the session that would not end, when a
// session runs far longer than any session can take.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void begin(std::uint64_t seed, const std::string& bytes) {
        std::lock_guard lock(mutex_);
        seed_ = seed;
        bytes_ = bytes;
        started_ = std::chrono::steady_clock::now();
        ++session_;
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            const unsigned long session = session_;
            const auto deadline = started_ + limit_;
            wake_.wait_until(lock, deadline, [&] { return stopping_ || session_ != session; });
            if (!stopping_ && session_ == session && session != 0 && std::chrono::steady_clock::now() >= deadline) {
                std::fprintf(stderr, "session with seed %llu did not end; keys: printf '%s'\n",
                             static_cast<unsigned long long>(seed_), printable(bytes_).c_str());
                std::abort();
            }
        }
    }

    std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    unsigned long session_ = 0;
    std::uint64_t seed_ = 0;
    std::string bytes_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::thread thread_;
};

struct SoakBlock {
    int index;
};

std::ostream& operator<<(std::ostream& out, const SoakBlock& block) { return out << "block" << block.index; }

// Where the sessions' screens and printed bytes are written when
// SPIRALDO_SOAK_TRANSCRIPTS names a folder, one file a block: two builds of
// the program compared byte for byte (tests/same_output_in_both_wide_builds).
class TranscriptRecord {
public:
    explicit TranscriptRecord(int block) {
        const char* folder = std::getenv("SPIRALDO_SOAK_TRANSCRIPTS");
        if (folder == nullptr || *folder == '\0') return;
        const std::string path = std::string(folder) + "/block" + std::to_string(block) + ".txt";
        file_ = std::fopen(path.c_str(), "wb");
        if (file_ == nullptr) ADD_FAILURE() << "cannot write " << path;
    }
    ~TranscriptRecord() {
        if (file_ != nullptr) std::fclose(file_);
    }
    TranscriptRecord(const TranscriptRecord&) = delete;
    TranscriptRecord& operator=(const TranscriptRecord&) = delete;

    void add(std::uint64_t seed, const SessionResult& result) {
        if (file_ == nullptr) return;
        std::fprintf(file_, "== session %llu, status %d, the screen\n", static_cast<unsigned long long>(seed), result.status);
        std::fwrite(result.transcript.data(), 1, result.transcript.size(), file_);
        std::fprintf(file_, "== the printer\n");
        std::fwrite(result.printed.data(), 1, result.printed.size(), file_);
        std::fputc('\n', file_);
    }

private:
    std::FILE* file_ = nullptr;
};

using testing::sessions_per_block;

class Soak : public ::testing::TestWithParam<SoakBlock> {};

TEST_P(Soak, EverySessionEndsCleanly) {
    Watchdog watchdog(std::chrono::seconds(60));
    int failures = 0;
    ReportCheck reports;
    TranscriptRecord record(GetParam().index);
    for (int i = 0; i < sessions_per_block && failures < 3; ++i) {
        const std::uint64_t seed = testing::soak_seed(GetParam().index, i);
        SessionMaker maker(seed);
        const std::string bytes = maker.make();
        watchdog.begin(seed, bytes);
        const SessionResult result = run_watched_session(bytes);
        record.add(seed, result);

        std::vector<std::string> faults = session_faults(result, maker.typed_nan_letters);
        reports.check(result.transcript, result.printed, faults);

        if (!faults.empty()) {
            ++failures;
            std::string all;
            for (const std::string& fault : faults) all += "\n  " + fault;
            ADD_FAILURE() << "session with seed " << seed << ":" << all << "\nkeys: printf '" << printable(bytes)
                          << "'\nscreen transcript:\n"
                          << result.transcript;
        }
    }
    // The sessions must get through to the reports, or the checks above say little.
    if (failures > 0) return;
    EXPECT_GE(reports.screen_reports, sessions_per_block / 4);
    EXPECT_GE(reports.printer_reports, sessions_per_block / 20);
    EXPECT_GE(reports.winding_lines, sessions_per_block / 10);
}

INSTANTIATE_TEST_SUITE_P(Sessions, Soak,
                         ::testing::Values(SoakBlock{0}, SoakBlock{1}, SoakBlock{2}, SoakBlock{3}, SoakBlock{4},
                                           SoakBlock{5}, SoakBlock{6}, SoakBlock{7}));
static_assert(testing::soak_blocks == 8, "one block of sessions a test");

}  // namespace
}  // namespace spiraldo
