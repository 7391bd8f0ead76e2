// bench/wildcard_bench.cpp: wildcard matching of many-star patterns against long names.
// A matcher that backtracks naively takes time exponential in the number of stars; this one should
// grow with pattern length times name length.
#include <string>

#include <benchmark/benchmark.h>

#include "platform/wildcard.h"

namespace {

// "*a*a...*a*b" with |stars| stars, against a name of |length| 'a's (no match) and the same with a
// final 'b' (a match).
void BM_ManyStarsLongName(benchmark::State& state)
{
    const int stars = static_cast<int>(state.range(0));
    std::string pattern;
    for (int i = 0; i < stars; ++i)
        pattern += "*a";
    pattern += "*b";
    const std::string name(static_cast<size_t>(state.range(1)), 'a');
    const std::string matching = name + "b";
    for (auto _ : state) {
        if (vexa::WildcardMatch(pattern, name) || !vexa::WildcardMatch(pattern, matching))
            state.SkipWithError("wrong answer");
    }
    state.SetComplexityN(state.range(0) * state.range(1));  // pattern length times name length, at most
}
BENCHMARK(BM_ManyStarsLongName)
    ->Args({20, 5000})
    ->Args({40, 5000})
    ->Args({20, 10000})
    ->Args({40, 10000})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
