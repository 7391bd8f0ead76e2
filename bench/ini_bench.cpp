// bench/ini_bench.cpp: INI write, flush and read-back timings against one plain buffered write of the same bytes.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/ini_file.h"
#include "platform/text_format.h"

namespace {

using namespace vexa;

// The sections share one list of keys and values, so a file holds sections times keys entries.
// keys[k] pairs with values[k]; WriteAll indexes both by the size of keys, so the two must stay
// equally long.
struct Layout {
    std::vector<std::string> sections;
    std::vector<std::string> keys;    // key%05d
    std::vector<std::string> values;  // about 20 characters each
};

Layout MakeLayout(int sections, int keysPerSection)
{
    Layout layout;
    for (int s = 0; s < sections; ++s)
        layout.sections.push_back(FormatText("Section%03d", s));
    for (int k = 0; k < keysPerSection; ++k) {
        // Five digits give distinct names of equal length up to k = 99999. For k = 7 the key is
        // "key00007" and the value "value 00007 of twenty", 21 characters.
        layout.keys.push_back(FormatText("key%05d", k));
        layout.values.push_back(FormatText("value %05d of twenty", k));
    }
    return layout;
}

const std::string& BenchFolder()
{
    // The static initializer makes the folder on the first call; later calls return the same path,
    // so the benchmarks and the cleanup in main share one folder.
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vexa-ini-bench-XXXXXX";
        // mkdtemp overwrites the trailing XXXXXX in place, so it needs a writable buffer, and
        // pattern holds the real folder name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return pattern;
    }();
    return folder;
}

// Clears both what is held in memory and what is on disk. A path with no file yet is fine, since
// remove then just returns false.
void FreshFile(const std::string& path)
{
    DiscardAllProfiles();
    std::filesystem::remove(path);
}

void WriteAll(const Layout& layout, const std::string& path)
{
    for (const std::string& section : layout.sections)
        for (size_t k = 0; k < layout.keys.size(); ++k)
            WriteProfileText(section.c_str(), layout.keys[k].c_str(), layout.values[k].c_str(), path);
    // One flush after the whole layout, so its cost is spread over all keys. A failed flush ends
    // the program, as timings of an unwritten file would mean nothing.
    if (!FlushProfile(path))
        std::abort();
}

size_t ReadAll(const Layout& layout, const std::string& path)
{
    // The summed sizes give the caller a result to hand to DoNotOptimize; 20000 keys of 21
    // characters make 420000.
    size_t total = 0;
    for (const std::string& section : layout.sections)
        for (const std::string& key : layout.keys)
            total += GetProfileText(section.c_str(), key.c_str(), "", path).size();
    return total;
}

void SetCounters(benchmark::State& state, const Layout& layout)
{
    // For Args({200, 100}) this is 20000 keys per iteration. Call it after the timing loop, when
    // the iteration count is final.
    const auto keys = static_cast<int64_t>(layout.sections.size() * layout.keys.size());
    state.SetItemsProcessed(state.iterations() * keys);
    state.counters["keys"] = static_cast<double>(keys);
}

// args: sections, keys per section
void BM_IniWriteAndFlush(benchmark::State& state)
{
    const Layout layout = MakeLayout(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string path = BenchFolder() + "/write.ini";
    for (auto _ : state) {
        // The clock stops here so that only the writes and the flush are measured, not the
        // clearing of the last round.
        state.PauseTiming();
        FreshFile(path);
        state.ResumeTiming();
        WriteAll(layout, path);
    }
    SetCounters(state, layout);
}

void BM_IniReadCached(benchmark::State& state)
{
    const Layout layout = MakeLayout(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string path = BenchFolder() + "/read.ini";
    FreshFile(path);
    WriteAll(layout, path);
    // Nothing is discarded between the write and these reads, unlike in BM_IniReadFromDisk.
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAll(layout, path));
    SetCounters(state, layout);
}

// The first read parses the file from disk.
void BM_IniReadFromDisk(benchmark::State& state)
{
    const Layout layout = MakeLayout(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string path = BenchFolder() + "/cold.ini";
    FreshFile(path);
    WriteAll(layout, path);
    for (auto _ : state) {
        state.PauseTiming();
        // Dropped again in each iteration, because the reads of the previous one would otherwise
        // leave the file in memory. WriteAll has already flushed, so the data is on disk.
        DiscardAllProfiles();
        state.ResumeTiming();
        benchmark::DoNotOptimize(ReadAll(layout, path));
    }
    SetCounters(state, layout);
}

// The yardstick: the same bytes gathered in memory and written with one buffered fwrite.
void BM_PlainFwrite(benchmark::State& state)
{
    const Layout layout = MakeLayout(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string path = BenchFolder() + "/plain.ini";
    for (auto _ : state) {
        // Built inside the loop, so the gathering is timed along with the write.
        std::string bytes;
        for (const std::string& section : layout.sections) {
            bytes.append(1, '[').append(section).append("]\n");
            for (size_t k = 0; k < layout.keys.size(); ++k)
                bytes.append(layout.keys[k]).append(1, '=').append(layout.values[k]).append(1, '\n');
        }
        FILE* file = std::fopen(path.c_str(), "w");
        // The close is checked too, because buffered bytes may reach the file only then.
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0)
            std::abort();
    }
    SetCounters(state, layout);
}

void Sizes(benchmark::internal::Benchmark* bench)
{
    // The sizes pair up: 20000 and 40000 keys, first in one section, then in sections of 100 keys.
    // This separates the cost of more keys from the cost of more sections.
    bench->Args({1, 20000})->Args({1, 40000})->Args({200, 100})->Args({400, 100});
    bench->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PlainFwrite)->Apply(Sizes);
BENCHMARK(BM_IniWriteAndFlush)->Apply(Sizes);
BENCHMARK(BM_IniReadCached)->Apply(Sizes);
BENCHMARK(BM_IniReadFromDisk)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DiscardAllProfiles();
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing. If a filter ran no benchmark,
    // BenchFolder makes the folder here and it is removed at once.
    std::filesystem::remove_all(BenchFolder(), ignored);
    return 0;
}
