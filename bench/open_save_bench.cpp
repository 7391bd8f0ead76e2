// bench/open_save_bench.cpp: opening and saving a large TMATS file against reading and writing its bytes.
//
// Inputs come from ../shared/tools/gen_tmats.py: --size 50M --out /tmp/big.tma, --size 25M --out
// /tmp/big25.tma and --measurements N --out /tmp/mN.tma for N = 10000, 20000, 40000 (other paths in
// VEXA_BENCH_TMATS, VEXA_BENCH_TMATS_HALF and VEXA_BENCH_TMATS_10K/_20K/_40K). The open and the save
// run on a working folder and a user INI file of their own under $TMPDIR.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/document_road.h"
#include "document/app_globals.h"
#include "document/data_links.h"
#include "document/tmats_save.h"
#include "document/work_folder.h"
#include "pcm/pcm_stream_load.h"
#include "platform/ini_file.h"

namespace {

namespace fs = std::filesystem;

std::string InputPath(const char* variable, const char* fallback)
{
    const char* path = std::getenv(variable);
    return path && *path ? path : fallback;
}

std::string OutputPath(const std::string& input)
{
    return input + ".saved";
}

// The floor: the whole file read with the standard library and written to a new file.
void BM_StdReadWrite(benchmark::State& state, const char* variable, const char* fallback)
{
    const std::string input = InputPath(variable, fallback);
    if (!fs::exists(input)) {
        state.SkipWithError("no input file: run gen_tmats.py (see the top of this file)");
        return;
    }
    std::vector<char> bytes;
    for (auto _ : state) {
        std::ifstream in(input, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        std::ofstream out(OutputPath(input), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        benchmark::DoNotOptimize(out.good());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(input)));
    fs::remove(OutputPath(input));
}

// Seconds to read |path| in blocks and count its ';' (the least any reader of the file does); the
// fastest of three reads.
double ReadAndCountSeconds(const std::string& path)
{
    using Clock = std::chrono::steady_clock;
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        const Clock::time_point start = Clock::now();
        std::ifstream in(path, std::ios::binary);
        std::vector<char> block(1 << 16);
        long long semicolons = 0;
        while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
            semicolons += std::count(block.begin(), block.begin() + in.gcount(), ';');
        benchmark::DoNotOptimize(semicolons);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

// The program's road: the file split into work files and prepared, then built into a new file, then
// closed. Counters: the seconds of the open (with the loads and commits), the save and the close of the
// last iteration, and
// "ratio": their sum over the seconds of a read of the file counting its ';' (ReadAndCountSeconds).
// With |loadEveryLink|, every PCM link is loaded into the format window's stream and committed between
// the open and the save, as a user who opens and OKs each one.
void OpenSave(benchmark::State& state, const char* variable, const char* fallback, bool loadEveryLink)
{
    const std::string input = InputPath(variable, fallback);
    if (!fs::exists(input)) {
        state.SkipWithError("no input file: run gen_tmats.py (see the top of this file)");
        return;
    }
    const std::string folder = "vexa-bench-" + std::to_string(::getpid());
    if (!vexa::MakeWorkFolder(nullptr, folder.c_str(), false)) {
        state.SkipWithError("cannot make the working folder");
        return;
    }
    vexa::Globals().iniPath = vexa::WorkFolderPath() + "../" + folder + ".ini";
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!vexa::ProcessTmatsFile(nullptr, input, false, false))
            state.SkipWithError("the open failed");
        if (loadEveryLink) {
            for (int n = 1; !vexa::GetPcmLinkName(n).empty(); ++n) {
                const std::string link = vexa::GetPcmLinkName(n);
                if (vexa::LoadStream(nullptr, link.c_str()) != vexa::kLoadPcm || !vexa::CommitChanges(nullptr))
                    state.SkipWithError("a link did not load or commit");
            }
        }
        const Clock::time_point opened = Clock::now();
        if (!vexa::SaveTmatsFileAs(nullptr, OutputPath(input)))
            state.SkipWithError("the save failed");
        const Clock::time_point saved = Clock::now();
        (void)vexa::CloseTmatsFile(nullptr, false);
        const Clock::time_point closed = Clock::now();
        state.counters["open_s"] = std::chrono::duration<double>(opened - start).count();
        state.counters["save_s"] = std::chrono::duration<double>(saved - opened).count();
        state.counters["close_s"] = std::chrono::duration<double>(closed - saved).count();
        state.counters["ratio"] = std::chrono::duration<double>(closed - start).count() / ReadAndCountSeconds(input);
        state.PauseTiming();
        fs::remove(OutputPath(input));  // each save writes a new file (no ".bak" copy of the last one)
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(input)));
    fs::remove(vexa::Globals().iniPath);
    vexa::RemoveWorkFolder();
}

void BM_OpenAndSave(benchmark::State& state, const char* variable, const char* fallback)
{
    OpenSave(state, variable, fallback, false);
}

void BM_OpenLoadCommitAndSave(benchmark::State& state, const char* variable, const char* fallback)
{
    OpenSave(state, variable, fallback, true);
}

BENCHMARK_CAPTURE(BM_OpenAndSave, 10k_measurements, "VEXA_BENCH_TMATS_10K", "/tmp/m10000.tma")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_OpenAndSave, 20k_measurements, "VEXA_BENCH_TMATS_20K", "/tmp/m20000.tma")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_OpenAndSave, 40k_measurements, "VEXA_BENCH_TMATS_40K", "/tmp/m40000.tma")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_StdReadWrite, 25MB, "VEXA_BENCH_TMATS_HALF", "/tmp/big25.tma")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StdReadWrite, 50MB, "VEXA_BENCH_TMATS", "/tmp/big.tma")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenAndSave, 25MB, "VEXA_BENCH_TMATS_HALF", "/tmp/big25.tma")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_OpenAndSave, 50MB, "VEXA_BENCH_TMATS", "/tmp/big.tma")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_OpenLoadCommitAndSave, 20k_measurements, "VEXA_BENCH_TMATS_20K", "/tmp/m20000.tma")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_OpenLoadCommitAndSave, 50MB, "VEXA_BENCH_TMATS", "/tmp/big.tma")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
