// bench/parser_kit_bench.cpp: the parser kit over a large TMATS file (split, every stream made current,
// its measurements built, every measurement's cells and locations asked for) against a plain read.
//
// The input comes from ../shared/tools/gen_tmats.py (--size 50M --out /tmp/k50.tma); another path can
// be given in VEXA_BENCH_TMATS. The kit's temporary files go to a working folder made here.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "document/work_folder.h"
#include "parserkit/translator_sdk.h"
#include "platform/file_stream.h"

namespace {

std::string LargeFilePath()
{
    const char* path = std::getenv("VEXA_BENCH_TMATS");
    return path && *path ? path : "/tmp/k50.tma";
}

long long FileSize(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return -1;
    std::fseek(file, 0, SEEK_END);
    const long long size = std::ftell(file);
    std::fclose(file);
    return size;
}

// The floor: the whole file read in blocks, counting ';'.
void ReadAndCount(const std::string& path, std::vector<char>& block)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return;
    long long semicolons = 0;
    for (size_t got = 0; (got = std::fread(block.data(), 1, block.size(), file)) > 0;) {
        for (size_t i = 0; i < got; ++i)
            semicolons += block[i] == ';';
    }
    std::fclose(file);
    benchmark::DoNotOptimize(semicolons);
}

void BM_PlainRead(benchmark::State& state)
{
    const std::string path = LargeFilePath();
    const long long size = FileSize(path);
    if (size < 0) {
        state.SkipWithError("no input file: run gen_tmats.py --size 50M --out /tmp/k50.tma");
        return;
    }
    std::vector<char> block(1 << 16);
    for (auto _ : state)
        ReadAndCount(path, block);
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// The kit's parse of the file, then for every stream its format, its measurements and, for every
// measurement, its cells and its location rows; the reset deletes the temporary files. Counter
// "ratio": the median over the iterations of the iteration's time over a plain read of the file made
// just before it (untimed), so that both meet the host in the same state.
void BM_KitParseAndLocateEveryMeasurement(benchmark::State& state)
{
    const std::string path = LargeFilePath();
    const long long size = FileSize(path);
    if (size < 0) {
        state.SkipWithError("no input file: run gen_tmats.py --size 50M --out /tmp/k50.tma");
        return;
    }
    if (!vexa::MakeWorkFolder(nullptr, ("vexa-kit-bench-" + std::to_string(getpid())).c_str(), false)) {
        state.SkipWithError("no working folder");
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<char> block(1 << 16);
    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        const Clock::time_point readStart = Clock::now();
        ReadAndCount(path, block);
        const double readSeconds = std::chrono::duration<double>(Clock::now() - readStart).count();
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        vexa::TranslatorSdk kit;
        if (!kit.ParseTmatsFile(nullptr, nullptr, path)) {
            state.SkipWithError("the parse failed");
            break;
        }
        long long measurements = 0;
        long long cells = 0;
        long long locations = 0;
        std::vector<int> words;
        std::vector<int> frames;
        for (int s = 1; s <= kit.GetNumberOfPcmStreams(); ++s) {
            if (!kit.ParseTmatsPcmFormatInfo(s, nullptr))
                continue;
            (void)kit.InitMeasurements(kit.GetDataLinkName(s), nullptr, nullptr, nullptr);
            std::vector<vexa::SdkIntervals> rows;
            for (int m = 1; m <= kit.GetNumberOfMeasurements(); ++m) {
                cells += kit.ListMeasurementCells(m, &words, &frames);
                (void)kit.GetPcmMeasurementLocations(false, m, 0, rows);
                locations += static_cast<long long>(rows.size());
            }
            measurements += kit.GetNumberOfMeasurements();
        }
        kit.Reset();
        ratios.push_back(std::chrono::duration<double>(Clock::now() - start).count() / readSeconds);
        state.counters["streams"] = kit.GetNumberOfPcmStreams();
        state.counters["measurements"] = static_cast<double>(measurements);
        state.counters["cells"] = static_cast<double>(cells);
        state.counters["locations"] = static_cast<double>(locations);
    }
    vexa::RemoveWorkFolder();
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        state.counters["ratio"] = ratios[ratios.size() / 2];
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_KitParseAndLocateEveryMeasurement)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
