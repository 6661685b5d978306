#pragma once
// Writing all of some bytes to a descriptor, the one loop of the terminal's
// writes. A descriptor left non-blocking (by a program that crashed) says
// when it is full: the loop waits for room and goes on, so nothing is
// dropped. Async-signal-safe, as the handlers that give the terminal back
// write with it: the wait is a plain poll, not the process's one wait.
// (The printer's writes are apart, in printer/device_write.h: they give up
// after a timeout and look at the keys while they wait.)

#include <cstddef>

namespace spiraldo {

// Whether every byte went; false when the descriptor failed (the terminal is gone).
bool write_all(int fd, const char* bytes, std::size_t length);

}  // namespace spiraldo
