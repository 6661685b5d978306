#include "state/calc_state.h"

namespace spiraldo {

namespace {

struct TableRow {
    float va;
    float efficiency;
};

// Rated power in VA and efficiency; the powers rise strictly from row to row.
constexpr TableRow built_in_table[EfficiencyTable::rows] = {
    {10.0f, 0.8f},    {12.0f, 0.81f},  {14.0f, 0.82f},  {16.0f, 0.83f},  {20.0f, 0.84f},
    {25.0f, 0.85f},   {30.0f, 0.86f},  {40.0f, 0.87f},  {50.0f, 0.88f},  {75.0f, 0.89f},
    {100.0f, 0.9f},   {200.0f, 0.91f}, {300.0f, 0.92f}, {450.0f, 0.93f}, {800.0f, 0.94f},
    {2000.0f, 0.945f}, {2100.0f, 0.946f},
};

}  // namespace

void reset_calc_state(CalcState& state) { state = CalcState{}; }

void load_efficiency_table(CalcState& state) {
    for (int row = 1; row <= EfficiencyTable::rows; ++row) {
        state.efficiency_table.va[row] = built_in_table[row - 1].va;
        state.efficiency_table.efficiency[row] = built_in_table[row - 1].efficiency;
    }
}

}  // namespace spiraldo
