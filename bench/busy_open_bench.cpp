// bench/busy_open_bench.cpp: opening a TMATS file through the window's interaction (busy popup shown)
// and through the program's main window (the open of a dropped file: busy popup, status texts, the tree)
// against the silent road.
//
// Input from ../shared/tools/gen_tmats.py: --size 10M --out /tmp/big10.tma (another path in
// VEXA_BENCH_TMATS_10M). Runs offscreen unless QT_QPA_PLATFORM says otherwise. Each open runs on a
// working folder and a user INI file of its own under $TMPDIR.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QMainWindow>
#include <QUrl>

#include <benchmark/benchmark.h>

#include "app/document_road.h"
#include "app/ui/application.h"
#include "app/ui/main_window.h"
#include "document/app_globals.h"
#include "document/work_folder.h"
#include "toolkit/ui/cancel_window.h"
#include "toolkit/ui/qt_user_interaction.h"

namespace {

namespace fs = std::filesystem;

std::string InputPath()
{
    const char* path = std::getenv("VEXA_BENCH_TMATS_10M");
    return path && *path ? path : "/tmp/big10.tma";
}

// Opens the input once per iteration; |withWindow|: through a QtUserInteraction on a shown main
// window with the busy popup open, as File > Open runs; else with no interaction at all.
// Counter: the seconds of the open of the last iteration.
void BM_Open(benchmark::State& state, bool withWindow)
{
    const std::string input = InputPath();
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
    QMainWindow window;
    window.resize(800, 600);
    vexa::QtUserInteraction interaction(&window);
    if (withWindow) {
        window.show();
        window.activateWindow();
        QApplication::processEvents();
    }
    vexa::UserInteraction* ui = withWindow ? &interaction : nullptr;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        {
            vexa::BusyScope busy(withWindow ? &window : nullptr, 1, false);
            if (!vexa::ProcessTmatsFile(ui, input, false, false))
                state.SkipWithError("the open failed");
        }
        state.counters["open_s"] = std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        (void)vexa::CloseTmatsFile(nullptr, false);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(input)));
    fs::remove(vexa::Globals().iniPath);
    vexa::RemoveWorkFolder();
}

// The program's main window opens the input as File > Open does once the file is chosen; the tree is
// built and painted before the clock stops. Run with HOME (and XDG_*) on a scratch folder: the window
// reads and writes its user INI file.
void BM_OpenInMainWindow(benchmark::State& state)
{
    const std::string input = InputPath();
    if (!fs::exists(input)) {
        state.SkipWithError("no input file: run gen_tmats.py (see the top of this file)");
        return;
    }
    vexa::MainWindow window;
    if (!vexa::InitApplication(window)) {
        state.SkipWithError("the application did not start");
        return;
    }
    window.show();
    QApplication::processEvents();
    const QList<QUrl> urls{QUrl::fromLocalFile(QString::fromStdString(input))};
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (!window.OpenDroppedFiles(urls) || !vexa::Globals().fileOpen)
            state.SkipWithError("the open failed");
        window.repaint();
        QApplication::processEvents();
        state.counters["open_s"] = std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        vexa::Globals().changed = false;
        (void)vexa::CloseTmatsFile(&window.Interaction(), false, window.Hooks());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(input)));
    vexa::Globals().changed = false;
    (void)vexa::CloseApplication(window, false);
}

BENCHMARK_CAPTURE(BM_Open, NullUi, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Open, WindowWithBusyPopup, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenInMainWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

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
