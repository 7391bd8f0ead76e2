// tests/fuzz/open_save_fuzz.cpp: any bytes opened as a TMATS file, saved under another name and closed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The open, save and close of a document (kept together: they may move to another folder).
#include "app/document_road.h"

#include "document/app_globals.h"
#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexa;
    fuzz::StartInput();
    fuzz::FuzzEnvironment& environment = fuzz::FuzzEnvironment::Get();
    const std::string source = environment.InputFile("input.tma");
    const std::string saved = environment.InputFile("saved.tma");
    fuzz::WriteInput(source, data, size);

    fuzz::EnterKeyUser user;
    if (ProcessTmatsFile(&user, source, false, false)) {
        fuzz::Check(Globals().fileOpen, "opened without an open document");
        (void)SaveTmatsFileAs(&user, saved);
        fuzz::Check(CloseTmatsFile(&user, false) == CloseResult::Closed, "the document was not closed");
    }
    fuzz::Check(!Globals().fileOpen, "a document is still open");
    fuzz::ExpectEmptyFolder(WorkFolderPath(), "open, save as and close");

    for (const std::string& name : fuzz::FolderEntries(environment.InputFolder()))
        std::remove(environment.InputFile(name).c_str());
    return 0;
}
