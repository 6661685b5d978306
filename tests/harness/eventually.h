#pragma once
// The one bounded wait of the tests: a condition tried every few
// milliseconds until it holds or the time is up. Nothing a test waits for
// takes long on a sound program; the bound only keeps a broken one from
// hanging the suite, and is generous: a machine shared by several full
// suites at once may take seconds for what takes milliseconds alone.

#include <chrono>
#include <thread>

namespace spiraldo::testing {

inline constexpr std::chrono::seconds eventually_limit{60};

template <typename Condition>
bool eventually(Condition condition, std::chrono::steady_clock::duration limit = eventually_limit,
                std::chrono::milliseconds step = std::chrono::milliseconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

}  // namespace spiraldo::testing
