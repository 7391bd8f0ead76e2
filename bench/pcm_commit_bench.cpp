// bench/pcm_commit_bench.cpp: loading a PCM data link and committing it, to check that time grows with the measurements.
//
// The link is generated here (IRIG 106-07): 2048 words per minor frame and 256 minor frames, one ID
// counter at word 1, one subframe of depth 64 in each of the columns 2 .. 1001, data words after
// them. Half of the N measurements are SF measurements spread over the subframes' rows, half MF
// measurements chained about twenty to a data word. Each benchmark reports N as its complexity.
#include <string>

#include <benchmark/benchmark.h>

#include "pcm/pcm_stream.h"
#include "pcm/pcm_stream_load.h"
#include "pcm_bench_support.h"

namespace {

constexpr int kWords = 2048;
constexpr int kSubframes = 1000;
constexpr int kFirstDataWord = kSubframes + 2;

using vexa::bench::Line;

std::string PGroupText()
{
    const char p = 'P';
    std::string text = Line(p, "DLN", "BIG") + Line(p, "TF", "TWO") + Line(p, "F1", "16") + Line(p, "MF\\N", "256") +
                       Line(p, "MF1", std::to_string(kWords)) + Line(p, "MF2", std::to_string(kWords * 16)) +
                       Line(p, "MF4", "16") + Line(p, "MF5", "1110101110010000") + Line(p, "ISF\\N", "1") +
                       Line(p, "ISF1-1", "SFID") + Line(p, "ISF2-1", "ID") + Line(p, "IDC1-1", "1") +
                       Line(p, "IDC2-1", "16") + Line(p, "IDC4-1", "16") + Line(p, "IDC6-1", "1") +
                       Line(p, "IDC7-1", "1") + Line(p, "IDC8-1", "256") + Line(p, "IDC9-1", "256") +
                       Line(p, "IDC10-1", "INC") + Line(p, "SF\\N-1", std::to_string(kSubframes));
    for (int m = 1; m <= kSubframes; ++m) {
        const std::string index = "-1-" + std::to_string(m);
        text += Line(p, "SF1" + index, "S" + std::to_string(m)) + Line(p, "SF2" + index, "NO") +
                Line(p, "SF4" + index + "-1", std::to_string(m + 1)) + Line(p, "SF6" + index, "64");
    }
    return text;
}

std::string DGroupText(int measurements)
{
    const char d = 'D';
    std::string text = Line(d, "DLN", "BIG") + Line(d, "ML\\N", "1") + Line(d, "MLN-1", "ALL") +
                       Line(d, "MN\\N-1", std::to_string(measurements));
    for (int i = 1; i <= measurements; ++i) {
        const std::string lm = "-1-" + std::to_string(i);
        const int k = (i - 1) / 2;
        text += Line(d, "MN" + lm, "M" + std::to_string(100000 + i));
        if (i % 2 == 1) {
            text += Line(d, "LT" + lm, "SF") + Line(d, "SF1" + lm, "S" + std::to_string(k % kSubframes + 1)) +
                    Line(d, "SF2" + lm, std::to_string(k / kSubframes + 1)) + Line(d, "SFM" + lm, "FW");
        } else {
            text += Line(d, "LT" + lm, "MF") +
                    Line(d, "MF" + lm, std::to_string(kFirstDataWord + k % (kWords - kFirstDataWord))) +
                    Line(d, "MFM" + lm, "FW");
        }
    }
    return text;
}

// The working folder with the link of |measurements| measurements.
class BenchFolder : public vexa::bench::BenchWorkFolder {
public:
    explicit BenchFolder(int measurements)
        : BenchWorkFolder("vexa-commit-bench-", PGroupText(), DGroupText(measurements))
    {
    }
};

[[nodiscard]] bool Load()
{
    vexa::ResetPcmStream();
    return vexa::LoadStream(nullptr, "BIG") == vexa::kLoadPcm;
}

void Report(benchmark::State& state)
{
    state.SetComplexityN(state.range(0));
    state.counters["measurements/s"] =
        benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LoadStream(benchmark::State& state)
{
    BenchFolder folder(static_cast<int>(state.range(0)));
    if (!folder.Ok() || !Load()) {
        state.SkipWithError("cannot load the link");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Load());
    Report(state);
}

void BM_CommitChanges(benchmark::State& state)
{
    BenchFolder folder(static_cast<int>(state.range(0)));
    if (!folder.Ok() || !Load()) {
        state.SkipWithError("cannot load the link");
        return;
    }
    for (auto _ : state) {
        vexa::ThePcmStream().changed = true;
        benchmark::DoNotOptimize(vexa::CommitChanges(nullptr));
    }
    Report(state);
}

}  // namespace

BENCHMARK(BM_LoadStream)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_CommitChanges)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
