#include "system/terminfo_entry.h"

// term.h defines capability names such as lines and columns as macros: it is
// kept to this file alone.
#include "system/curses_api.h"
#include <term.h>

namespace spiraldo {

bool terminfo_has_entry(const char* type, int fd) {
    int status = 0;
    if (setupterm(type, fd, &status) != OK) return false;
    del_curterm(cur_term);
    return true;
}

}  // namespace spiraldo
