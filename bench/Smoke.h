#pragma once
// The smoke run: with VOREL_BENCH_SMOKE=1 in the environment a bench shows only that it still
// runs to its end (CI runs every bench so, through ctest's "bench" label). Each benchmark then
// runs one iteration, on the small sizes its bench picks here, and its figures mean nothing. The
// benchmarks that set no run length of their own take it from --benchmark_min_time, which the
// smoke run sets to 0.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string_view>

namespace bench {

inline bool smokeRun() {
    static const bool on = [] {
        const char* v = std::getenv("VOREL_BENCH_SMOKE");
        return v && *v && std::string_view(v) != "0";
    }();
    return on;
}

// A benchmark's own iteration count; one in a smoke run.
inline benchmark::IterationCount iterations(benchmark::IterationCount n) {
    return smokeRun() ? 1 : n;
}

// A benchmark's own minimum run time in seconds; in a smoke run one so short that the first
// iteration passes it (the library takes only a positive one).
inline double minTime(double seconds) {
    return smokeRun() ? 1e-9 : seconds;
}

// A size the bench works on: `full`, or `small` in a smoke run.
template <class T>
T sized(T full, T small) {
    return smokeRun() ? small : full;
}

}  // namespace bench
