#include "design/report.h"

#include <algorithm>
#include <cmath>

#include "design/winding_calculation.h"
#include "state/calc_state.h"
#include "state/number.h"

namespace spiraldo {

namespace {

// The texts that differ between the screen and the printer.
struct DeviceTexts {
    const char* three_phase_word;
    const char* single_phase_word;
    const char* power_label;
    const char* section_label;
    const char* column_label;
    const char* diameter_label;
};

constexpr DeviceTexts screen_texts{"TRIFASE ", "MONOFASE", " DA VA = ", "E SEZ.NUCLEO  ", "DI UNA COLONNA",
                                   "Diam. Filo = "};
constexpr DeviceTexts printer_texts{" TRIFASE", " MONOFASE", " DA VA= ", "E SEZ.NUCLEO", " DI UNA COLONNA",
                                    "Diametro Filo = "};

constexpr const char* phase_values = "(V e A di fase)";

class ReportWriter {
public:
    ReportWriter(CalcState& state, Console& console, ReportDevice device)
        : s_(state),
          console_(console),
          device_(device),
          texts_(device == ReportDevice::printer ? printer_texts : screen_texts),
          three_phase_(is_three_phase(state)) {}

    void write() {
        heading();
        primary_sections();
        secondary_windings();
        window_area();
        end();
    }

private:
    bool on_screen() const { return device_ == ReportDevice::screen; }
    void text(const char* t) { console_.print_text(t, device_); }
    void number(float value) { console_.print_number(value, device_); }
    void end_line() { console_.end_line(device_); }
    // The screen columns of the winding items. The cursor moves on the screen
    // for a printer report as well, where nothing is written.
    void column(int c) { console_.set_cursor_column(c); }

    void heading() {
        console_.clear_for_report();
        end_line();
        text("CALCOLI RELATIVI AD UN TRASFORMATORE");
        end_line();
        end_line();

        if (three_phase_) {
            text(texts_.three_phase_word);
            // The heading and the primary currents use the power of all three columns.
            store(s_.transformer_power, Wide{s_.transformer_power} * 3);
        } else {
            text(texts_.single_phase_word);
        }
        text(texts_.power_label);
        number(s_.transformer_power);
        end_line();
        end_line();

        text(texts_.section_label);
        if (three_phase_) {
            if (on_screen()) end_line();
            text(texts_.column_label);
        }
        if (on_screen()) {
            text(" = ");
            number(s_.core_section);
            text(" CMq");
        } else {
            text(" =CMq ");
            number(s_.core_section);
        }
        end_line();
        end_line();

        text("CON RENDIMENTO = ");
        number(s_.efficiency);
        end_line();
        end_line();

        text("PRIMARIO:");
        if (three_phase_) text(phase_values);
        end_line();
    }

    void primary_sections() {
        auto& taps = s_.primary_voltages;
        const int end = static_cast<int>(std::clamp(std::lround(s_.primary_end), 0L, 10L));
        order_primary_taps(s_);
        // Every tap is above 5, so the ordering has put the value that closed
        // the list (or the 0 after nine taps) first. That value only ends the
        // list: the lowest section is measured from 0 V whatever was typed.
        if (end >= 2) taps[1] = 0;

        for (int i = end; i >= 1; --i) {
            const float upper = taps[static_cast<std::size_t>(i)];
            const float lower = taps[static_cast<std::size_t>(i - 1)];
            if (upper == 0) break;
            store(s_.section_voltage, Wide{upper} - lower);
            // The current of a section comes from its upper tap.
            store(s_.winding_current, divide(s_.transformer_power, upper));
            if (three_phase_) store(s_.winding_current, Wide{s_.winding_current} / (sqrt3() * 3));
            store(s_.report_current, 1000 * Wide{s_.winding_current});
            store(s_.report_current, floor_of(Wide{s_.report_current} / 10) / 100);
            s_.winding_voltage = s_.section_voltage;
            calculate_winding(s_);

            text("V =");
            number(lower);
            text("-");
            number(upper);
            winding_items(s_.report_current);
        }
    }

    void secondary_windings() {
        end_line();
        text("SECONDARIO:");
        if (three_phase_) {
            text(phase_values);
            end_line();
        }
        end_line();

        for (std::size_t i = 1; i <= 9; ++i) {
            // A negative closing voltage ends the list as 0 does.
            if (s_.secondary_voltages[i] <= 0) break;
            s_.winding_current = s_.secondary_currents[i];
            s_.winding_voltage = s_.secondary_voltages[i];
            calculate_winding(s_);
            // Two per cent more turns, cut to a tenth; copper_area already
            // holds the winding with the turns before this.
            store(s_.turns, Wide{s_.turns} * 1.02f);
            store(s_.turns, floor_of(Wide{s_.turns} * 10) / 10);

            text("V =");
            number(s_.secondary_voltages[i]);
            text(" V");
            if (!on_screen()) console_.print_spaces(5, device_);
            winding_items(s_.secondary_currents[i]);
        }
    }

    // Current, turns and diameter: at columns 17, 33 and 56 on the screen,
    // writing over whatever already reaches there; one after another on paper.
    void winding_items(float current) {
        column(17);
        text("I =");
        number(current);
        text("A");
        column(33);
        text("Nr. spire =");
        number(s_.turns);
        column(56);
        text(texts_.diameter_label);
        number(s_.wire_diameter);
        text(" mm");
        end_line();
    }

    void window_area() {
        end_line();
        text("AREA FINESTRA LAMIERINO ");
        text("= ");
        // mm2 to cm2, cut to a tenth; doubled for three phases after the cut.
        float area = to_float(Wide{s_.copper_area} / 100);
        area = to_float(floor_of(Wide{area} * 10) / 10);
        if (three_phase_) area = to_float(2 * Wide{area});
        number(area);
        text(" CMq");
        end_line();
        end_line();
    }

    void end() {
        if (on_screen()) {
            s_.answer_text = console_.ask_text("");
        } else {
            end_line();
            end_line();
            // The report is one job, handed over here, so that a job that
            // fails is a fault of this report.
            console_.end_printer_report();
        }
    }

    CalcState& s_;
    Console& console_;
    ReportDevice device_;
    const DeviceTexts& texts_;
    bool three_phase_;
};

}  // namespace

void write_report(CalcState& state, Console& console, ReportDevice device) {
    // An abandoned report leaves the figures of the next one as they were.
    const float power_before = state.transformer_power;
    const float area_before = state.copper_area;
    try {
        ReportWriter(state, console, device).write();
    } catch (const RunError& error) {
        state.transformer_power = power_before;
        state.copper_area = area_before;
        if (device == ReportDevice::printer) {
            // The job is abandoned, and the screen, which the report left
            // empty, says on its first row why nothing was printed.
            console.close_printer();
            console.set_cursor(1, 1);
            console.print_line(error.text());
        }
        throw;
    }
}

}  // namespace spiraldo
