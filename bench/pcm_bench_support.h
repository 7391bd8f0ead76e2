// bench/pcm_bench_support.h: the generated PCM links of the PCM benchmarks and the working folder that
// holds them.
#pragma once

#include <unistd.h>

#include <string>
#include <utility>

#include "document/app_globals.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "pcm/pcm_stream.h"
#include "platform/file_stream.h"
#include "platform/ini_file.h"

namespace vexa::bench {

inline constexpr int kBenchSubframes = 100;
inline constexpr int kBenchFirstPlainWord = kBenchSubframes + 2;

/// One command of group 1 of |group| ('P' or 'D').
inline std::string Line(char group, const std::string& code, const std::string& value)
{
    return std::string(1, group) + "-1\\" + code + ":" + value + ";\n";
}

/// The P group of link BIG (IRIG 106-07): |words| words per minor frame, 256 minor frames, an ID counter
/// at word 1 and 100 subframes SUB1.. of depth 256 at words 2..101.
inline std::string SubframedPGroupText(int words)
{
    std::string text;
    for (const auto& [code, value] :
         {std::pair<const char*, std::string>{"DLN", "BIG"}, {"TF", "TWO"}, {"F1", "16"}, {"MF\\N", "256"},
          {"MF1", std::to_string(words)}, {"MF2", std::to_string(words * 16)}, {"MF4", "16"},
          {"MF5", "1110101110010000"}, {"ISF\\N", "1"}, {"ISF1-1", "SFID"}, {"ISF2-1", "ID"}, {"IDC1-1", "1"},
          {"IDC2-1", "16"}, {"IDC3-1", "1"}, {"IDC4-1", "16"}, {"IDC5-1", "M"}, {"IDC6-1", "1"}, {"IDC7-1", "1"},
          {"IDC8-1", "256"}, {"IDC9-1", "256"}, {"IDC10-1", "INC"}, {"SF\\N-1", std::to_string(kBenchSubframes)}})
        text += Line('P', code, value);
    for (int k = 1; k <= kBenchSubframes; ++k) {
        const std::string index = "-1-" + std::to_string(k);
        text += Line('P', "SF1" + index, "SUB" + std::to_string(k)) + Line('P', "SF2" + index, "NO") +
                Line('P', "SF4" + index + "-1", std::to_string(k + 1)) + Line('P', "SF6" + index, "256");
    }
    return text + Line('P', "AEF\\N", "0") + Line('P', "ADM\\N", "0");
}

/// Measurement |m| of list 1 over the format of SubframedPGroupText(|words|): in turn MF (the plain words,
/// several to a cell), SF, MFFR (two fragments) and WDFR (every minor frame of one word). With |parity|,
/// every other measurement gives MN1..MN3 and the others leave them out.
inline std::string MixedMeasurement(int m, int words, bool parity)
{
    const std::string k = "1-" + std::to_string(m);
    std::string text = Line('D', "MN-" + k, "MEAS" + std::to_string(m));
    if (parity && m % 2 == 0)
        text += Line('D', "MN1-" + k, "EV") + Line('D', "MN2-" + k, "M") + Line('D', "MN3-" + k, "M");
    const int word = kBenchFirstPlainWord + m % (words - kBenchFirstPlainWord - 1);
    switch (m % 4) {
    case 0:
        return text + Line('D', "LT-" + k, "MF") + Line('D', "MF-" + k, std::to_string(word)) +
               Line('D', "MFM-" + k, "FW");
    case 1:
        return text + Line('D', "LT-" + k, "SF") +
               Line('D', "SF1-" + k, "SUB" + std::to_string(m % kBenchSubframes + 1)) +
               Line('D', "SF2-" + k, std::to_string(m / kBenchSubframes % 256 + 1));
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

/// A working folder of its own (|stem| and the process id) for a 106-07 document, holding the P and D
/// groups given; the stream, the reader's log, the settings and the folder go with it.
class BenchWorkFolder {
public:
    BenchWorkFolder(const std::string& stem, const std::string& pText, const std::string& dText)
    {
        const std::string name = stem + std::to_string(::getpid());
        ok_ = vexa::MakeWorkFolder(nullptr, name.c_str(), false);
        vexa::Globals().iniPath = vexa::WorkFilePath("%s", "vexa.ini");
        vexa::Globals().documentEdition = 2007;
        vexa::FileStream format = vexa::OpenWorkFile(vexa::kWorkFilePcmFormat, "w", 1);
        ok_ = ok_ && format.Write(pText) && format.Close();
        vexa::FileStream group = vexa::OpenWorkFile(vexa::kWorkFilePcmMeasurement, "w", 1);
        ok_ = ok_ && group.Write(dText) && group.Close();
    }
    ~BenchWorkFolder()
    {
        vexa::ResetPcmStream();
        vexa::Reader().SetLog("", nullptr);
        vexa::DiscardAllProfiles();
        vexa::RemoveWorkFolder();
    }
    BenchWorkFolder(const BenchWorkFolder&) = delete;
    BenchWorkFolder& operator=(const BenchWorkFolder&) = delete;

    /// False when the folder or one of its files could not be made.
    [[nodiscard]] bool Ok() const { return ok_; }

protected:
    bool ok_ = false;
};

/// The reader's log in the working folder, as a document open keeps it.
inline void LogToWorkFolder() { vexa::Reader().SetLog(vexa::WorkFilePath("%s", "VEXA9TMP.TMP"), nullptr); }

}  // namespace vexa::bench
