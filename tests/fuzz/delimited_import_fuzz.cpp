// tests/fuzz/delimited_import_fuzz.cpp: the delimited splitter and import over any bytes: every line
// split with each delimiter, and the import of the first fields into a database.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "mdb/database_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexa;
    fuzz::StartInput();
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char delimiter : {',', '\t', ';', '"', ' '}) {
        size_t position = 0;
        std::vector<std::string> fields;
        for (;;) {
            const size_t before = position;
            const int count = SplitDelimitedLine(text, position, delimiter, &fields);
            if (count == 0)
                break;
            fuzz::Check(position > before && position <= text.size(), "the splitter did not move on");
            fuzz::Check(static_cast<size_t>(count) == fields.size(), "field count and fields differ");
        }
    }
    const std::string path = WorkFilePath("%s", "fuzz.csv");
    fuzz::WriteInput(path, data, size);
    ImportSettings settings;
    settings.inputPath = path;
    settings.outputPath = WorkFilePath("%s", "fuzz-out.vxb");
    settings.outputVersion = 1;
    settings.sources = {"1", "2", "3"};
    settings.sources.resize(36);
    settings.delimiter = ',';
    fuzz::EnterKeyUser user;
    (void)ImportExternalFile(&user, ImportFileType::Delimited, settings);
    std::remove(settings.outputPath.c_str());
    std::remove(path.c_str());
    fuzz::ExpectEmptyFolder(WorkFolderPath(), "the delimited import");
    return 0;
}
