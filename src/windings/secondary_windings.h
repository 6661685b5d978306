#pragma once

namespace spiraldo {

struct CalcState;
class Console;

// Up to nine secondary windings with the power budget; derives the rating
// from the windings when it was not given.
void enter_secondary_windings(CalcState& state, Console& console);

}  // namespace spiraldo
