#pragma once
// The typical run of the sample session typed into a tmux pane, the pane
// compared with the model at each step.

#include <gtest/gtest.h>

#include "dialogue/dialogue_in_a_pane.h"
#include "dialogue/typical_run_screens.h"

namespace spiraldo::testing {

// What the pane shows at the end of the report: the final wait.
inline Picture typical_report_picture() {
    Picture waiting;
    waiting.rows = typical_report_rows;
    waiting.rows.resize(ScreenModel::rows);
    waiting.cursor_row = 18;
    waiting.cursor_column = 1;
    return waiting;
}

// The typical run up to its report, at the final wait; the pane shows the
// start-up screen when called.
inline void reach_the_typical_report(Pane& pane) {
    // Single-phase, 100 VA, the tap 220 closed by 0, a secondary of 12 V whose
    // proposed 7.4 A is taken with an empty answer.
    pane.send({text("1"), enter, text("100"), enter});
    ASSERT_TRUE(pane.shows_row(8, "POTENZA PRIMARIA =VA 100"));
    pane.send({text("220"), enter, text("0"), enter, text("12"), enter});
    ASSERT_TRUE(pane.shows_row(22, "A 1 = 7.4"));
    ASSERT_TRUE(pane.shows_model());
    // After the short pause, the fill factor with 1.3 offered, then the output question.
    pane.send(enter);
    ASSERT_TRUE(pane.shows_row(1, "MOLTIPLICATORE CALCOLO INGOMBRO  AVVOLGIMENTI   <1.2 - 3>= 1.3"));
    pane.send(enter);
    ASSERT_TRUE(pane.shows_row(3, "STAMPANTE O VIDEO ? <S/V>"));
    pane.send(enter);
    ASSERT_TRUE(pane.shows(typical_report_picture()));
    ASSERT_TRUE(pane.shows_model());
}

// The typical run to its report and back to the menu, as the model has it
// at each step; the pane shows the start-up screen when called.
inline void expect_the_typical_run(Pane& pane) {
    reach_the_typical_report(pane);
    if (::testing::Test::HasFatalFailure()) return;
    // An empty line at the final wait: the title and the menu on a cleared screen.
    pane.send(enter);
    ASSERT_TRUE(pane.shows(start_up_screen()));
}

}  // namespace spiraldo::testing
