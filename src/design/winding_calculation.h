#pragma once
// The two computations the report rests on: one winding's wire and turns,
// and the primary taps put in ascending order.

namespace spiraldo {

struct CalcState;

// From winding_current and winding_voltage (with turns_per_volt and
// fill_factor set): wire_diameter cut to hundredths of a millimetre, turns cut
// to tenths, and diameter squared times turns times fill factor added to
// copper_area.
void calculate_winding(CalcState& state);

// Puts primary_voltages 1 to primary_end into ascending order in place, by
// exchanging neighbours; element 0 and the elements above primary_end stay.
void order_primary_taps(CalcState& state);

}  // namespace spiraldo
