/*
 * Keeps a fixed table of process group numbers in atomics, so that a signal handler can walk it
 * and kill the groups without taking a lock.
 */
#include "process/child_groups.h"

#include <atomic>
#include <csignal>

namespace spiraldo {

namespace {

// 0 where no group is noted. Lock-free, for the signal handlers.
std::atomic<pid_t> groups[max_child_groups];
static_assert(std::atomic<pid_t>::is_always_lock_free, "a signal handler reads the child groups");

}  // namespace

bool note_child_group(pid_t group) {
    if (group <= 0) return false;
    for (auto& slot : groups) {
        pid_t free = 0;
        // Takes the slot only if it still holds 0, so an entry noted at the same moment is not
        // overwritten.
        if (slot.compare_exchange_strong(free, group)) return true;
    }
    return false;
}

void forget_child_group(pid_t group) {
    if (group <= 0) return;
    for (auto& slot : groups) {
        pid_t noted = group;
        slot.compare_exchange_strong(noted, 0);
    }
}

bool child_group_noted(pid_t group) {
    for (const auto& slot : groups)
        if (group > 0 && slot.load() == group) return true;
    return false;
}

std::size_t child_groups_noted() {
    std::size_t count = 0;
    for (const auto& slot : groups)
        if (slot.load() > 0) ++count;
    return count;
}

void kill_child_groups() {
    // A negative number reaches the whole group; 0 would reach the caller's own group, so free
    // slots are passed over.
    for (const auto& slot : groups)
        if (const pid_t group = slot.load(); group > 0) ::kill(-group, SIGKILL);
}

}  // namespace spiraldo
