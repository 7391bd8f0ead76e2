// tests/fuzz/fixed_column_import_fuzz.cpp: the fixed-column import over any bytes, with the columns taken
// from the first bytes of the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "mdb/database_import.h"
#include "platform/text_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexa;
    fuzz::StartInput();
    ImportSettings settings;
    settings.sources.assign(36, std::string());
    settings.sizes.assign(36, std::string());
    // Three bytes choose the first field's start, its size and the start of a second one.
    settings.sources[0] = FormatText("%d", size > 0 ? 1 + data[0] % 40 : 1);
    settings.sizes[0] = FormatText("%d", size > 1 ? data[1] % 40 : 5);
    settings.sources[2] = FormatText("%d", size > 2 ? data[2] : 6);
    settings.sizes[2] = "3";
    const std::string path = WorkFilePath("%s", "fuzz.prn");
    fuzz::WriteInput(path, data, size);
    settings.inputPath = path;
    settings.outputPath = WorkFilePath("%s", "fuzz-out.xml");
    fuzz::EnterKeyUser user;
    (void)ImportExternalFile(&user, ImportFileType::FixedColumn, settings);
    std::remove(settings.outputPath.c_str());
    std::remove(path.c_str());
    fuzz::ExpectEmptyFolder(WorkFolderPath(), "the fixed-column import");
    return 0;
}
