// bench/mdb_bench.cpp: importing a dBase table into an XML database, and loading and reading a whole
// XML database. Both should grow linearly with the number of records.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "mdb/database_import.h"
#include "mdb/measurement_db.h"
#include "platform/text_format.h"

namespace {

using namespace vexa;

// The name is fixed, so files of an earlier run may still be there. The benchmarks cope by
// truncating their input tables and removing the XML output before importing.
std::string BenchFolder()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vexa-mdb-bench";
    std::filesystem::create_directories(folder);
    return folder.string();
}

/// A dBase III table of |records| measurements: name, word length, description, units, low, high.
std::string MakeTable(int records)
{
    struct Column {
        const char* name;
        int width;
    };
    const Column columns[] = {{"MNAME", 32}, {"WLEN", 2}, {"DESC", 60}, {"UNITS", 10}, {"LOW", 12}, {"HIGH", 12}};
    // Starts at 1 for the deletion flag byte before each record; the six widths add 128, giving
    // 129.
    unsigned recordLength = 1;
    for (const Column& column : columns)
        recordLength += static_cast<unsigned>(column.width);
    // The file header, six 32-byte column descriptors and one terminator byte, 225 in all. A
    // change to the columns must change the 6 here and in the cell loop below.
    const unsigned headerLength = 32 + 32 * 6 + 1;
    std::string out(32, '\0');
    out[0] = 0x03;
    // The record count is stored low byte first: 5000 is 0x1388, so bytes 4 to 7 become 88 13 00
    // 00.
    for (int i = 0; i < 4; ++i)
        out[4 + static_cast<size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(records) >> (8 * i)) & 0xFF);
    out[8] = static_cast<char>(headerLength & 0xFF);
    out[9] = static_cast<char>(headerLength >> 8);
    out[10] = static_cast<char>(recordLength & 0xFF);
    out[11] = static_cast<char>(recordLength >> 8);
    for (const Column& column : columns) {
        std::string descriptor(32, '\0');
        // Replaces as many zeros as the name is long, so the descriptor stays 32 bytes. Names must
        // stay within 10 characters to leave a zero before the type at byte 11.
        descriptor.replace(0, std::string(column.name).size(), column.name);
        descriptor[11] = 'C';
        descriptor[16] = static_cast<char>(column.width);
        out += descriptor;
    }
    out += '\x0D';
    for (int r = 0; r < records; ++r) {
        // A space as the deletion flag marks a live record.
        out += ' ';
        // The cells follow the order of columns. For r = 7 they include "MEAS000007", "15", "-7"
        // and "7.5"; the word length runs from 8 to 16, so it fits its two characters.
        const std::string cells[] = {FormatText("MEAS%06d", r), FormatText("%d", 8 + r % 9), FormatText("Description of measurement %d", r),
                                     "DEG C", FormatText("%d", -r), FormatText("%d.5", r)};
        for (size_t c = 0; c < 6; ++c) {
            std::string cell = cells[c];
            // Pads with spaces or cuts to the exact column width; otherwise the following records
            // would no longer start at multiples of recordLength.
            cell.resize(static_cast<size_t>(columns[c].width), ' ');
            out += cell;
        }
    }
    out += '\x1A';
    return out;
}

ImportSettings Settings(const std::string& input, const std::string& output)
{
    ImportSettings settings;
    settings.inputPath = input;
    settings.outputPath = output;
    // Sources are found by position, so the list gets its full length before single slots are
    // filled. The names must match the columns of MakeTable; the other slots stay empty.
    settings.sources.assign(36, std::string());
    settings.sources[0] = "MNAME";
    settings.sources[2] = "WLEN";
    settings.sources[26] = "DESC";
    settings.sources[27] = "UNITS";
    settings.sources[28] = "LOW";
    settings.sources[29] = "HIGH";
    return settings;
}

void BM_ImportDbaseIntoXml(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    const std::string folder = BenchFolder();
    const std::string input = folder + "/bench.dbf";
    const std::string output = folder + "/bench-import.xml";
    {
        FILE* file = std::fopen(input.c_str(), "wb");
        const std::string bytes = MakeTable(records);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        // The table must be closed before the import opens it by path, or buffered bytes could
        // still be absent from the file.
        std::fclose(file);
    }
    for (auto _ : state) {
        // Each iteration imports to a path with no file, so no records of the last round are
        // there. The removal is part of the measured time.
        std::filesystem::remove(output);
        const ImportResult result = ImportExternalFile(nullptr, ImportFileType::Dbase, Settings(input, output));
        if (result.added != records)
            state.SkipWithError("records were not imported");
    }
    // The record count is the N against which Complexity() fits the times of the three sizes; with
    // linear growth each doubling doubles the time.
    state.SetComplexityN(records);
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_ImportDbaseIntoXml)->Arg(5000)->Arg(10000)->Arg(20000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_LoadXmlDatabase(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    const std::string folder = BenchFolder();
    const std::string input = folder + "/bench-load.dbf";
    const std::string output = folder + "/bench-load.xml";
    {
        FILE* file = std::fopen(input.c_str(), "wb");
        const std::string bytes = MakeTable(records);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        std::filesystem::remove(output);
        // The import is only preparation here and runs before the clock starts. After
        // SkipWithError the loop below runs no iterations.
        if (ImportExternalFile(nullptr, ImportFileType::Dbase, Settings(input, output)).added != records)
            state.SkipWithError("the database was not made");
    }
    for (auto _ : state) {
        // A new object each time, so the load is repeated in every iteration; its destruction is
        // timed as well.
        MeasurementDb db(kDatabaseXml);
        if (!db.Open(nullptr, output))
            state.SkipWithError("the database did not load");
        MeasurementRecord record;
        int read = 0;
        while (db.Get(nullptr, record))
            ++read;
        // The index is built only if the count matched, since || stops at the first true operand.
        // Its time counts towards the result.
        if (read != records || !db.BuildIndex(nullptr))
            state.SkipWithError("records were not read");
    }
    state.SetComplexityN(records);
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_LoadXmlDatabase)->Arg(5000)->Arg(10000)->Arg(20000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
