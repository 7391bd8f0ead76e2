// bench/xml_export_bench.cpp: the TMATS XML export of large generated TMATS files, at three sizes to
// show that its time grows with the file, not faster.
//
// Inputs from ../shared/tools/gen_tmats.py: --size 12500K --out /tmp/xml12.tma, --size 25M --out
// /tmp/xml25.tma and --size 50M --out /tmp/xml50.tma (a missing size is skipped). The kit's temporary
// files go to a working folder made here; the XML goes to /tmp.
#include <unistd.h>

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "document/work_folder.h"
#include "parserkit/translator_sdk.h"
#include "xmlexport/tmats_xml_writer.h"

namespace {

std::string InputPath(int megabytes)
{
    return "/tmp/xml" + std::to_string(megabytes) + ".tma";
}

long long FileSize(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return -1;
    std::fseek(file, 0, SEEK_END);
    const long long size = std::ftell(file);
    std::fclose(file);
    return size;
}

bool MakeFolder(benchmark::State& state)
{
    if (vexa::MakeWorkFolder(nullptr, ("vexa-xml-bench-" + std::to_string(getpid())).c_str(), false))
        return true;
    state.SkipWithError("no working folder");
    return false;
}

// The parse and the export together, as the menu command runs them.
void BM_ParseAndExport(benchmark::State& state)
{
    const std::string path = InputPath(static_cast<int>(state.range(0)));
    const long long size = FileSize(path);
    if (size < 0) {
        state.SkipWithError(("no input file " + path + ": see the head of this file").c_str());
        return;
    }
    if (!MakeFolder(state))
        return;
    const std::string xml = "/tmp/xml-bench-" + std::to_string(getpid()) + ".xml";
    for (auto _ : state) {
        vexa::TranslatorSdk kit;
        if (!kit.ParseTmatsFile(nullptr, nullptr, path) ||
            !vexa::ConvertTmatsToXml(nullptr, kit, nullptr, nullptr, xml, nullptr)) {
            state.SkipWithError("the export failed");
            break;
        }
        state.counters["xml_bytes"] = static_cast<double>(FileSize(xml));
    }
    std::remove(xml.c_str());
    vexa::RemoveWorkFolder();
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_ParseAndExport)->Arg(12)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(2);

// The export alone, over a kit parsed once.
void BM_ExportOnly(benchmark::State& state)
{
    const std::string path = InputPath(static_cast<int>(state.range(0)));
    const long long size = FileSize(path);
    if (size < 0) {
        state.SkipWithError(("no input file " + path + ": see the head of this file").c_str());
        return;
    }
    if (!MakeFolder(state))
        return;
    const std::string xml = "/tmp/xml-bench-" + std::to_string(getpid()) + ".xml";
    vexa::TranslatorSdk kit;
    if (!kit.ParseTmatsFile(nullptr, nullptr, path)) {
        state.SkipWithError("the parse failed");
        vexa::RemoveWorkFolder();
        return;
    }
    for (auto _ : state) {
        if (!vexa::ConvertTmatsToXml(nullptr, kit, nullptr, nullptr, xml, nullptr)) {
            state.SkipWithError("the export failed");
            break;
        }
    }
    kit.Reset();
    std::remove(xml.c_str());
    vexa::RemoveWorkFolder();
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_ExportOnly)->Arg(12)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
