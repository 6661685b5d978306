#pragma once
// What plain text mode writes for the typical run (menu 1, 100 VA, the tap
// 220 closed by 0, a 12 V secondary taking the current offered), screen by
// screen, and the bytes of its report on the printer.

#include <string>

#include "dialogue/start_up_screen.h"
#include "dialogue/typical_run.h"

namespace spiraldo::testing {

inline std::string menu_screen(const char* choice) {
    return start_up_text_above_the_question() + "          QUALE ?    " + choice + "\n\f\n";
}

// The taps and the secondary as the typical run answers them, from row 15 on.
inline const std::string taps_and_windings_rows =
    "TENSIONI PRIMARIE < ZERO PER FINIRE >\n"
    "\n"
    "V 1 = 220\n"
    "V 2 = 0\n"
    "TENSIONI-CORRENTI SECONDARIE <0=FINE>\n"
    "\n"
    "V 1 = 12\n"
    "A 1 = 7.4\n";

inline const std::string rating_and_windings_screen =
    "\n"
    "\n"
    "DARE I VALORI < ZERO SE INCOGNITI >\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "POTENZA PRIMARIA =VA 100\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "\n" +
    taps_and_windings_rows + "\f\n";

inline std::string fill_factor_screen(const char* device_answer) {
    return "MOLTIPLICATORE CALCOLO INGOMBRO  AVVOLGIMENTI   <1.2 - 3>= 1.3\n"
           "\n"
           "STAMPANTE O VIDEO ? <S/V>" +
           std::string(device_answer) + "\n\f\n";
}

// The report as plain text mode writes it when the final wait's answer
// clears the screen.
inline const std::string report_screen = [] {
    std::string text;
    for (const std::string& row : typical_report_rows) text += row + "\n";
    return text + "\f\n";
}();

inline const std::string report_bytes =
    "\r\n"
    "CALCOLI RELATIVI AD UN TRASFORMATORE\r\n"
    "\r\n"
    " MONOFASE DA VA=  100 \r\n"
    "\r\n"
    "E SEZ.NUCLEO =CMq  11.5 \r\n"
    "\r\n"
    "CON RENDIMENTO =  .895 \r\n"
    "\r\n"
    "PRIMARIO:\r\n"
    "V = 0 - 220 I = .45 ANr. spire = 841.7 Diametro Filo =  .44  mm\r\n"
    "\r\n"
    "SECONDARIO:\r\n"
    "V = 12  V     I = 7.4 ANr. spire = 46.8 Diametro Filo =  1.79  mm\r\n"
    "\r\n"
    "AREA FINESTRA LAMIERINO =  4  CMq\r\n"
    "\r\n"
    "\r\n"
    "\r\n";

// Menu 1, 100 VA, tap 220 closed by 0, a 12 V secondary taking the proposal.
inline const std::string typical_entries = "1\\n100\\n220\\n0\\n12\\n\\n";

// The screen after a run error has abandoned a report on the printer and
// the taps have been asked again: the error's message on row 1, the taps
// from row 14 on, written over the empty screen of the printer report.
inline std::string recovered_screen(const std::string& message) {
    return message + "\n" + std::string(13, '\n') + taps_and_windings_rows + "\f\n";
}

}  // namespace spiraldo::testing
