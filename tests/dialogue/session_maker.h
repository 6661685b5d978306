#pragma once
// The random sessions of the soak: the keys of a whole session, close to a
// real dialogue, with answers replaced, added and left out, as the bytes of
// standard input. The soak runs them in the program's engine; the browser
// build's tests type the same sessions into the program under node and the
// native one.

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace spiraldo::testing {

// The soak's sessions: blocks of sessions, each session made from its seed.
inline constexpr std::uint64_t soak_base_seed = 20240611;
inline constexpr int soak_blocks = 8;
inline constexpr int sessions_per_block = 600;

inline std::uint64_t soak_seed(int block, int session) {
    return soak_base_seed + static_cast<std::uint64_t>(block) * sessions_per_block + static_cast<std::uint64_t>(session);
}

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

}  // namespace spiraldo::testing
