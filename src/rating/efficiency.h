#pragma once
// The efficiency, taken from the built-in table by linear interpolation.

namespace spiraldo {

struct CalcState;

// Looks up lookup_power: sets efficiency (cut to thousandths) and leaves
// lookup_power times the efficiency found in lookup_power. Below 10 VA the
// efficiency is a flat 0.75 and lookup_power is left as it is.
void interpolate_efficiency(CalcState& state);

// Copies transformer_power into lookup_power, then interpolates.
void rating_efficiency(CalcState& state);

}  // namespace spiraldo
