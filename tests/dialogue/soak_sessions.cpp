// Writes the soak's sessions into a folder, one file a session named by its
// seed (SEED.keys), for the tests that type them into the built programs.
//   spiraldo_soak_sessions FOLDER

#include <cstdio>
#include <string>

#include "dialogue/session_maker.h"

int main(int argc, char* argv[]) {
    using namespace spiraldo::testing;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (int block = 0; block < soak_blocks; ++block) {
        for (int session = 0; session < sessions_per_block; ++session) {
            const std::uint64_t seed = soak_seed(block, session);
            const std::string bytes = SessionMaker(seed).make();
            const std::string path = std::string(argv[1]) + "/" + std::to_string(seed) + ".keys";
            std::FILE* file = std::fopen(path.c_str(), "wb");
            if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
                std::fclose(file) != 0) {
                std::perror(path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
