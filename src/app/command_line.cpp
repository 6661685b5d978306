/*
 * Settles the command line before the dialogue may start: the arguments are all checked first,
 * then one fixed text is written, chosen by the first argument. A refusal goes to the error stream
 * with the argument made printable by shown(); an answer goes through answer(), which turns a
 * failed write into a status. No state is kept between calls, and the caller supplies both
 * streams.
 */
#include "app/command_line.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace spiraldo {

namespace {

constexpr std::string_view usage_text =
    "Usage: spiraldo [--help | --version]\n"
    "\n"
    "spiraldo calculates a small mains transformer, single- or three-phase, from 5 VA\n"
    "to 2 kVA: the turns and bare wire diameter of every winding and the lamination\n"
    "window area. It is a dialogue in Italian on an 80x25 text screen and takes no\n"
    "other arguments.\n"
    "\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and the licence and exit\n"
    "\n"
    "Scripts: a standard input that is not a terminal gives the keys, a newline for\n"
    "Enter; a standard output that is not a terminal gets the screen as plain lines.\n"
    "\n"
    "SPIRALDO_PRINTER says where printed reports go:\n"
    "  PATH        a device or a file, which the report is written to\n"
    "  |COMMAND    the report piped to a command, e.g. |lp or |lp -d QUEUE\n"
    "  unset       /dev/lp0 when that device exists, otherwise |lp when an lp\n"
    "              command is on the PATH\n"
    "\n"
    "The manual: man spiraldo\n";

// SPIRALDO_VERSION must be a string literal given by the build, since it is joined to its
// neighbours at compile time.
constexpr std::string_view version_text =
    "spiraldo " SPIRALDO_VERSION "\n"
    "Copyright (c) the SPIRALDO developers. Expat (MIT) licence, without warranty.\n";

// The argument as it is shown in the refusal: a control character would act
// on the terminal, so it is written as an escape instead.
std::string shown(std::string_view argument) {
    std::string text;
    for (const char c : argument) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters; as unsigned they are copied as they stand, which keeps UTF-8 letters whole.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            constexpr char hex[] = "0123456789abcdef";
            text += "\\x";
            // High half first: escape, 0x1b, gives digits 1 and b, so \x1b is shown.
            text += hex[byte >> 4];
            text += hex[byte & 0xf];
        } else {
            text += c;
        }
    }
    return text;
}

int answer(std::string_view text, std::FILE* out, std::FILE* error) {
    // The flush is part of the test because a buffered write can seem to succeed and fail only
    // when the bytes leave, as on a full disk.
    if (std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0) return 0;
    // In the words of the dialogue when its screen cannot be written.
    std::fprintf(error, "spiraldo: standard output: %s\n", std::strerror(errno));
    return 1;
}

}  // namespace

std::optional<int> answer_command_line(int argc, const char* const argv[], std::FILE* out, std::FILE* error) {
    if (argc <= 1) return std::nullopt;
    // Every argument must be known before the first one is answered.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument != "--help" && argument != "-h" && argument != "--version" && argument != "-V") {
            std::fprintf(error, "spiraldo: unrecognized argument '%s'\nTry 'spiraldo --help'.\n", shown(argument).c_str());
            return 2;
        }
    }
    // With several known arguments the first decides: "-V --help" shows the version.
    const std::string_view first = argv[1];
    return answer(first == "--help" || first == "-h" ? usage_text : version_text, out, error);
}

}  // namespace spiraldo
