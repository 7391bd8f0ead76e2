// bench/pcm_bench.cpp: reading and writing the P group of large PCM formats, to check that time grows with the cells.
//
// The formats are generated here: W words per minor frame (W up to 2048) and 256 minor frames, one
// ID counter over all frames at word 1, and 18 asynchronous formats in the last 18 columns but one.
// "Hidden": IRIG 106-11, where every other column becomes a hidden subframe column of depth 256 and
// the formats are sampled in every other frame. "Subframes": IRIG 106-04 with one SF subframe of depth
// 256 in each column before the formats' columns. Each benchmark reports the cells as its complexity N.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "document/app_globals.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "pcm/pcm_p_group.h"
#include "pcm/pcm_stream.h"
#include "platform/file_stream.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"

namespace {

constexpr int kFrames = 256;

std::string Line(const std::string& code, const std::string& value) { return "P-1\\" + code + ":" + value + ";\n"; }

// The P group of a W-word format; |subframes| adds one SF subframe per column (editions before 106-11).
std::string PGroupText(int words, bool subframes)
{
    std::string text = Line("DLN", "BIG") + Line("TF", "TWO") + Line("F1", "16") + Line("MF\\N", "256") +
                       Line("MF1", std::to_string(words)) + Line("MF2", std::to_string(words * 16)) +
                       Line("MF4", "16") + Line("MF5", "1110101110010000") + Line("ISF\\N", "1") +
                       Line("ISF1-1", "SFID") + Line("ISF2-1", "ID") + Line("IDC1-1", "1") + Line("IDC2-1", "16") +
                       Line("IDC3-1", "1") + Line("IDC4-1", "16") + Line("IDC6-1", "1") + Line("IDC7-1", "1") +
                       Line("IDC8-1", "256") + Line("IDC9-1", "256") + Line("IDC10-1", "INC");
    if (subframes) {
        text += Line("SF\\N-1", std::to_string(words - 21));
        for (int m = 1; m <= words - 21; ++m) {
            const std::string index = "-1-" + std::to_string(m);
            text += Line("SF1" + index, "SUB" + std::to_string(m)) + Line("SF2" + index, "NO") +
                    Line("SF4" + index + "-1", std::to_string(m + 1)) + Line("SF6" + index, "256");
        }
    }
    text += Line("AEF\\N", "9");
    for (int k = 1; k <= 9; ++k) {
        const std::string n = std::to_string(k);
        text += Line("AEF\\DLN-" + n, "EMB" + n) + Line("AEF1-" + n, "NO") + Line("AEF3-" + n + "-1", std::to_string(words - 20 + k)) +
                Line("AEF7-" + n + "-1", "1") + Line("AEF8-" + n + "-1-1", "1") + Line("AEF9-" + n + "-1-1", "2") +
                Line("AEF10-" + n + "-1-1", "256");
    }
    text += Line("ADM\\N", "9");
    for (int k = 1; k <= 9; ++k) {
        const std::string n = std::to_string(k);
        text += Line("ADM\\DMN-" + n, "MRG" + n) + Line("ADM1-" + n, "NO") + Line("ADM3-" + n + "-1", std::to_string(words - 11 + k)) +
                Line("ADM8-" + n + "-1", "1") + Line("ADM9-" + n + "-1-1", "2") + Line("ADM10-" + n + "-1-1", "2") +
                Line("ADM11-" + n + "-1-1", "256");
    }
    return text;
}

class BenchFolder {
public:
    BenchFolder(int words, bool subframes)
    {
        const std::string stem = "vexa-pcm-bench-" + std::to_string(::getpid());
        ok_ = vexa::MakeWorkFolder(nullptr, stem.c_str(), false);
        vexa::Globals().iniPath = vexa::WorkFilePath("%s", "vexa.ini");
        vexa::Globals().documentEdition = subframes ? 2004 : 2011;
        vexa::FileStream file = vexa::OpenWorkFile(vexa::kWorkFilePcmFormat, "w", 1);
        ok_ = ok_ && file.Write(PGroupText(words, subframes)) && file.Close();
        vexa::Reader().SetLog(vexa::WorkFilePath("%s", "VEXA9TMP.TMP"), nullptr);
    }
    ~BenchFolder()
    {
        vexa::ResetPcmStream();
        vexa::Reader().SetLog("", nullptr);
        vexa::DiscardAllProfiles();
        vexa::RemoveWorkFolder();
    }
    [[nodiscard]] bool Ok() const { return ok_; }

private:
    bool ok_ = false;
};

[[nodiscard]] bool Load()
{
    vexa::ResetPcmStream();
    vexa::ThePcmStream().dataLinkName = "BIG";
    return vexa::ReadPcmFormat(nullptr) >= 0;
}

void ReportCells(benchmark::State& state)
{
    const vexa::PcmStream& stream = vexa::ThePcmStream();
    long long cells = 0;
    for (const vexa::FrameWordPosition& position : stream.fwps)
        cells += static_cast<long long>(position.rows.size());
    state.SetComplexityN(cells);
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["ns/cell"] = benchmark::Counter(static_cast<double>(cells),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void LoadFormat(benchmark::State& state, bool subframes)
{
    BenchFolder folder(static_cast<int>(state.range(0)), subframes);
    if (!folder.Ok()) {
        state.SkipWithError("cannot make the working folder");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Load());
    ReportCells(state);
}

void WriteFormat(benchmark::State& state, bool subframes)
{
    BenchFolder folder(static_cast<int>(state.range(0)), subframes);
    if (!folder.Ok() || !Load()) {
        state.SkipWithError("cannot load the format");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(vexa::WritePcmFormat(nullptr));
    ReportCells(state);
}

void BM_LoadHidden(benchmark::State& state) { LoadFormat(state, false); }
void BM_WriteHidden(benchmark::State& state) { WriteFormat(state, false); }
void BM_LoadSubframes(benchmark::State& state) { LoadFormat(state, true); }
void BM_WriteSubframes(benchmark::State& state) { WriteFormat(state, true); }

}  // namespace

BENCHMARK(BM_LoadHidden)->RangeMultiplier(2)->Range(256, 2048)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_WriteHidden)->RangeMultiplier(2)->Range(256, 2048)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_LoadSubframes)->RangeMultiplier(2)->Range(256, 2048)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_WriteSubframes)->RangeMultiplier(2)->Range(256, 2048)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
