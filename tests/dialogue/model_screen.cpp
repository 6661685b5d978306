// Types the bytes of standard input into the program's engine, as plain text
// mode takes them, and writes the screen model as it stands when the keys
// have run out: its rows with trailing blanks removed, the empty rows at the
// bottom left out. The browser build's tests hold the page's grid against it.
//   spiraldo_model_screen < KEYS

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "dialogue/session_watch.h"

int main() {
    std::cin >> std::noskipws;
    const std::string bytes{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    const spiraldo::testing::SessionResult result = spiraldo::testing::run_watched_session(bytes);
    // The transcript ends with the last screen: all 25 rows, then a form feed line.
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = result.transcript.find('\n', at)) != std::string::npos; at = end + 1)
        lines.emplace_back(result.transcript, at, end - at);
    lines.pop_back();
    lines.erase(lines.begin(), lines.end() - spiraldo::ScreenModel::rows);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string screen;
    for (const std::string& line : lines) screen += line + "\n";
    std::fwrite(screen.data(), 1, screen.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
