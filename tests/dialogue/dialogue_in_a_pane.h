#pragma once
// The dialogue in a tmux pane: what is typed there as the keys it stands
// for, and the screen model that the same keys give, to compare the pane
// with; the start-up screen as the pane shows it.

#include <initializer_list>
#include <string>
#include <vector>

#include "app/main_sequence.h"
#include "dialogue/console_fixture.h"
#include "harness/tmux_pane.h"
#include "dialogue/start_up_screen.h"

namespace spiraldo::testing {

using Kind = Key::Kind;

// One thing typed: what tmux is told to send, and the keys it stands for.
struct Stroke {
    std::vector<std::string> tmux;
    std::vector<Key> keys;
};

inline Stroke text(const std::string& typed) {
    Stroke stroke{{"-l", typed}, {}};
    for (char c : typed) stroke.keys.push_back(Key::character(c));
    return stroke;
}

inline Stroke named(const std::string& name, Kind kind) { return {{name}, {Key::of(kind)}}; }

// Keys that reach the program together, as a paste does; a carriage return is Enter.
inline Stroke pasted(const std::string& typed) {
    Stroke stroke{{"-l", typed}, {}};
    for (char c : typed) stroke.keys.push_back(c == '\r' ? Key::of(Kind::enter) : Key::character(c));
    return stroke;
}

const Stroke enter = named("Enter", Kind::enter);
const Stroke backspace = named("BSpace", Kind::backspace);  // DEL
const Stroke control_h = named("C-h", Kind::backspace);
const Stroke left = named("Left", Kind::left);
const Stroke right = named("Right", Kind::right);
const Stroke home = named("Home", Kind::home);
const Stroke end = named("End", Kind::end);
const Stroke del = named("DC", Kind::del);
const Stroke function_key = named("F1", Kind::other);

// The screen model after the program has taken these keys.
inline Picture model_after(const std::vector<Stroke>& strokes) {
    ConsoleFixture fixture;
    for (const Stroke& stroke : strokes)
        for (const Key& key : stroke.keys) fixture.keyboard.press(key);
    run_program(fixture.state, fixture.console);  // ends where the keys run out
    Picture picture;
    for (int row = 1; row <= ScreenModel::rows; ++row) picture.rows.push_back(fixture.screen.trimmed_row(row));
    picture.cursor_row = fixture.screen.row();
    picture.cursor_column = fixture.screen.column();
    return picture;
}

// The program in a pane, with what was typed into it kept to compare the
// pane with the model.
class Pane : public TmuxPane {
public:
    using TmuxPane::TmuxPane;

    void send(const Stroke& stroke) {
        send_keys(stroke.tmux);
        sent_.push_back(stroke);
    }
    void send(std::initializer_list<Stroke> strokes) {
        for (const Stroke& stroke : strokes) send(stroke);
    }
    const std::vector<Stroke>& sent() const { return sent_; }
    ::testing::AssertionResult shows_model() const { return shows(model_after(sent_)); }

private:
    std::vector<Stroke> sent_;
};

inline Picture start_up_screen() {
    Picture picture;
    picture.rows = start_up_rows;
    picture.rows.resize(ScreenModel::rows);
    picture.cursor_row = 14;
    picture.cursor_column = 22;
    return picture;
}

}  // namespace spiraldo::testing
