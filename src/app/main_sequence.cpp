#include "app/main_sequence.h"

#include "app/start_run.h"
#include "console/console.h"
#include "design/prepare_report.h"
#include "design/report.h"
#include "rating/rating_entry.h"
#include "state/calc_state.h"
#include "windings/primary_taps.h"
#include "windings/secondary_windings.h"

namespace spiraldo {

void run_calculation(CalcState& state, Console& console) {
    // Each rating question is its own recovery point while it is asked.
    enter_rating(state, console);

    // From the primary taps on, a run error anywhere in the rest of the run
    // abandons what is under way and starts the taps again at row 14.
    for (;;) {
        try {
            enter_primary_taps(state, console);
            enter_secondary_windings(state, console);
            const ReportDevice device = prepare_report(state, console);
            write_report(state, console, device);
            return;
        } catch (const RunError&) {
            continue;
        }
    }
}

int run_program(CalcState& state, Console& console) {
    try {
        for (;;) {
            start_run(state, console);
            run_calculation(state, console);
        }
    } catch (const ProgramEnd&) {
        // Choice 3: the screen is already cleared.
    } catch (const InputEnded&) {
        // No more keys: the program ends as after choice 3, leaving the screen.
    } catch (const BreakKeyPressed&) {
        console.report_break();
    } catch (const RunError& error) {
        // No recovery point was set.
        console.report_fatal_error(error);
    }
    console.finish();
    return 0;
}

}  // namespace spiraldo
