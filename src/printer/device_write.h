#pragma once
// Writing to a printer's descriptor opened without blocking: all of the bytes,
// however few the device takes at a time, waiting for room no longer than a
// timeout without progress.

#include <chrono>
#include <functional>
#include <string_view>

namespace spiraldo {

// Gives 0 once every byte is written, otherwise the errno of the failure:
// ETIMEDOUT when the device took nothing for the whole timeout. check runs
// before every try, also while waiting for room, and may raise; the waits
// for room also watch keys (-1: none), so that check sees a key at once.
int write_to_device(int fd, std::string_view bytes, std::chrono::milliseconds timeout, int keys,
                    const std::function<void()>& check);

}  // namespace spiraldo
