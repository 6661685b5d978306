#pragma once
// The typical run as the tests expect to see it: menu 1, a primary power of
// 100 VA, the tap 220 closed by 0, a 12 V secondary that takes the proposed
// 7.4 A, then empty answers (the fill factor, the screen, the final wait).

#include <string>
#include <vector>

namespace spiraldo::testing {

// The report on the screen, rows 1 to 16, trailing blanks removed; the final
// wait stands on row 18.
inline const std::vector<std::string> typical_report_rows = {
    "",
    "CALCOLI RELATIVI AD UN TRASFORMATORE",
    "",
    "MONOFASE DA VA =  100",
    "",
    "E SEZ.NUCLEO   =  11.5  CMq",
    "",
    "CON RENDIMENTO =  .895",
    "",
    "PRIMARIO:",
    "V = 0 - 220     I = .45 A       Nr. spire = 841.7      Diam. Filo =  .44  mm",
    "",
    "SECONDARIO:",
    "V = 12  V       I = 7.4 A       Nr. spire = 46.8       Diam. Filo =  1.79  mm",
    "",
    "AREA FINESTRA LAMIERINO =  4  CMq",
};

}  // namespace spiraldo::testing
