#include "design/winding_calculation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "state/calc_state.h"
#include "state/number.h"

namespace spiraldo {

void calculate_winding(CalcState& s) {
    // 0.66 mm times the square root of the current in amperes, cut down to a
    // whole hundredth.
    store(s.wire_diameter, square_root(s.winding_current) * 660);
    store(s.wire_diameter, floor_of(Wide{s.wire_diameter} / 10) / 100);

    store(s.turns, Wide{s.winding_voltage} * s.turns_per_volt * 100);
    store(s.turns, floor_of(Wide{s.turns} / 10) / 10);

    // The cut diameter and the cut turns.
    store(s.copper_area, Wide{s.wire_diameter} * s.wire_diameter * s.turns * s.fill_factor + s.copper_area);
}

void order_primary_taps(CalcState& s) {
    // primary_end is 2 to 10 as the tap entry leaves it; the array ends at 10.
    const int n = static_cast<int>(std::clamp(std::lround(s.primary_end), 0L, 10L));
    auto& v = s.primary_voltages;
    for (int pass = 1; pass <= n - 1; ++pass) {
        bool exchanged = false;
        for (int i = 1; i <= n - pass; ++i) {
            // Equal neighbours are exchanged too, and count as an exchange.
            if (!(v[i] < v[i + 1])) {
                std::swap(v[i], v[i + 1]);
                exchanged = true;
            }
        }
        if (!exchanged) return;
    }
}

}  // namespace spiraldo
