// bench/pcm_grid_bench.cpp: opening the PCM Format Display and painting a screenful, and scrolling one page.
//
// The format is generated here as in pcm_d_bench: N words per minor frame (2048 for the full size),
// 256 minor frames, an ID counter at word 1 and 100 subframes of depth 256 at words 2..101, with
// 20,000 measurements for 2048 words (the same density for smaller formats) of the types MF, SF,
// MFFR and WDFR. The window is 1280 x 1024 at the default cell width of 30. A screenful must paint in
// under 16 ms and not grow with the format's size.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include "document/app_globals.h"
#include "document/tmats_reader.h"
#include "document/work_folder.h"
#include "pcm/pcm_d_group.h"
#include "pcm/pcm_p_group.h"
#include "pcm/pcm_stream.h"
#include "pcm/ui/pcm_display_window.h"
#include "platform/file_stream.h"
#include "platform/ini_file.h"
#include "toolkit/ui/qt_user_interaction.h"

namespace {

constexpr int kFrames = 256;
constexpr int kSubframes = 100;
constexpr int kFirstPlainWord = kSubframes + 2;

std::string Line(char group, const std::string& code, const std::string& value)
{
    return std::string(1, group) + "-1\\" + code + ":" + value + ";\n";
}

std::string PGroupText(int words)
{
    std::string text;
    for (const auto& [code, value] :
         {std::pair<const char*, std::string>{"DLN", "BIG"}, {"TF", "TWO"}, {"F1", "16"}, {"MF\\N", "256"},
          {"MF1", std::to_string(words)}, {"MF2", std::to_string(words * 16)}, {"MF4", "16"},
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

std::string Measurement(int m, int words)
{
    const std::string k = "1-" + std::to_string(m);
    std::string text = Line('D', "MN-" + k, "MEAS" + std::to_string(m));
    const int word = kFirstPlainWord + m % (words - kFirstPlainWord - 1);
    switch (m % 4) {
    case 0:
        return text + Line('D', "LT-" + k, "MF") + Line('D', "MF-" + k, std::to_string(word)) +
               Line('D', "MFM-" + k, "FW");
    case 1:
        return text + Line('D', "LT-" + k, "SF") + Line('D', "SF1-" + k, "SUB" + std::to_string(m % kSubframes + 1)) +
               Line('D', "SF2-" + k, std::to_string(m / kSubframes % kFrames + 1));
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

// A working folder with the format of |words| words loaded into the stream.
class LoadedFormat {
public:
    explicit LoadedFormat(int words)
    {
        const std::string stem = "vexa-pcm-grid-bench-" + std::to_string(::getpid());
        ok_ = vexa::MakeWorkFolder(nullptr, stem.c_str(), false);
        vexa::Globals().iniPath = vexa::WorkFilePath("%s", "vexa.ini");
        vexa::Globals().documentEdition = 2007;
        const int count = 20000 * words / 2048;
        std::string group = Line('D', "DLN", "BIG") + Line('D', "ML\\N", "1") + Line('D', "MN\\N-1", std::to_string(count));
        for (int m = 1; m <= count; ++m)
            group += Measurement(m, words);
        vexa::FileStream format = vexa::OpenWorkFile(vexa::kWorkFilePcmFormat, "w", 1);
        ok_ = ok_ && format.Write(PGroupText(words)) && format.Close();
        vexa::FileStream measurements = vexa::OpenWorkFile(vexa::kWorkFilePcmMeasurement, "w", 1);
        ok_ = ok_ && measurements.Write(group) && measurements.Close();
        vexa::Reader().SetLog(vexa::WorkFilePath("%s", "VEXA9TMP.TMP"), nullptr);
        vexa::ResetPcmStream();
        vexa::ThePcmStream().dataLinkName = "BIG";
        // The D group's repairs (none expected) are logged, not fatal: the grid is what is measured.
        ok_ = ok_ && vexa::ReadPcmFormat(nullptr) >= 0 && vexa::LoadMeasurementGroup(nullptr) >= 0 &&
              vexa::ThePcmStream().wordsPerMinorFrame == words;
    }
    ~LoadedFormat()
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

// Paints the grid's whole viewport (one screenful) into an image.
void PaintScreenful(vexa::PcmGridView& grid, QImage& image)
{
    QPainter painter(&image);
    grid.viewport()->render(&painter);
}

void BM_OpenAndPaint(benchmark::State& state)
{
    LoadedFormat format(static_cast<int>(state.range(0)));
    if (!format.Ok()) {
        state.SkipWithError("the format did not load");
        return;
    }
    vexa::QtUserInteraction ui(nullptr);
    for (auto _ : state) {
        vexa::PcmDisplayDialog dialog(ui, {}, nullptr);
        if (!dialog.InitDialog()) {
            state.SkipWithError("the window refused the format");
            return;
        }
        dialog.resize(1280, 1024);
        dialog.show();
        QApplication::processEvents();
        QImage image(dialog.Grid()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        PaintScreenful(*dialog.Grid(), image);
        benchmark::DoNotOptimize(image.bits());
    }
}

void BM_PaintScreenful(benchmark::State& state)
{
    LoadedFormat format(static_cast<int>(state.range(0)));
    vexa::QtUserInteraction ui(nullptr);
    vexa::PcmDisplayDialog dialog(ui, {}, nullptr);
    if (!format.Ok() || !dialog.InitDialog()) {
        state.SkipWithError("the format did not load");
        return;
    }
    dialog.resize(1280, 1024);
    dialog.show();
    QApplication::processEvents();
    vexa::PcmGridView& grid = *dialog.Grid();
    // The middle of the format: plain words with several measurements to a cell.
    dialog.GoToGridCell(static_cast<int>(state.range(0)) / 2, 100);
    QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        PaintScreenful(grid, image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["cells"] = grid.PageColumns() * grid.PageRows();
}

void BM_ScrollPage(benchmark::State& state)
{
    LoadedFormat format(static_cast<int>(state.range(0)));
    vexa::QtUserInteraction ui(nullptr);
    vexa::PcmDisplayDialog dialog(ui, {}, nullptr);
    if (!format.Ok() || !dialog.InitDialog()) {
        state.SkipWithError("the format did not load");
        return;
    }
    dialog.resize(1280, 1024);
    dialog.show();
    QApplication::processEvents();
    vexa::PcmGridView& grid = *dialog.Grid();
    QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* across = grid.horizontalScrollBar();
    for (auto _ : state) {
        // One page to the right (back to the start at the end), then the new screenful painted.
        const int next = across->value() + across->pageStep();
        across->setValue(next > across->maximum() - across->pageStep() ? 0 : next);
        PaintScreenful(grid, image);
        benchmark::DoNotOptimize(image.bits());
    }
}

}  // namespace

BENCHMARK(BM_OpenAndPaint)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PaintScreenful)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollPage)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
