#pragma once
// The start-up screen of every run, as the tests expect to see it.

#include <string>
#include <vector>

namespace spiraldo::testing {

// Rows 1 to 14 with an empty default, trailing blanks removed; the rows
// below are empty.
inline const std::vector<std::string> start_up_rows = {
    "",
    "   **SPIRALDO by ZEFIRANTO**",
    "",
    "",
    "                 M E N U",
    "",
    "",
    "          <1> CALCOLI TRASF.MONOFASE",
    "",
    "          <2> CALCOLI TRASF.TRIFASE",
    "",
    "          <3> FINE",
    "",
    "          QUALE ?",
};

// Rows 1 to 13 as plain text mode writes them, each ended by a newline.
inline std::string start_up_text_above_the_question() {
    std::string text;
    for (std::size_t row = 0; row + 1 < start_up_rows.size(); ++row) text += start_up_rows[row] + "\n";
    return text;
}

}  // namespace spiraldo::testing
