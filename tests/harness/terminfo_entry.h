#pragma once
// Whether a terminfo entry is installed where ncurses looks for it. The
// basic entries (xterm, screen, linux, rxvt-unicode, ...) come with every
// Debian system (ncurses-base); older terminals such as adm3a, hz1500 and
// apollo come with ncurses-term, and a test of one of them is skipped, with
// that reason, where it is missing.

#include <string>
#include <vector>

#include "harness/process.h"

namespace spiraldo::testing {

inline bool terminfo_entry_installed(const std::string& name) {
    // infocmp comes with ncurses-bin, which every Debian system has.
    return run_shell("infocmp '" + name + "' >/dev/null 2>&1").status == 0;
}

// Compiles with tic into folder the entry name: the installed entry base
// with the capabilities of changes ("cup=\\E[%p1%s;%p2%dH", each one line
// of terminfo source) in place of its own. The output of tic when it fails.
inline ProcessResult compile_changed_entry(const std::string& folder, const std::string& name, const std::string& base,
                                           const std::vector<std::string>& changes) {
    std::string edits = " -e '1s/.*/" + name + "|" + base + " changed,/'";
    std::string added;
    for (const std::string& change : changes) {
        edits += " -e '/^[[:space:]]*" + change.substr(0, change.find('=')) + "=/d'";
        added += "\t" + change + ",\n";
    }
    const std::string source = shell_quoted(folder + "/" + name + ".source");
    return run_shell("{ infocmp -1 -x " + shell_quoted(base) + " | sed -e '/^#/d' | sed" + edits + "; printf '%s' " +
                     shell_quoted(added) + "; } > " + source + " && tic -x -o " + shell_quoted(folder) + " " + source +
                     " 2>&1");
}

inline std::string missing_entry_reason(const std::string& name) {
    return "no terminfo entry for " + name + " (Debian package ncurses-term)";
}

}  // namespace spiraldo::testing
