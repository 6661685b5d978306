#pragma once
// The working state of a calculation run: one record for the whole program,
// cleared at the start of every run.

#include <array>
#include <cstddef>
#include <string>

namespace spiraldo {

struct EfficiencyTable {
    static constexpr int rows = 17;
    std::array<float, rows + 1> va{};          // rows 1 to 17; row 0 stays 0
    std::array<float, rows + 1> efficiency{};
};

struct CalcState {
    EfficiencyTable efficiency_table;
    std::string answer_text;
    float three_phase = 0;
    float entered_power = 0;
    float transformer_power = 0;
    float entry_step = 0;
    float efficiency = 0;
    float core_section = 0;
    std::array<float, 11> primary_voltages{};
    float primary_end = 0;
    float secondary_power_sum = 0;
    std::array<float, 11> secondary_voltages{};
    std::array<float, 11> secondary_currents{};
    float line_current = 0;
    float lookup_power = 0;
    float turns_per_volt = 0;
    float fill_factor = 0;
    float section_voltage = 0;
    float winding_current = 0;
    float report_current = 0;
    float winding_voltage = 0;
    float turns = 0;
    float wire_diameter = 0;
    std::string reply_text;
    float copper_area = 0;
    std::string current_text;
    float pause_limit = 0;
};

// Every number and array element 0, every text empty, the table included.
void reset_calc_state(CalcState& state);

// Rows 1 to 17 of the built-in efficiency table.
void load_efficiency_table(CalcState& state);

// Menu choice 2 sets the flag to 1: a three-phase calculation.
inline bool is_three_phase(const CalcState& state) { return state.three_phase == 1; }

}  // namespace spiraldo
