#include "terminal/terminal_key_decoder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <utility>

namespace spiraldo {

namespace {

constexpr unsigned char escape = 0x1b;
// A CSI sequence longer than this is not taken for a key.
constexpr std::size_t longest_sequence = 32;
// An X10 mouse report: ESC [ M, then the button, the column and the row as
// one byte each.
constexpr std::size_t x10_mouse_report = 6;

bool final_byte(unsigned char byte) { return byte >= 0x40 && byte <= 0x7e; }

// The cursor and editing keys in their usual CSI forms: ESC [ D, ESC [ 3 ~.
Key::Kind csi_kind(std::string_view parameters, bool intermediates, unsigned char final) {
    if (intermediates) return Key::Kind::other;
    if (parameters.empty()) {
        switch (final) {
            case 'C': return Key::Kind::right;
            case 'D': return Key::Kind::left;
            case 'H': return Key::Kind::home;
            case 'F': return Key::Kind::end;
            default: return Key::Kind::other;
        }
    }
    if (final != '~') return Key::Kind::other;
    if (parameters == "1" || parameters == "7") return Key::Kind::home;
    if (parameters == "4" || parameters == "8") return Key::Kind::end;
    if (parameters == "3") return Key::Kind::del;
    return Key::Kind::other;
}

// ... and in their SS3 forms, those of the keypad's own mode: ESC O D.
Key::Kind ss3_kind(unsigned char final) {
    switch (final) {
        case 'C': return Key::Kind::right;
        case 'D': return Key::Kind::left;
        case 'H': return Key::Kind::home;
        case 'F': return Key::Kind::end;
        case 'M': return Key::Kind::enter;
        default: return Key::Kind::other;
    }
}

}  // namespace

TerminalKeyDecoder::TerminalKeyDecoder(std::vector<KeyString> key_strings, int erase) {
    // Bytes whose meaning no setting of the terminal changes.
    if (erase >= 0 && erase <= 0xff && erase != '\r' && erase != '\n' && erase != escape && erase != 0x03)
        erase_ = erase;
    longest_key_ = std::max<std::size_t>({longest_sequence, x10_mouse_report, MB_LEN_MAX});
    const auto first_byte = [](const KeyString& key) { return static_cast<unsigned char>(key.bytes[0]); };
    for (KeyString& key : key_strings) {
        if (key.bytes.empty()) continue;
        // Carriage return and line feed are Enter whatever the terminal says.
        if (first_byte(key) == '\r' || first_byte(key) == '\n') continue;
        longest_key_ = std::max(longest_key_, key.bytes.size());
        key_strings_.push_back(std::move(key));
    }
    // Of two keys that send the same bytes, the one the answer line takes
    // comes first.
    std::stable_sort(key_strings_.begin(), key_strings_.end(), [&](const KeyString& a, const KeyString& b) {
        if (first_byte(a) != first_byte(b)) return first_byte(a) < first_byte(b);
        return a.kind != Key::Kind::other && b.kind == Key::Kind::other;
    });
    std::size_t i = 0;
    for (int byte = 0; byte <= 256; ++byte) {
        while (i < key_strings_.size() && first_byte(key_strings_[i]) < byte) ++i;
        first_[static_cast<std::size_t>(byte)] = static_cast<std::uint16_t>(i);
    }
}

unsigned char* TerminalKeyDecoder::room(std::size_t& size) {
    if (start_ > 0) {
        std::memmove(bytes_.data(), bytes_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    size = bytes_.size() - end_;
    return bytes_.data() + end_;
}

void TerminalKeyDecoder::added(std::size_t count, bool after_wait) {
    end_ += count;
    partial_ = false;
    expired_ = false;
    if (after_wait) after_carriage_return_ = false;
}

void TerminalKeyDecoder::expire() { expired_ = true; }

void TerminalKeyDecoder::clear() {
    start_ = end_ = 0;
    partial_ = false;
    expired_ = false;
    after_carriage_return_ = false;
    discarding_ = false;
}

bool TerminalKeyDecoder::next_held(Key& key) {
    for (;;) {
        // The parameters and intermediates of a sequence too long, then its final byte.
        while (discarding_ && start_ != end_) {
            const unsigned char byte = bytes_[start_];
            if (byte >= 0x20 && byte <= 0x3f) {
                ++start_;
                continue;
            }
            discarding_ = false;
            if (final_byte(byte)) ++start_;
        }
        if (start_ == end_) {
            start_ = end_ = 0;
            partial_ = false;
            return false;
        }
        std::size_t length = 0;
        const Result result = decode(bytes_.data() + start_, end_ - start_, key, length);
        if (result == Result::partial) {
            partial_ = true;
            return false;
        }
        partial_ = false;
        if (result == Result::too_long) discarding_ = true;
        const unsigned char first = bytes_[start_];
        start_ += length;
        if (first == '\n' && after_carriage_return_) {
            after_carriage_return_ = false;
            continue;
        }
        after_carriage_return_ = first == '\r';
        return true;
    }
}

TerminalKeyDecoder::Result TerminalKeyDecoder::decode(const unsigned char* bytes, std::size_t count, Key& key,
                                                      std::size_t& length) const {
    const unsigned char first = bytes[0];
    length = 1;
    if (first == erase_) {
        key = Key::of(Key::Kind::backspace);
        return Result::key;
    }
    if (first_[first] != first_[first + 1u]) {
        // The longest key string the bytes begin with; held while they may
        // still become a longer one.
        std::size_t longest = 0;
        bool longer = false;
        for (std::size_t i = first_[first]; i < first_[first + 1u]; ++i) {
            const KeyString& string = key_strings_[i];
            const std::size_t size = string.bytes.size();
            if (size <= count) {
                if (size > longest && std::memcmp(bytes, string.bytes.data(), size) == 0) {
                    longest = size;
                    key = Key::of(string.kind);
                }
            } else if (std::memcmp(bytes, string.bytes.data(), count) == 0) {
                longer = true;
            }
        }
        if (longer && !expired_) return Result::partial;
        if (longest > 0) {
            length = longest;
            return Result::key;
        }
    }
    if (first == escape) return decode_escape(bytes, count, key, length);
    if (first < 0x80 || MB_CUR_MAX == 1) {
        key = key_of_character(first);
        return Result::key;
    }
    // A character of the user's character set, one key however many bytes.
    std::mbstate_t state{};
    wchar_t character = 0;
    const std::size_t size = std::mbrtowc(&character, reinterpret_cast<const char*>(bytes), count, &state);
    if (size == static_cast<std::size_t>(-2) && !expired_) return Result::partial;
    if (size == 0 || size > count) {
        key = Key::of(Key::Kind::other);
        return Result::key;
    }
    key = key_of_character(static_cast<unsigned long>(character));
    length = size;
    return Result::key;
}

TerminalKeyDecoder::Result TerminalKeyDecoder::decode_escape(const unsigned char* bytes, std::size_t count, Key& key,
                                                             std::size_t& length) const {
    // Unless it begins a sequence, a lone Escape: a key that cannot be taken.
    key = key_of_character(escape);
    length = 1;
    if (count == 1) return expired_ ? Result::key : Result::partial;
    if (bytes[1] == '[') {
        if (count > 2 && bytes[2] == 'M') {
            // An X10 mouse report, whatever its three bytes are; cut short
            // when the rest does not come in time.
            if (count < x10_mouse_report && !expired_) return Result::partial;
            key = Key::of(Key::Kind::other);
            length = std::min(count, x10_mouse_report);
            return Result::key;
        }
        // An SGR or urxvt mouse report, a focus report, any other sequence:
        // parameters (the SGR form's < among them), intermediates, a final
        // byte. Only so many bytes are looked at, wherever the reads cut
        // them, so that the same bytes always give the same keys.
        const std::size_t limit = std::min(count, longest_sequence);
        std::size_t i = 2;
        while (i < limit && bytes[i] >= 0x30 && bytes[i] <= 0x3f) ++i;
        const std::size_t parameters_end = i;
        while (i < limit && bytes[i] >= 0x20 && bytes[i] <= 0x2f) ++i;
        if (i == longest_sequence) {
            key = Key::of(Key::Kind::other);
            length = longest_sequence;
            return Result::too_long;
        }
        if (i == count) return expired_ ? Result::key : Result::partial;
        if (!final_byte(bytes[i])) return Result::key;
        const std::string_view parameters(reinterpret_cast<const char*>(bytes) + 2, parameters_end - 2);
        key = Key::of(csi_kind(parameters, i > parameters_end, bytes[i]));
        length = i + 1;
        return Result::key;
    }
    if (bytes[1] == 'O') {
        if (count == 2) return expired_ ? Result::key : Result::partial;
        if (!final_byte(bytes[2])) return Result::key;
        key = Key::of(ss3_kind(bytes[2]));
        length = 3;
        return Result::key;
    }
    return Result::key;
}

}  // namespace spiraldo
