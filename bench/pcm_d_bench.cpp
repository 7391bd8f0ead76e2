// bench/pcm_d_bench.cpp: reading large D groups into the PCM grid, to check that time grows with the measurements.
//
// The format is generated here: 2048 words per minor frame, 256 minor frames, an ID counter at word 1
// and 100 subframes of depth 256 at words 2..101 (IRIG 106-07). The D group holds N measurements in
// one list, in turn of the types MF (words 102..2047, several to a cell), SF, MFFR (two fragments)
// and WDFR (every minor frame of one word). Every other measurement leaves out MN1..MN3, so that
// missing commands are searched for too. Each benchmark reports the measurements as its complexity N.
#include <unistd.h>

#include <string>

#include <benchmark/benchmark.h>

#include "document/app_globals.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "pcm/pcm_d_group.h"
#include "pcm/pcm_p_group.h"
#include "pcm/pcm_stream.h"
#include "platform/file_stream.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"

namespace {

constexpr int kWords = 2048;
constexpr int kSubframes = 100;
constexpr int kFirstPlainWord = kSubframes + 2;

std::string Line(char group, const std::string& code, const std::string& value)
{
    return std::string(1, group) + "-1\\" + code + ":" + value + ";\n";
}

std::string PGroupText()
{
    std::string text;
    for (const auto& [code, value] :
         {std::pair<const char*, std::string>{"DLN", "BIG"}, {"TF", "TWO"}, {"F1", "16"}, {"MF\\N", "256"},
          {"MF1", std::to_string(kWords)}, {"MF2", std::to_string(kWords * 16)}, {"MF4", "16"},
          {"MF5", "1110101110010000"}, {"ISF\\N", "1"}, {"ISF1-1", "SFID"}, {"ISF2-1", "ID"}, {"IDC1-1", "1"},
          {"IDC2-1", "16"}, {"IDC3-1", "1"}, {"IDC4-1", "16"}, {"IDC5-1", "M"}, {"IDC6-1", "1"}, {"IDC7-1", "1"},
          {"IDC8-1", "256"}, {"IDC9-1", "256"}, {"IDC10-1", "INC"}, {"SF\\N-1", std::to_string(kSubframes)}})
        text += Line('P', code, value);
    for (int k = 1; k <= kSubframes; ++k) {
        const std::string index = "-1-" + std::to_string(k);
        text += Line('P', "SF1" + index, "SUB" + std::to_string(k)) + Line('P', "SF2" + index, "NO") +
                Line('P', "SF4" + index + "-1", std::to_string(k + 1)) + Line('P', "SF6" + index, "256");
    }
    return text + Line('P', "AEF\\N", "0") + Line('P', "ADM\\N", "0");
}

std::string Measurement(int m)
{
    const std::string k = "1-" + std::to_string(m);
    std::string text = Line('D', "MN-" + k, "MEAS" + std::to_string(m));
    if (m % 2 == 0)
        text += Line('D', "MN1-" + k, "EV") + Line('D', "MN2-" + k, "M") + Line('D', "MN3-" + k, "M");
    const int word = kFirstPlainWord + m % (kWords - kFirstPlainWord - 1);
    switch (m % 4) {
    case 0:
        return text + Line('D', "LT-" + k, "MF") + Line('D', "MF-" + k, std::to_string(word)) +
               Line('D', "MFM-" + k, "FW");
    case 1:
        return text + Line('D', "LT-" + k, "SF") + Line('D', "SF1-" + k, "SUB" + std::to_string(m % kSubframes + 1)) +
               Line('D', "SF2-" + k, std::to_string(m / kSubframes % 256 + 1));
    case 2:
        return text + Line('D', "LT-" + k, "MFFR") + Line('D', "FMF\\N-" + k, "2") + Line('D', "FMF1-" + k, "32") +
               Line('D', "FMF2-" + k, "I") + Line('D', "FMF3-" + k, std::to_string(word)) +
               Line('D', "FMF4-" + k, "FW") + Line('D', "FMF5-" + k, "1");
    default:
        return text + Line('D', "LT-" + k, "WDFR") + Line('D', "MML\\N-" + k, "1") +
               Line('D', "MNF\\N-" + k + "-1", "1") + Line('D', "WP-" + k + "-1-1", std::to_string(word)) +
               Line('D', "FP-" + k + "-1-1", "1") + Line('D', "FI-" + k + "-1-1", "1") +
               Line('D', "WFM-" + k + "-1-1", "FW");
    }
}

std::string DGroupText(int count)
{
    std::string text = Line('D', "DLN", "BIG") + Line('D', "ML\\N", "1") + Line('D', "MLN-1", "ALL") +
                       Line('D', "MN\\N-1", std::to_string(count));
    for (int m = 1; m <= count; ++m)
        text += Measurement(m);
    return text;
}

class BenchFolder {
public:
    explicit BenchFolder(int measurements)
    {
        const std::string stem = "vexa-pcm-d-bench-" + std::to_string(::getpid());
        ok_ = vexa::MakeWorkFolder(nullptr, stem.c_str(), false);
        vexa::Globals().iniPath = vexa::WorkFilePath("%s", "vexa.ini");
        vexa::Globals().documentEdition = 2007;
        vexa::FileStream format = vexa::OpenWorkFile(vexa::kWorkFilePcmFormat, "w", 1);
        ok_ = ok_ && format.Write(PGroupText()) && format.Close();
        vexa::FileStream group = vexa::OpenWorkFile(vexa::kWorkFilePcmMeasurement, "w", 1);
        ok_ = ok_ && group.Write(DGroupText(measurements)) && group.Close();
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
