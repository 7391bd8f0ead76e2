// bench/pcm_d_bench.cpp: reading large D groups into the PCM grid, to check that time grows with the measurements.
//
// The format is generated here: 2048 words per minor frame, 256 minor frames, an ID counter at word 1
// and 100 subframes of depth 256 at words 2..101 (IRIG 106-07). The D group holds N measurements in
// one list, in turn of the types MF (words 102..2047, several to a cell), SF, MFFR (two fragments)
// and WDFR (every minor frame of one word). Every other measurement leaves out MN1..MN3, so that
// missing commands are searched for too. Each benchmark reports the measurements as its complexity N.
#include <string>

#include <benchmark/benchmark.h>

#include "pcm/pcm_d_group.h"
#include "pcm/pcm_p_group.h"
#include "pcm/pcm_stream.h"
#include "pcm_bench_support.h"

namespace {

using vexa::bench::Line;

constexpr int kWords = 2048;

std::string DGroupText(int count)
{
    std::string text = Line('D', "DLN", "BIG") + Line('D', "ML\\N", "1") + Line('D', "MLN-1", "ALL") +
                       Line('D', "MN\\N-1", std::to_string(count));
    for (int m = 1; m <= count; ++m)
        text += vexa::bench::MixedMeasurement(m, kWords, true);
    return text;
}

// The working folder with the format and a D group of |measurements| measurements.
class BenchFolder : public vexa::bench::BenchWorkFolder {
public:
    explicit BenchFolder(int measurements)
        : BenchWorkFolder("vexa-pcm-d-bench-", vexa::bench::SubframedPGroupText(kWords), DGroupText(measurements))
    {
        vexa::bench::LogToWorkFolder();
    }
};

void BM_ReadMeasurements(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    BenchFolder folder(count);
    if (!folder.Ok()) {
        state.SkipWithError("cannot make the working folder");
        return;
    }
    int result = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vexa::ResetPcmStream();
        vexa::ThePcmStream().dataLinkName = "BIG";
        const bool loaded = vexa::ReadPcmFormat(nullptr) >= 0;
        state.ResumeTiming();
        result = loaded ? vexa::LoadMeasurementGroup(nullptr) : -1;
    }
    if (result != 0)
        state.SkipWithError("the D group did not load cleanly");
    state.SetComplexityN(count);
    state.counters["us_per_measurement"] = benchmark::Counter(static_cast<double>(count) / 1e6,
                                                          benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_ReadMeasurements)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
