// bench/report_bench.cpp: the measurement report of a large file to text and to a workbook, to check that time
// grows with the measurements.
//
// Input from ../shared/tools/gen_tmats.py: --measurements 20000 --out /tmp/m20000.tma (another path in
// VEXA_BENCH_MEASUREMENTS). The file holds ten data links of 2,000 measurements each; the benchmark opens
// it once and writes the measurement report of the first 1, 2, 5 and 10 links (2,000 to 20,000
// measurements) with the location and conversion fields selected. Counters: measurements and lines.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "app/document_road.h"
#include "document/app_globals.h"
#include "document/work_folder.h"
#include "pcm/pcm_stream.h"
#include "pcm/pcm_stream_load.h"
#include "platform/file_stream.h"
#include "platform/ini_file.h"
#include "platform/text_format.h"
#include "reports/measurement_report.h"
#include "reports/report_settings.h"
#include "reports/spreadsheet_writer.h"

namespace {

namespace fs = std::filesystem;

std::string InputPath()
{
    const char* path = std::getenv("VEXA_BENCH_MEASUREMENTS");
    return path && *path ? path : "/tmp/m20000.tma";
}

// The file opened once for every benchmark.
bool OpenInput()
{
    static int state = 0;  // 0 not tried, 1 open, -1 failed
    if (state != 0)
        return state > 0;
    state = -1;
    const std::string folder = "vexa-report-bench-" + std::to_string(::getpid());
    if (!fs::exists(InputPath()) || !vexa::MakeWorkFolder(nullptr, folder.c_str(), false))
        return false;
    vexa::Globals().iniPath = vexa::WorkFolderPath() + "../" + folder + ".ini";
    if (!vexa::ProcessTmatsFile(nullptr, InputPath(), false, false))
        return false;
    state = 1;
    return true;
}

vexa::MeasurementFieldList Fields()
{
    vexa::MeasurementFieldList list = vexa::BuildMeasurementFieldList(false);
    for (std::size_t i = 0; i < list.selected.size(); ++i)
        list.selected[i] = true;
    return list;
}

void BM_MeasurementReport(benchmark::State& state, bool workbook)
{
    if (!OpenInput()) {
        state.SkipWithError("no input file: run gen_tmats.py (see the top of this file)");
        return;
    }
    const int links = static_cast<int>(state.range(0));
    const vexa::MeasurementFieldList list = Fields();
    const std::string out = vexa::WorkFilePath("%s", workbook ? "bench.xml" : "bench.txt");
    std::size_t bytes = 0;
    for (auto _ : state) {
        vexa::SpreadsheetWriter writer;
        vexa::FileStream text;
        if (workbook)
            (void)writer.Open(out);
        else
            text = vexa::FileStream::Open(out, "w");
        for (int link = 1; link <= links; ++link) {
            state.PauseTiming();
            if (vexa::LoadStream(nullptr, vexa::FormatText("LINK%02d", link).c_str()) != vexa::kLoadPcm)
                state.SkipWithError("the link did not load");
            state.ResumeTiming();
            if (!vexa::WriteMeasurementReport(nullptr, workbook ? nullptr : &text, workbook ? &writer : nullptr, 10,
                                              list, vexa::ActiveReportSettingsPath()))
                state.SkipWithError("the report failed");
        }
        if (workbook)
            (void)writer.Close();
        else
            (void)text.Close();
        bytes = fs::file_size(out);
    }
    state.SetComplexityN(links * 2000);
    state.counters["measurements"] = links * 2000;
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

}  // namespace

BENCHMARK_CAPTURE(BM_MeasurementReport, Text, false)
    ->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_MeasurementReport, Workbook, true)
    ->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
