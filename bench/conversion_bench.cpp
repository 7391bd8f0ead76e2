// bench/conversion_bench.cpp: loading C groups into the conversion store and writing them back, against a copy.
//
// Inputs come from ../shared/tools/gen_tmats.py --measurements N --out /tmp/vexa_conv_N.tmt for N = 20000
// and 40000 (other paths in VEXA_BENCH_CONV_20000 / VEXA_BENCH_CONV_40000). The C lines are cut out into
// the scratch form the open writes ("C-n\code:value;" and a line feed). Each measured round: the load of
// the scratch into a fresh store, then the C group writer into an output file.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "conversion/conversion_store.h"
#include "document/app_globals.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "platform/file_stream.h"
#include "platform/ini_file.h"

namespace {

std::string InputPath(int measurements)
{
    const std::string variable = "VEXA_BENCH_CONV_" + std::to_string(measurements);
    const char* path = std::getenv(variable.c_str());
    return path && *path ? path : "/tmp/vexa_conv_" + std::to_string(measurements) + ".tmt";
}

// The C lines of a generated TMATS file, CR removed: what the open writes into "DATA1.TMP".
std::string ScratchText(int measurements)
{
    vexa::FileStream file = vexa::FileStream::Open(InputPath(measurements), "rb");
    std::string scratch;
    if (!file)
        return scratch;
    char line[4096];
    while (std::fgets(line, sizeof line, file.Get())) {
        std::string text = line;
        if (!text.starts_with("C-"))
            continue;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        scratch.append(text).append(1, '\n');
    }
    return scratch;
}

bool WriteAll(const std::string& path, const std::string& bytes)
{
    vexa::FileStream file = vexa::FileStream::Open(path, "wb");
    bool ok = static_cast<bool>(file) && file.Write(bytes);
    return file.Close() && ok;
}

std::string BenchFolder()
{
    return std::filesystem::temp_directory_path().string() + "/vexa-conversion-bench-" + std::to_string(::getpid());
}

// The floor: the same bytes read from one file and written to another.
void BM_CopyScratchBytes(benchmark::State& state)
{
    const std::string scratch = ScratchText(static_cast<int>(state.range(0)));
    if (scratch.empty()) {
        state.SkipWithError("no input: run gen_tmats.py --measurements N --out /tmp/vexa_conv_N.tmt");
        return;
    }
    const std::string folder = BenchFolder();
    std::filesystem::create_directories(folder);
    const std::string source = folder + "/source";
    WriteAll(source, scratch);
    std::string buffer;
    for (auto _ : state) {
        vexa::FileStream in = vexa::FileStream::Open(source, "rb");
        buffer.resize(scratch.size());
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in.Get());
        buffer.resize(got);
        benchmark::DoNotOptimize(WriteAll(folder + "/copy", buffer));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(scratch.size()));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CopyScratchBytes)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

// The save's own way of copying a work file into the TMATS file: command by command.
void BM_CopyScratchCommands(benchmark::State& state)
{
    const std::string scratch = ScratchText(static_cast<int>(state.range(0)));
    if (scratch.empty()) {
        state.SkipWithError("no input: run gen_tmats.py --measurements N --out /tmp/vexa_conv_N.tmt");
        return;
    }
    const std::string folder = BenchFolder();
    std::filesystem::create_directories(folder);
    const std::string source = folder + "/source";
    WriteAll(source, scratch);
    vexa::TmatsReader reader;
    std::string command;
    for (auto _ : state) {
        vexa::FileStream in = vexa::FileStream::Open(source, "r");
        vexa::FileStream out = vexa::FileStream::Open(folder + "/copy", "wb");
        while (reader.NextCommand(in, command))
            out.WriteLine(command);
        benchmark::DoNotOptimize(out.Close());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(scratch.size()));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CopyScratchCommands)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

// LoadConversionStore into an empty store, then WriteConversionGroup of the whole store.
void BM_LoadAndWriteConversions(benchmark::State& state)
{
    const std::string scratch = ScratchText(static_cast<int>(state.range(0)));
    if (scratch.empty()) {
        state.SkipWithError("no input: run gen_tmats.py --measurements N --out /tmp/vexa_conv_N.tmt");
        return;
    }
    const std::string stem = "vexa-conversion-bench-store-" + std::to_string(::getpid());
    const std::string output = BenchFolder() + "-out.tmt";
    for (auto _ : state) {
        state.PauseTiming();
        if (!vexa::MakeWorkFolder(nullptr, stem.c_str(), false) ||
            !WriteAll(vexa::WorkFilePath("%s", vexa::kConversionScratch), scratch)) {
            state.SkipWithError("cannot make the working folder");
            break;
        }
        vexa::FileStream out = vexa::FileStream::Open(output, "wb");
        state.ResumeTiming();
        const bool loaded = vexa::LoadConversionStore(nullptr, 2011);
        const bool written = vexa::WriteConversionGroup(nullptr, out, vexa::WorkFolderPath()) && out.Close();
        state.PauseTiming();
        if (!loaded || !written)
            state.SkipWithError("load or write failed");
        vexa::FinishConversionSave(nullptr, false);
        vexa::DiscardAllProfiles();
        vexa::RemoveWorkFolder();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(scratch.size()));
    std::filesystem::remove(output);
}
BENCHMARK(BM_LoadAndWriteConversions)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
