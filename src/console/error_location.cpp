/*
 * Turns a source location into the two codes of the fatal report. The module and the segment come
 * from the file name without directories and extension, so the folder of the source does not
 * change them; the offset mixes function, line and column. The address is a computed label, not a
 * place in memory.
 */
#include "console/error_location.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace spiraldo {

namespace {

std::string_view file_stem(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    const std::size_t dot = path.find('.');
    if (dot != std::string_view::npos) path = path.substr(0, dot);
    return path;
}

std::uint32_t fnv1a(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

std::string location_module(const std::source_location& where) {
    std::string module;
    // "line_editor" becomes "LINE_EDI", and "console" becomes "CONSOLE" with one blank added
    // below.
    for (char c : file_stem(where.file_name())) {
        if (module.size() == 8) break;
        module += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    module.resize(8, ' ');
    return module;
}

std::string location_address(const std::source_location& where) {
    // The segment names the module, the offset the place within it.
    const std::uint32_t segment = fnv1a(file_stem(where.file_name())) & 0xFFFFu;
    const std::uint32_t offset =
        (fnv1a(where.function_name()) + where.line() * 16u + where.column()) & 0xFFFFu;
    // Both masks limit the values to four hex digits: 4 + 1 + 4 and the terminator fill these 10
    // exactly.
    char text[10];
    std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(segment), static_cast<unsigned>(offset));
    return text;
}

}  // namespace spiraldo
