#pragma once
// Whether a terminfo entry is installed where ncurses looks for it. The
// basic entries (xterm, screen, linux, rxvt-unicode, ...) come with every
// Debian system (ncurses-base); older terminals such as adm3a, hz1500 and
// apollo come with ncurses-term, and a test of one of them is skipped, with
// that reason, where it is missing.

#include <string>

#include "harness/process.h"

namespace spiraldo::testing {

inline bool terminfo_entry_installed(const std::string& name) {
    // infocmp comes with ncurses-bin, which every Debian system has.
    return run_shell("infocmp '" + name + "' >/dev/null 2>&1").status == 0;
}

inline std::string missing_entry_reason(const std::string& name) {
    return "no terminfo entry for " + name + " (Debian package ncurses-term)";
}

}  // namespace spiraldo::testing
