#pragma once

namespace spiraldo {

struct CalcState;
class Console;

// Up to nine secondary windings with the power budget; derives the rating
// from the windings when it was not given.
void enter_secondary_windings(CalcState& state, Console& console);

// The current of winding k (1 to 9, its voltage above 0): typed freely while
// the rating is to be found, otherwise proposed from the power still
// available. True when the list is complete: the proposal was accepted with
// an empty answer, or no power is left and the winding is dropped.
bool ask_secondary_current(CalcState& state, Console& console, int k);

}  // namespace spiraldo
