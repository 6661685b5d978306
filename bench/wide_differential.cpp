// The long run of the comparison of the software extended type with the
// x87's long double: ROUNDS rounds (10^8 unless told), each of them every
// operation and conversion once, shared among THREADS threads (4 unless
// told), each thread with operands of its own seed.
//   spiraldo_wide_differential [ROUNDS [THREADS [SEED]]]
// Exits with 0 when every result agreed, 1 at the first mismatches.

#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "wide_differential.h"

int main(int argc, char** argv) {
    using namespace spiraldo::differential;
    if (!native_is_x87) {
        std::puts("long double is not the x87's here: nothing to compare with");
        return 0;
    }
    const unsigned long long rounds = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000000ULL;
    const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 4;
    const unsigned long long seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    if (threads == 0) return 2;
    std::vector<Report> reports(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            Operands operands(seed * 1000003 + t);
            const unsigned long long share = rounds / threads + (t < rounds % threads ? 1 : 0);
            for (unsigned long long round = 0; round < share; ++round) compare_once(operands, reports[t]);
        });
    }
    for (std::thread& worker : workers) worker.join();
    unsigned long long checks = 0, mismatches = 0;
    for (const Report& report : reports) {
        checks += report.checks;
        mismatches += report.mismatches;
        for (const std::string& line : report.first) std::printf("mismatch: %s\n", line.c_str());
    }
    std::printf("%llu rounds (each operation and conversion once a round, seed %llu), %llu checks, %llu mismatches\n",
                rounds, seed, checks, mismatches);
    return mismatches == 0 ? 0 : 1;
}
