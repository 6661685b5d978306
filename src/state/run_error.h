#pragma once
// Run errors: the faults that abandon what is under way and go back to the
// recovery point of the run, or end the program with the fatal report.

#include <exception>
#include <source_location>
#include <string>

namespace spiraldo {

namespace message {
inline constexpr const char* division_by_zero = "Divisione per zero";
inline constexpr const char* overflow = "Overflow";
inline constexpr const char* illegal_call = "Chiamata di funzione non lecita";
inline constexpr const char* device_unavailable = "Periferica non disponibile";
inline constexpr const char* device_timeout = "Timeout di periferica";
inline constexpr const char* out_of_paper = "Carta esaurita";
inline constexpr const char* device_fault = "Difetto di periferica";
inline constexpr const char* device_io_error = "Errore di I/O su periferica";
}  // namespace message

class RunError : public std::exception {
public:
    RunError(std::string text, std::source_location where)
        : text_(std::move(text)), where_(where) {}

    const char* what() const noexcept override { return text_.c_str(); }
    const std::string& text() const { return text_; }
    const std::source_location& where() const { return where_; }

private:
    std::string text_;
    std::source_location where_;
};

[[noreturn]] inline void raise_run_error(const char* text,
                                         std::source_location where = std::source_location::current()) {
    throw RunError(text, where);
}

// Not run errors: these end the program and are never caught by a recovery point.
struct BreakKeyPressed {};   // Ctrl+C or Ctrl+Break at a question
struct InputEnded {};        // the keys have run out (standard input closed)
struct ProgramEnd {};        // the orderly end, menu choice 3

}  // namespace spiraldo
