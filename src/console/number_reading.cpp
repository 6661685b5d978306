#include "console/number_reading.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "state/run_error.h"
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

// The power of ten just above a number out of the double's range, from its
// canonical text: positive when it is too large, otherwise it is too small.
long decade_of(std::string_view mantissa, long exponent) {
    if (!mantissa.empty() && mantissa.front() == '-') mantissa.remove_prefix(1);
    const std::size_t point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    const std::size_t first = whole.find_first_not_of('0');
    if (first != std::string_view::npos) return static_cast<long>(whole.size() - first) + exponent;
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : mantissa.substr(point + 1);
    return exponent - static_cast<long>(fraction.find_first_not_of('0'));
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

    std::size_t mantissa_length = number.size();
    long decimal_exponent = 0;
    c = in.peek();
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
        in.take();
        std::string exponent = "e";
        long exponent_value = 0;
        c = in.peek();
        if (c == '+' || c == '-') {
            exponent += c;
            in.take();
        }
        bool exponent_digits = false;
        for (c = in.peek(); is_digit(c); c = in.peek()) {
            exponent += c;
            exponent_digits = true;
            // Saturated: far beyond any double, and the answer is at most 255 characters.
            if (exponent_value < 100000) exponent_value = exponent_value * 10 + (c - '0');
            in.take();
        }
        if (exponent.size() > 1 && exponent[1] == '-') exponent_value = -exponent_value;
        // An exponent mark with no digits after it counts as an exponent of 0.
        if (exponent_digits) {
            number += exponent;
            mantissa_length = number.size() - exponent.size();
            decimal_exponent = exponent_value;
        }
    }

    scan.found = true;
    scan.end = in.position();
    // Read the same way whatever the user's locale says of the decimal point.
    double value = 0;
    const auto read = std::from_chars(number.data(), number.data() + number.size(), value);
    if (read.ec == std::errc::result_out_of_range) {
        const std::string_view mantissa = std::string_view(number).substr(0, mantissa_length);
        if (decade_of(mantissa, decimal_exponent) > 0) {
            scan.overflow = true;
            return scan;
        }
        // Too small for a double: zero, with the sign typed.
        value = number.front() == '-' ? -0.0 : 0.0;
    }
    if (beyond_float_range(Wide{value})) {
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
