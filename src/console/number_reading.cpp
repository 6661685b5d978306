#include "console/number_reading.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "console/run_error.h"
#include "state/number.h"

namespace spiraldo {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    // The next character that is not a blank, without taking it; 0 at the end.
    char peek() {
        while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }
    void take() { ++pos_; }
    std::size_t position() {
        peek();
        return pos_;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The decimal point of the user's locale must not change what a number means.
locale_t c_locale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

NumberScan scan_number(std::string_view text) {
    NumberScan scan;
    Scanner in(text);
    std::string number;  // the canonical form handed to the conversion

    char c = in.peek();
    if (c == '+' || c == '-') {
        if (c == '-') number += '-';
        in.take();
    }
    bool point = false;
    int digits = 0;
    for (c = in.peek(); is_digit(c) || (c == '.' && !point); c = in.peek()) {
        if (c == '.') {
            point = true;
        } else {
            ++digits;
        }
        number += c;
        in.take();
    }
    if (digits == 0) {
        scan.end = 0;
        return scan;
    }

    c = in.peek();
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
        in.take();
        std::string exponent = "e";
        c = in.peek();
        if (c == '+' || c == '-') {
            exponent += c;
            in.take();
        }
        bool exponent_digits = false;
        for (c = in.peek(); is_digit(c); c = in.peek()) {
            exponent += c;
            exponent_digits = true;
            in.take();
        }
        // An exponent mark with no digits after it counts as an exponent of 0.
        if (exponent_digits) number += exponent;
    }

    scan.found = true;
    scan.end = in.position();
    errno = 0;
    const double value = strtod_l(number.c_str(), nullptr, c_locale());
    if (std::isinf(value) || std::fabs(static_cast<Wide>(value)) >= float_overflow_threshold) {
        scan.overflow = true;
        return scan;
    }
    scan.value = static_cast<float>(value);
    return scan;
}

float text_to_number(std::string_view text) {
    const NumberScan scan = scan_number(text);
    if (scan.overflow) raise_run_error(message::overflow);
    return scan.found ? scan.value : 0.0f;
}

}  // namespace spiraldo
