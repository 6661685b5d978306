// The line-by-line form on a terminal whose type terminfo does not know:
// answers pasted at once are each taken, and every row of the dialogue is
// written once, though the terminal showed the answers before their
// questions came out.

#include <gtest/gtest.h>

#include <string>

#include "harness/eventually.h"
#include "harness/pseudo_terminal.h"

namespace spiraldo {
namespace {

using namespace testing;

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(LineByLine, AnswersPastedAtOnceGiveEachRowOnce) {
    PseudoTerminalRun run;
    run.terminal_type = "no-such-terminal";
    ProgramOnAPseudoTerminal program(run);
    ASSERT_TRUE(eventually([&] { return program.output().find("QUALE ?") != std::string::npos; }));
    ASSERT_TRUE(program.waits_for_keys());
    // The typical run to its report on the screen, pasted.
    program.type("1\r100\r220\r0\r12\r\r\r\r");
    ASSERT_TRUE(eventually([&] { return program.output().find("LAMIERINO") != std::string::npos; }))
        << program.output();
    ASSERT_TRUE(program.waits_for_keys());
    const std::string& written = program.output();
    for (const char* row : {"DARE I VALORI < ZERO SE INCOGNITI >", "POTENZA PRIMARIA =VA", "TENSIONI PRIMARIE",
                            "V 2 =", "TENSIONI-CORRENTI SECONDARIE", "A 1 =", "MOLTIPLICATORE", "STAMPANTE O VIDEO",
                            "AREA FINESTRA LAMIERINO"})
        EXPECT_EQ(count_of(written, row), 1u) << row << " in\n" << written;
    // The answers were all taken: the report is the typical run's.
    EXPECT_EQ(count_of(written, "V = 12  V       I = 7.4 A"), 1u) << written;
}

}  // namespace
}  // namespace spiraldo
