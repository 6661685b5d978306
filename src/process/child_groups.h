#pragma once
// The process groups of the program's children that must not outlive it (a
// print command and its guard): every way out of the program kills them
// first, the signals that end it at once included, so that no spooler takes
// the end of its input for the end of a report.

#include <sys/types.h>

#include <cstddef>

namespace spiraldo {

// At most this many at once; one more is not noted (false).
constexpr std::size_t max_child_groups = 8;

bool note_child_group(pid_t group);
// Before the group's leader is reaped, after which its number may be another's.
void forget_child_group(pid_t group);
bool child_group_noted(pid_t group);
std::size_t child_groups_noted();
// SIGKILL to every group noted. Async-signal-safe.
void kill_child_groups();

}  // namespace spiraldo
