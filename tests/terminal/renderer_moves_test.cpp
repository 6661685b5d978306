// The renderer's small moves and the last cell of the window: a move of one
// column left is one byte, a move to the start of the next row goes through
// a carriage return, and the bottom-right cell written by inserting is known
// for what it holds afterwards; each drawn onto the replaying terminal.

#include <gtest/gtest.h>

#include <string>

#include "capability_sets.h"
#include "console/screen.h"
#include "replayed_drawing.h"
#include "terminal/terminal_renderer.h"

namespace spiraldo {
namespace {

using testing::ansi_capabilities;
using testing::ReplayedRenderer;

// The bytes of one drawing, once the renderer knows the window, checked on
// the replaying terminal.
class Drawings {
public:
    explicit Drawings(const TerminalCapabilities& capabilities, int lines = 25)
        : renderer_(capabilities), replayed_(capabilities, lines, ScreenModel::columns), lines_(lines) {}
    // Draws the model on both; the bytes of the renderer.
    std::string draw(const ScreenModel& model) {
        std::string bytes;
        renderer_.draw(&model, lines_, ScreenModel::columns, bytes);
        EXPECT_EQ(replayed_.draw(&model), "");
        return bytes;
    }

private:
    TerminalRenderer renderer_;
    ReplayedRenderer replayed_;
    int lines_;
};

// Bytes as they can be read in a message.
std::string printable(const std::string& bytes) {
    std::string text;
    for (const char c : bytes) text += c == '\x1b' ? std::string("\\E") : c == '\r' ? std::string("\\r") : std::string(1, c);
    return text;
}

// The answer "12" after a prompt on row 14, drawn.
ScreenModel an_answer_drawn(Drawings& drawings) {
    ScreenModel model;
    model.move_cursor(14, 11);
    model.write("QUALE ?   12");
    drawings.draw(model);
    return model;
}

TEST(RendererMoves, OneColumnLeftIsCub1) {
    Drawings drawings(ansi_capabilities());
    ScreenModel model = an_answer_drawn(drawings);
    // Left.
    model.move_cursor(14, 22);
    EXPECT_EQ(drawings.draw(model), "\b");
}

TEST(RendererMoves, TheEchoOfBackspaceIsABlankBetweenTwoStepsBack) {
    Drawings drawings(ansi_capabilities());
    ScreenModel model = an_answer_drawn(drawings);
    model.set_cell(14, 22, ' ');
    model.move_cursor(14, 22);
    EXPECT_EQ(drawings.draw(model), "\b \b");
}

TEST(RendererMoves, TheStartOfTheNextRowIsReachedThroughACarriageReturn) {
    Drawings drawings(ansi_capabilities());
    ScreenModel model = an_answer_drawn(drawings);
    model.new_line();
    const std::string bytes = drawings.draw(model);
    EXPECT_NE(bytes.find('\r'), std::string::npos) << printable(bytes);
    EXPECT_LT(bytes.size(), std::string("\x1b[15;1H").size()) << printable(bytes);
}

// On a terminal whose margins cannot be switched off, the last cell of a
// window of 24 rows is written by writing its character into column 79 and
// inserting the old one before it. Column 79 then holds the old character
// again, and a change of it to the corner's character must be drawn.
class CornerByInsertion : public ::testing::TestWithParam<testing::SparseCase> {};

TEST_P(CornerByInsertion, LeavesColumnSeventyNineKnownForWhatItHolds) {
    Drawings drawings(GetParam().capabilities, 24);
    ScreenModel model;
    model.set_cell(24, 79, 'a');
    drawings.draw(model);
    model.set_cell(24, 80, 'Z');
    drawings.draw(model);
    model.set_cell(24, 79, 'Z');
    drawings.draw(model);
    model.set_cell(24, 80, ' ');
    drawings.draw(model);
}

std::vector<testing::SparseCase> corner_by_insertion_sets() {
    std::vector<testing::SparseCase> sets;
    for (const testing::SparseCase& c : testing::sparse_cases)
        if (std::string(c.label).rfind("no_rmam", 0) == 0) sets.push_back(c);
    return sets;
}

INSTANTIATE_TEST_SUITE_P(Capabilities, CornerByInsertion, ::testing::ValuesIn(corner_by_insertion_sets()),
                         [](const ::testing::TestParamInfo<testing::SparseCase>& c) {
                             return std::string(c.param.label);
                         });

}  // namespace
}  // namespace spiraldo
