// bench/pcm_grid_bench.cpp: opening the PCM Format Display and painting a screenful, and scrolling one page.
//
// The format is generated here as in pcm_d_bench: N words per minor frame (2048 for the full size),
// 256 minor frames, an ID counter at word 1 and 100 subframes of depth 256 at words 2..101, with
// 20,000 measurements for 2048 words (the same density for smaller formats) of the types MF, SF,
// MFFR and WDFR. The window is 1280 x 1024 at the default cell width of 30. A screenful must paint in
// under 16 ms and not grow with the format's size.
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include "pcm/pcm_d_group.h"
#include "pcm/pcm_p_group.h"
#include "pcm/pcm_stream.h"
#include "pcm/ui/pcm_display_window.h"
#include "pcm_bench_support.h"
#include "toolkit/ui/qt_user_interaction.h"

namespace {

using vexa::bench::Line;

// A working folder with the format of |words| words loaded into the stream.
class LoadedFormat : public vexa::bench::BenchWorkFolder {
public:
    explicit LoadedFormat(int words)
        : BenchWorkFolder("vexa-pcm-grid-bench-", vexa::bench::SubframedPGroupText(words), DGroupText(words))
    {
        vexa::bench::LogToWorkFolder();
        vexa::ResetPcmStream();
        vexa::ThePcmStream().dataLinkName = "BIG";
        // The D group's repairs (none expected) are logged, not fatal: the grid is what is measured.
        ok_ = ok_ && vexa::ReadPcmFormat(nullptr) >= 0 && vexa::LoadMeasurementGroup(nullptr) >= 0 &&
              vexa::ThePcmStream().wordsPerMinorFrame == words;
    }

private:
    // 20,000 measurements for 2048 words, the same density for smaller formats.
    static std::string DGroupText(int words)
    {
        const int count = 20000 * words / 2048;
        std::string group = Line('D', "DLN", "BIG") + Line('D', "ML\\N", "1") + Line('D', "MN\\N-1", std::to_string(count));
        for (int m = 1; m <= count; ++m)
            group += vexa::bench::MixedMeasurement(m, words, false);
        return group;
    }
};

// Paints the grid's whole viewport (one screenful) into an image.
void PaintScreenful(vexa::PcmGridView& grid, QImage& image)
{
    QPainter painter(&image);
    grid.viewport()->render(&painter);
}

// The PCM Format Display over a loaded format of |words| words, open at 1280 x 1024.
class OpenDisplay {
public:
    explicit OpenDisplay(int words) : format_(words)
    {
        ok_ = format_.Ok() && dialog_.InitDialog();
        if (!ok_)
            return;
        dialog_.resize(1280, 1024);
        dialog_.show();
        QApplication::processEvents();
    }
    [[nodiscard]] bool Ok() const { return ok_; }
    [[nodiscard]] vexa::PcmDisplayDialog& Dialog() { return dialog_; }
    [[nodiscard]] vexa::PcmGridView& Grid() { return *dialog_.Grid(); }

private:
    LoadedFormat format_;
    vexa::QtUserInteraction ui_{nullptr};
    vexa::PcmDisplayDialog dialog_{ui_, {}, nullptr};
    bool ok_ = false;
};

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
    OpenDisplay display(static_cast<int>(state.range(0)));
    if (!display.Ok()) {
        state.SkipWithError("the format did not load");
        return;
    }
    vexa::PcmGridView& grid = display.Grid();
    // The middle of the format: plain words with several measurements to a cell.
    display.Dialog().GoToGridCell(static_cast<int>(state.range(0)) / 2, 100);
    QImage image(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        PaintScreenful(grid, image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["cells"] = grid.PageColumns() * grid.PageRows();
}

void BM_ScrollPage(benchmark::State& state)
{
    OpenDisplay display(static_cast<int>(state.range(0)));
    if (!display.Ok()) {
        state.SkipWithError("the format did not load");
        return;
    }
    vexa::PcmGridView& grid = display.Grid();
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
