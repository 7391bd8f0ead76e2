// tests/fuzz/pcm_link_fuzz.cpp: any bytes opened as a TMATS file, every PCM link loaded, its tagged data
// read and written back, marked changed and committed, the document saved under another name and closed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The open, save and close of a document (kept together: they may move to another folder).
#include "app/document_road.h"

#include "document/app_globals.h"
#include "document/data_links.h"
#include "document/work_folder.h"
#include "fuzz/fuzz_env.h"
#include "pcm/pcm_stream.h"
#include "pcm/pcm_stream_load.h"
#include "pcm/tagged_data.h"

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
        for (int n = 1; n <= kMaxGroupNumber; ++n) {
            const std::string link = GetPcmLinkName(n);
            if (link.empty() || LoadStream(&user, link.c_str()) != kLoadPcm)
                continue;
            // The tagged data read into the dialog's list and written back.
            (void)WriteTaggedMeasurements(ReadTaggedMeasurements());
            ThePcmStream().changed = true;
            (void)CommitChanges(&user);
        }
        (void)SaveTmatsFileAs(&user, saved);
        fuzz::Check(CloseTmatsFile(&user, false) == CloseResult::Closed, "the document was not closed");
    }
    fuzz::Check(!Globals().fileOpen, "a document is still open");
    fuzz::ExpectEmptyFolder(WorkFolderPath(), "open, load and commit every PCM link, save as and close");

    for (const std::string& name : fuzz::FolderEntries(environment.InputFolder()))
        std::remove(environment.InputFile(name).c_str());
    return 0;
}
