#pragma once
// The typical run as the tests expect to see it: menu 1, a primary power of
// 100 VA, the tap 220 closed by 0, a 12 V secondary that takes the proposed
// 7.4 A, then empty answers (the fill factor, the screen, the final wait).

#include <string>
#include <vector>

namespace spiraldo::testing {

// The figures of a single-phase report as the screen shows them.
struct SinglePhaseReport {
    const char* power;
    const char* core_section;
    const char* efficiency;
    std::vector<std::string> primary_rows;
    std::vector<std::string> secondary_rows;
    const char* window_area;
};

// Its rows on the screen from row 1, trailing blanks removed, up to the
// window area; the final wait stands two rows below.
inline std::vector<std::string> report_rows(const SinglePhaseReport& report) {
    std::vector<std::string> rows = {"",
                                     "CALCOLI RELATIVI AD UN TRASFORMATORE",
                                     "",
                                     std::string("MONOFASE DA VA =  ") + report.power,
                                     "",
                                     std::string("E SEZ.NUCLEO   =  ") + report.core_section + "  CMq",
                                     "",
                                     std::string("CON RENDIMENTO =  ") + report.efficiency,
                                     "",
                                     "PRIMARIO:"};
    rows.insert(rows.end(), report.primary_rows.begin(), report.primary_rows.end());
    rows.insert(rows.end(), {"", "SECONDARIO:"});
    rows.insert(rows.end(), report.secondary_rows.begin(), report.secondary_rows.end());
    rows.insert(rows.end(), {"", std::string("AREA FINESTRA LAMIERINO =  ") + report.window_area + "  CMq"});
    return rows;
}

// The report of the typical run on the screen, rows 1 to 16; the final wait
// stands on row 18.
inline const std::vector<std::string> typical_report_rows = report_rows(
    {"100", "11.5", ".895", {"V = 0 - 220     I = .45 A       Nr. spire = 841.7      Diam. Filo =  .44  mm"},
     {"V = 12  V       I = 7.4 A       Nr. spire = 46.8       Diam. Filo =  1.79  mm"}, "4"});

}  // namespace spiraldo::testing
