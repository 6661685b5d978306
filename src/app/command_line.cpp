#include "app/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace spiraldo {

namespace {

constexpr std::string_view usage_text =
    "Usage: spiraldo [--help | --version]\n"
    "\n"
    "spiraldo calculates a small mains transformer, single- or three-phase, from\n"
    "5 VA to 2 kVA: the turns and bare wire diameter of every winding and the\n"
    "lamination window area. It is a dialogue in Italian on an 80x25 text screen\n"
    "and takes no other arguments.\n"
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
    "The manual: man spiraldo\n"
    "Report bugs to: spiraldo@example.org\n";

constexpr std::string_view version_text =
    "spiraldo " SPIRALDO_VERSION "\n"
    "Copyright (c) 2026 the SPIRALDO developers.\n"
    "Expat (MIT) licence: free software, without warranty.\n";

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

int refuse(std::string_view argument, std::FILE* error) {
    std::fprintf(error, "spiraldo: unrecognized argument '%s'\nTry 'spiraldo --help'.\n", shown(argument).c_str());
    return 2;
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

std::optional<int> answer_command_line(int argc, char* const argv[], std::FILE* out, std::FILE* error) {
    if (argc <= 1) return std::nullopt;
    static const option options[] = {
        {"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, 'V'}, {nullptr, 0, nullptr, 0}};
    // getopt_long as GNU programs take their options: "--" ends them, short
    // ones group (-hV), a long one may be cut to any prefix that names it
    // alone. The leading '+' stops at the first operand, in order, so that
    // the first argument not taken is the one refused; the refusal is said
    // here, in the program's own words (opterr off), and getopt starts
    // afresh (optind 0).
    opterr = 0;
    optind = 0;
    int first = 0;
    for (;;) {
        // The argument getopt is at: a group of short options stays at optind
        // until its last letter.
        const int at = optind == 0 ? 1 : optind;
        const int taken = getopt_long(argc, argv, "+hV", options, nullptr);
        if (taken == -1) break;
        if (taken == '?') return refuse(argv[at], error);
        if (first == 0) first = taken;
    }
    // An operand: the dialogue takes none.
    if (optind < argc) return refuse(argv[optind], error);
    // Nothing but "--": the dialogue starts.
    if (first == 0) return std::nullopt;
    // Every argument is known before the first option is answered.
    return answer(first == 'h' ? usage_text : version_text, out, error);
}

}  // namespace spiraldo
