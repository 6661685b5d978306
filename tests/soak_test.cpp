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

#include "session_watch.h"

namespace spiraldo {
namespace {

using testing::run_watched_session;
using testing::session_faults;
using testing::SessionResult;

// The keys of one random session, as the bytes of standard input.
class SessionMaker {
public:
    explicit SessionMaker(std::uint64_t seed) : rng_(seed) {}

    std::string make() {
        std::string bytes;
        // Keep close to a real dialogue so that the later steps are reached,
        // with some answers replaced, some added and some left out: a few
        // sessions hardly at all, others at every third answer.
        const double noise = std::uniform_real_distribution<double>(0.0, 0.3)(rng_);
        const int runs = pick(1, 4);
        for (int run = 0; run < runs; ++run) {
            for (std::string line : typical_run()) {
                if (chance(noise / 3)) continue;
                if (chance(noise)) line = noise_line();
                append_line(bytes, line);
                while (chance(noise / 2)) append_line(bytes, noise_line());
            }
        }
        const int tail = pick(0, 6);
        for (int i = 0; i < tail; ++i) append_line(bytes, noise_line());
        if (chance(0.03)) bytes.insert(pick_index(bytes.size() + 1), 1, '\x03');  // the break key
        if (chance(0.15)) bytes += "3\n";
        if (chance(0.4) && !bytes.empty()) bytes.resize(pick_index(bytes.size()));  // the input ends anywhere
        return bytes;
    }

    // Set when the session typed letters that spell "nan" or "inf", which the
    // screen then echoes: only what the program itself prints is checked then.
    bool typed_nan_letters = false;

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    std::size_t pick_index(std::size_t size) {
        return size == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, size - 1)(rng_);
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    template <typename T>
    const T& one_of(const std::vector<T>& items) {
        return items[pick_index(items.size())];
    }

    void append_line(std::string& bytes, const std::string& line) {
        bytes += line;
        bytes += chance(0.1) ? "\r\n" : "\n";
    }

    // The answers of a calculation that goes through to the report.
    std::vector<std::string> typical_run() {
        std::vector<std::string> lines;
        lines.push_back(chance(0.6) ? "1" : "2");
        const bool rating_given = pick(0, 3) != 3;
        if (rating_given) {
            switch (pick(0, 2)) {
                case 0: lines.push_back(plausible_power()); break;                       // primary power
                case 1: lines.insert(lines.end(), {"0", plausible_power()}); break;      // secondary power
                default: lines.insert(lines.end(), {"0", "-1", plausible_section()}); break;  // core section
            }
        } else {
            lines.insert(lines.end(), {"0", "0", "0"});  // all to be found from the windings
        }
        const int taps = pick(1, 9);
        for (int i = 0; i < taps; ++i) {
            lines.push_back(one_of<std::string>({"220", "125", "230.5", "117.5", "400", "24", "6", "1000"}));
            if (lines.back() == "400" || lines.back() == "1000") lines.push_back(chance(0.3) ? "N" : "S");
            if (lines.back() == "N") lines.push_back("230");  // the same tap again
        }
        if (taps < 9) lines.push_back(chance(0.9) ? "0" : one_of<std::string>({"-3", "3", "5"}));
        const int windings = pick(1, 9);
        for (int i = 0; i < windings; ++i) {
            lines.push_back(one_of<std::string>({"12", "24", "6", "5", "48", "0.5", "1000", "-12"}));
            const bool last = i == windings - 1;
            if (lines.back() == "-12") break;  // closes the list
            // With the rating known, an empty answer takes the proposal and ends the list.
            lines.push_back(rating_given && last && chance(0.6) ? "" : plausible_current());
            if (lines.back().empty()) break;
            if (last && windings < 9) lines.push_back("0");
        }
        lines.push_back(one_of<std::string>({"", "", "", "2", "1", "3.5", "0.5", "abc", "1E40"}));  // fill factor
        if (lines.back() == "1" || lines.back() == "3.5") lines.push_back(chance(0.5) ? "S" : "N");
        if (lines.back() == "0.5" || lines.back() == "abc") lines.push_back("");
        const bool printer = chance(0.5);
        lines.push_back(printer ? one_of<std::string>({"S", "s"}) : one_of<std::string>({"", "V", "v"}));
        if (!printer) lines.push_back("");  // the final wait of the screen report
        return lines;
    }

    std::string plausible_power() {
        return one_of<std::string>({"100", "50", "5", "2000", "10", "300", "1000", "4.99", "2000.01", "7.5"});
    }
    std::string plausible_section() { return one_of<std::string>({"2.6", "11.5", "51.42", "55", "10", "2.59"}); }
    std::string plausible_current() { return one_of<std::string>({"0.1", "0.2", "0.5", "0.1", "1", "1.5", "0", "-1", "3"}); }

    std::string plausible_number() {
        return one_of<std::string>({"100", "50", "5", "2000", "10", "300", "2.6", "51.42", "55", "4.99",
                                    "2000.01", "11.5", "7.4", "2", "1.5", "0.1", "1", "0"});
    }

    std::string digits(int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text += static_cast<char>('0' + pick(0, 9));
        return text;
    }

    // A number in any of the notations the reading takes.
    std::string random_number() {
        std::string text = one_of<std::string>({"", "", "", "-", "+", " -", "- "});
        const std::string whole = digits(pick(0, 7));
        const std::string fraction = digits(pick(0, 6));
        text += whole;
        if (whole.empty() || chance(0.5)) text += '.';
        text += fraction;
        if (whole.empty() && fraction.empty()) text += digits(1);
        if (chance(0.35)) {
            text += one_of<std::string>({"E", "e", "D", "d"});
            text += one_of<std::string>({"", "+", "-"});
            text += std::to_string(pick(0, 60));
        }
        // Blanks and tabs count for nothing, even between the digits.
        for (int i = pick(0, 2); i > 0; --i) text.insert(pick_index(text.size() + 1), 1, chance(0.8) ? ' ' : '\t');
        return text;
    }

    std::string extreme_number() {
        return one_of<std::string>({"3.4028235E38", "3.4028236E38", "3.40282356E38", "1E38", "-1E38", "1E39",
                                    "-1E39", "1E40", "1D300", "1E-45", "1.4E-45", "1E-46", "-1E-45", "1E-300",
                                    "1E999999", "-1E-999999", "99999999999999999999999999999999999999999",
                                    ".000000000000000000000000000000000000000000001", "-0", "+0", "1E", "2E9",
                                    "16777217", "2.5E+07", "-2000", "-0.0001", "9999999.5", "1E-7", "1E-8"});
    }

    // A whole answer of letters. None can spell "nan" or "inf": the N and n
    // among them stand alone or before an O.
    std::string word() {
        if (chance(0.4)) {
            return one_of<std::string>({"S", "s", "V", "v", "N", "n", "SI", "NO", "P", "ABC", "xyz", "PROVA",
                                        "12V", "220V", "1.2.3", "1.0", "01", " 2 ", "4", "1 2", "OK"});
        }
        return letters(pick(1, 12));
    }

    // Letters without n, so that none of their runs spells "nan" or "inf".
    std::string letters(int count) {
        static const std::string alphabet = "ABCDEGHJKLMOPQRSTUVWXYZabcdeghjklmopqrstuvwxyz";
        std::string text;
        for (int i = 0; i < count; ++i) text += alphabet[pick_index(alphabet.size())];
        return text;
    }

    std::string punctuation() {
        return one_of<std::string>({"1,5", "a,b,c", ",", "\"1,3\"", "\"abc\" x", "\"", "\"\"", "  \"S\"  ",
                                    "'", "''", "\"1,3", "1;2", "#", "*?!", "%s%d", "\\", "1E3,0", "12,"});
    }

    std::string long_line() {
        std::string text;
        const int length = pick(250, 400);
        while (static_cast<int>(text.size()) < length) text += chance(0.7) ? digits(1) : letters(pick(1, 6));
        return text;
    }

    std::string control_bytes() {
        std::string text = chance(0.5) ? random_number() : letters(pick(1, 8));
        for (int i = pick(1, 4); i > 0; --i) {
            std::string bytes;
            switch (pick(0, 3)) {
                case 0: bytes = std::string(1, static_cast<char>(pick(0, 31))); break;
                case 1: bytes = std::string(1, static_cast<char>(pick(128, 255))); break;
                case 2: bytes = one_of<std::string>({"\x1b[A", "\x1b[D", "\x1bOH", "\x1b", "\x7f\x7f"}); break;
                default: bytes = std::string(1, '\0'); break;
            }
            // Enter and the break key have their own places in the session.
            bytes.erase(std::remove_if(bytes.begin(), bytes.end(),
                                       [](char c) { return c == '\n' || c == '\r' || c == '\x03'; }),
                        bytes.end());
            text.insert(pick_index(text.size() + 1), bytes);
        }
        return text;
    }

    std::string with_backspaces() {
        std::string text = chance(0.5) ? random_number() : letters(pick(1, 8));
        for (int i = pick(1, 5); i > 0; --i) text.insert(pick_index(text.size() + 1), 1, chance(0.5) ? '\b' : '\x7f');
        if (chance(0.3)) text = std::string(static_cast<std::size_t>(pick(1, 3)), '\b') + text;
        return text;
    }

    std::string nan_letters() {
        typed_nan_letters = true;
        return one_of<std::string>({"inf", "nan", "INF", "NaN", "-inf", "infinity", "0x1p200", "1e400inf"});
    }

    std::string noise_line() {
        switch (pick(0, 12)) {
            case 0:
            case 1: return random_number();
            case 2: return extreme_number();
            case 3:
            case 4: return word();
            case 5: return punctuation();
            case 6: return long_line();
            case 7: return control_bytes();
            case 8: return with_backspaces();
            case 9: return std::string(static_cast<std::size_t>(pick(0, 3)), ' ');
            case 10: return one_of<std::string>({"1", "2", "3", "1", "2"});
            case 11: return chance(0.1) ? nan_letters() : plausible_number();
            default: return "";
        }
    }

    std::mt19937_64 rng_;
};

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

constexpr std::uint64_t base_seed = 20240611;
constexpr int sessions_per_block = 600;

class Soak : public ::testing::TestWithParam<SoakBlock> {};

TEST_P(Soak, EverySessionEndsCleanly) {
    Watchdog watchdog(std::chrono::seconds(60));
    int failures = 0;
    ReportCheck reports;
    TranscriptRecord record(GetParam().index);
    for (int i = 0; i < sessions_per_block && failures < 3; ++i) {
        const std::uint64_t seed = base_seed + static_cast<std::uint64_t>(GetParam().index) * sessions_per_block +
                                   static_cast<std::uint64_t>(i);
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

}  // namespace
}  // namespace spiraldo
