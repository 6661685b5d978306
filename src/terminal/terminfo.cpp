#include "terminal/terminfo.h"

#include <algorithm>
#include <cstring>

// Everything term.h declares is used here alone.
#include <term.h>

namespace spiraldo {

namespace {

bool present(const char* text) { return text != nullptr && text != reinterpret_cast<const char*>(-1); }

// The keys the answer line takes, by the name of their capability.
struct NamedKey {
    const char* name;
    Key::Kind kind;
};
constexpr NamedKey taken_keys[] = {
    {"kcub1", Key::Kind::left}, {"kcuf1", Key::Kind::right}, {"khome", Key::Kind::home},
    // Home and End as the keypad and the older editing keypads send them.
    {"ka1", Key::Kind::home},   {"kfnd", Key::Kind::home},   {"kend", Key::Kind::end},
    {"kc1", Key::Kind::end},    {"kslt", Key::Kind::end},    {"kdch1", Key::Kind::del},
    {"kbs", Key::Kind::backspace}, {"kent", Key::Kind::enter},
};

Key::Kind kind_of_capability(const char* name) {
    for (const NamedKey& key : taken_keys)
        if (std::strcmp(key.name, name) == 0) return key.kind;
    return Key::Kind::other;
}

}  // namespace

bool load_terminfo(const char* type, int fd) {
    // The entry before it goes: one of the tests, which go through many.
    if (cur_term != nullptr) del_curterm(cur_term);
    cur_term = nullptr;
    int status = 0;
    return setupterm(type, fd, &status) == 0;
}

// The entry is not freed: the terminfo library of Debian 12 (ncurses 6.4)
// overruns a buffer while reading some corrupt compiled entries and then
// crashes in del_curterm. It stays current until the process ends.
void unload_terminfo() {}

std::string without_padding(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
            const std::size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                i = close;
                continue;
            }
        }
        bytes += text[i];
    }
    return bytes;
}

std::string terminfo_pattern(const char* name) {
    if (cur_term == nullptr) return {};
    const char* text = tigetstr(name);
    return present(text) ? std::string(text) : std::string();
}

std::string terminfo_string(const char* name) { return without_padding(terminfo_pattern(name)); }

bool terminfo_flag(const char* name) { return cur_term != nullptr && tigetflag(name) > 0; }

bool takes_numbers_only(std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || ++i == pattern.size()) continue;
        switch (pattern[i]) {
            // A character constant, whatever the character: %'s'.
            case '\'': i = std::min(pattern.size(), i + 2); break;
            case '{': i = std::min(pattern.size(), pattern.find('}', i)); break;
            // A parameter or a variable named by the next character.
            case 'p':
            case 'P':
            case 'g': ++i; break;
            default: {
                // A printf-like conversion: flags, width and precision first.
                if (pattern[i] == ':') ++i;
                while (i < pattern.size() && std::strchr("-+# .0123456789", pattern[i]) != nullptr) ++i;
                if (i < pattern.size() && (pattern[i] == 's' || pattern[i] == 'l')) return false;
                break;
            }
        }
    }
    return true;
}

const char* capability_taking_a_string() {
    for (const char* name : {"cup", "hpa", "vpa", "cub", "cuf", "cuu", "cud", "ich"})
        if (!takes_numbers_only(terminfo_pattern(name))) return name;
    return nullptr;
}

std::string terminfo_format(const std::string& pattern, int first, int second) {
    if (pattern.empty() || !takes_numbers_only(pattern)) return {};
    const char* text = tiparm(pattern.c_str(), first, second);
    return text != nullptr ? without_padding(text) : std::string();
}

bool takes_parameters(const std::string& pattern, int count) {
    if (pattern.empty()) return false;
    for (int parameter = 1; parameter <= count; ++parameter) {
        if (pattern.find("%p" + std::to_string(parameter)) != std::string::npos) continue;
        // An older pattern may take its parameters without naming them.
        const std::string at_zero = terminfo_format(pattern, 0, 0);
        bool varies = false;
        for (int value : {1, 2, 7, 23}) {
            const std::string at_value =
                parameter == 1 ? terminfo_format(pattern, value, 0) : terminfo_format(pattern, 0, value);
            varies = varies || at_value != at_zero;
        }
        if (!varies) return false;
    }
    return true;
}

std::vector<KeyString> terminfo_key_strings() {
    std::vector<KeyString> keys;
    if (cur_term == nullptr) return keys;
    for (int i = 0; strnames[i] != nullptr; ++i) {
        const char* name = strnames[i];
        // The start of a mouse report (ESC [ < or ESC [ M), which the decoder
        // takes whole, not a key.
        if (name[0] != 'k' || std::strcmp(name, "kmous") == 0) continue;
        const char* text = tigetstr(name);
        if (!present(text) || *text == '\0') continue;
        keys.push_back({text, kind_of_capability(name)});
    }
    return keys;
}

}  // namespace spiraldo
