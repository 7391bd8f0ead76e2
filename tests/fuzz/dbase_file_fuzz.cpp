// tests/fuzz/dbase_file_fuzz.cpp: the dBase reader over any bytes: the header checked, every cell of a
// file that opens read within its column, and the import of it into a database.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "mdb/database_import.h"
#include "mdb/dbase_file.h"

namespace {

constexpr long kMaxCellsRead = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexa;
    fuzz::StartInput();
    const std::string path = WorkFilePath("%s", "fuzz.dbf");
    fuzz::WriteInput(path, data, size);
    fuzz::EnterKeyUser user;
    {
        DbaseFile file;
        if (file.Open(&user, path)) {
            fuzz::Check(file.GetColumnCount() >= 0 && file.GetRecordCount() >= 0, "an open file without counts");
            long read = 0;
            for (long r = 0; r < file.GetRecordCount() && read < kMaxCellsRead; ++r)
                for (int c = 0; c < file.GetColumnCount() && read < kMaxCellsRead; ++c, ++read) {
                    const std::string cell = file.ReadCell(nullptr, r, c);
                    fuzz::Check(cell.size() <= static_cast<size_t>(file.GetColumnWidth(c)), "a cell wider than its column");
                    (void)file.ReadCellUtf8(r, c);
                }
            (void)file.ReadCell(nullptr, file.GetRecordCount(), 0);
        } else {
            fuzz::Check(!file.IsOpen() && !file.Error().empty(), "a refused file without a reason");
        }
    }
    // The import of the first column as names, when there is one.
    ImportSettings settings;
    settings.inputPath = path;
    settings.outputPath = WorkFilePath("%s", "fuzz-out.xml");
    settings.sources.assign(36, std::string());
    {
        DbaseFile file;
        if (file.Open(nullptr, path) && file.GetColumnCount() > 0 && file.GetRecordCount() <= 2000)
            settings.sources[0] = file.GetColumnName(0);
    }
    if (!settings.sources[0].empty())
        (void)ImportExternalFile(&user, ImportFileType::Dbase, settings);
    std::remove(settings.outputPath.c_str());
    std::remove(path.c_str());
    fuzz::ExpectEmptyFolder(WorkFolderPath(), "the dBase reader");
    return 0;
}
