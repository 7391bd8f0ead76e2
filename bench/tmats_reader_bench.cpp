// bench/tmats_reader_bench.cpp: command reading against a plain byte scan, and value lookups in file order.
//
// The large input comes from ../shared/tools/gen_tmats.py (--size 50M --out /tmp/x.tma); another
// path can be given in VEXA_BENCH_TMATS. The work files of the lookup benchmark are made here.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "document/tmats_reader.h"
#include "platform/file_stream.h"

namespace {

std::string LargeFilePath()
{
    const char* path = std::getenv("VEXA_BENCH_TMATS");
    return path && *path ? path : "/tmp/x.tma";
}

long long FileSize(FILE* file)
{
    std::fseek(file, 0, SEEK_END);
    const long long size = std::ftell(file);
    std::rewind(file);
    return size;
}

// The floor: every byte read once with getc_unlocked, counting ';'.
void BM_PlainScanForSemicolons(benchmark::State& state)
{
    vexa::FileStream file = vexa::FileStream::Open(LargeFilePath(), "r");
    if (!file) {
        state.SkipWithError("no input file: run gen_tmats.py --size 50M --out /tmp/x.tma");
        return;
    }
    const long long size = FileSize(file.Get());
    for (auto _ : state) {
        std::rewind(file.Get());
        long long semicolons = 0;
        for (int c = getc_unlocked(file.Get()); c != EOF; c = getc_unlocked(file.Get()))
            semicolons += (c == ';');
        benchmark::DoNotOptimize(semicolons);
        state.counters["commands"] = static_cast<double>(semicolons);
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_PlainScanForSemicolons)->Unit(benchmark::kMillisecond);

// Every command of the same file through TmatsReader::NextCommand.
void BM_NextCommandWholeFile(benchmark::State& state)
{
    vexa::FileStream file = vexa::FileStream::Open(LargeFilePath(), "r");
    if (!file) {
        state.SkipWithError("no input file: run gen_tmats.py --size 50M --out /tmp/x.tma");
        return;
    }
    const long long size = FileSize(file.Get());
    vexa::TmatsReader reader;
    std::string command;
    for (auto _ : state) {
        std::rewind(file.Get());
        long long commands = 0;
        long line = 1;
        while (reader.NextCommand(file, command, &line))
            ++commands;
        benchmark::DoNotOptimize(commands);
        state.counters["commands"] = static_cast<double>(commands);
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_NextCommandWholeFile)->Unit(benchmark::kMillisecond);

// A D group work file of |count| commands (ten per measurement, LF line ends); answers its codes
// in file order.
std::vector<std::string> MakeWorkFile(const std::string& path, int count)
{
    static const char* const kCodes[] = {"MN", "MN1", "MN2", "MN3", "LT", "MML\\N", "MNF\\N", "WP", "WI", "FP"};
    std::vector<std::string> codes;
    vexa::FileStream file = vexa::FileStream::Open(path, "w");
    for (int i = 0; i < count; ++i) {
        const int measurement = i / 10 + 1;
        const std::string code = std::string(kCodes[i % 10]) + "-1-" + std::to_string(measurement);
        file.WriteLine("D-1\\" + code + ":VALUE " + std::to_string(i) + ";");
        codes.push_back(code);
    }
    file.Close();
    return codes;
}

// FindValue of every code of the work file in file order: each search goes on from the last match,
// so the whole pass costs one read of the file (linear in the command count).
void BM_FindValueFileOrder(benchmark::State& state)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/vexa_bench_work." + std::to_string(getpid());
    const std::vector<std::string> codes = MakeWorkFile(path, static_cast<int>(state.range(0)));
    vexa::FileStream file = vexa::FileStream::Open(path, "r");
    vexa::TmatsReader reader;
    for (auto _ : state) {
        std::rewind(file.Get());
        size_t found = 0;
        for (const std::string& code : codes)
            found += reader.FindValue(nullptr, file, "D-1\\", "%s", 0, code.c_str()) != nullptr;
        if (found != codes.size())
            state.SkipWithError("a code was not found");
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    file.Close();
    std::remove(path.c_str());
}
BENCHMARK(BM_FindValueFileOrder)->Arg(10000)->Arg(20000)->Arg(40000)->Complexity()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
