#pragma once
// The program held by a terminal that takes no more (its reader stopped):
// changes of window size, each of which draws the whole screen again, until
// the program stays in the wait that `held` tells, writing nothing.

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/types.h>

#include "harness/eventually.h"
#include "harness/process_watch.h"

namespace spiraldo::testing {

template <typename Held>
bool hold(pid_t pid, Held held) {
    using namespace std::chrono_literals;
    const auto still_held = [&] {
        if (!held(pid)) return false;
        const long written = characters_written(pid);
        std::this_thread::sleep_for(50ms);
        return held(pid) && characters_written(pid) == written;
    };
    for (int redrawing = 0; redrawing < 2000; ++redrawing) {
        if (still_held()) return true;
        const long written = characters_written(pid);
        ::kill(pid, SIGWINCH);
        eventually([&] { return characters_written(pid) > written || held(pid); }, 2s, 1ms);
    }
    return false;
}

}  // namespace spiraldo::testing
