// tests/fuzz/source_import_fuzz.cpp: any bytes as the other TMATS file of a data source import into an
// open document (each kind of source, the first one offered, measurement names with a prefix).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/data_source_copy.h"
#include "app/document_road.h"

#include "document/app_globals.h"
#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"

namespace {

constexpr char kDocument[] =
    "G\\106:07;\r\nG\\DSI\\N:1;\r\nG\\DSI-1:Src;\r\nG\\DST-1:RF;\r\n"
    "T-1\\ID:Src;\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexa;
    fuzz::StartInput();
    fuzz::FuzzEnvironment& environment = fuzz::FuzzEnvironment::Get();
    const std::string document = environment.InputFile("document.tma");
    const std::string other = environment.InputFile("other.tma");
    fuzz::WriteInput(document, reinterpret_cast<const uint8_t*>(kDocument), sizeof kDocument - 1);
    fuzz::WriteInput(other, data, size);

    fuzz::EnterKeyUser user;
    if (ProcessTmatsFile(&user, document, false, false)) {
        ImportHooks hooks;
        hooks.chooseFile = [&other](UserInteraction*) { return other; };
        hooks.chooseBundle = [](UserInteraction*, const std::string&, const std::vector<SourceBundle>& bundles) {
            return bundles.empty() ? -1 : 0;
        };
        hooks.editPrefixSuffix = [](std::string& prefix, std::string& suffix) {
            prefix = "X_";
            suffix.clear();
            return true;
        };
        for (const char kind : {'T', 'R'})
            (void)ImportDataSourceFromTmats(&user, kind, hooks);
        fuzz::Check(CloseTmatsFile(&user, false) == CloseResult::Closed, "the document was not closed");
    }
    fuzz::Check(!Globals().fileOpen, "a document is still open");
    fuzz::ExpectEmptyFolder(WorkFolderPath(), "import of a data source");

    for (const std::string& name : fuzz::FolderEntries(environment.InputFolder()))
        std::remove(environment.InputFile(name).c_str());
    return 0;
}
