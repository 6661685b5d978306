#pragma once
// A folder of the test's own, made fresh under the system's temporary folder
// and removed with everything in it when the test lets go of it.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "harness/watchdog.h"

namespace spiraldo::testing {

// The bytes of a file; empty when it cannot be read.
inline std::string file_contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TemporaryFolder {
public:
    // Named spiraldo-<purpose>-XXXXXX; made() says whether it could be.
    explicit TemporaryFolder(const std::string& purpose) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("spiraldo-" + purpose + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        path_ = pattern;
        watch_folder(pattern);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!made()) return;
        std::filesystem::remove_all(path_, ignored);
        folder_removed(path_.string());
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool made() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace spiraldo::testing
