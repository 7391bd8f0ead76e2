// bench/open_save_tool.cpp: opens each TMATS file given and saves it, untouched, under a folder of
// outputs, so that the outputs of two builds can be compared byte for byte (scripts/compare_open_save.sh).
//
// Usage: open_save_tool OUTPUT_FOLDER FILE...  Each file is saved as OUTPUT_FOLDER/<its name>; a file
// that does not open or save is named on stderr and the exit status is 1. With VEXA_LOAD_EVERY_LINK=1
// every PCM link is loaded into the format window's stream and committed before the save, as a user
// who opens and OKs each one.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/document_road.h"
#include "document/app_globals.h"
#include "document/data_links.h"
#include "document/work_folder.h"
#include "pcm/pcm_stream_load.h"

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER FILE...\n", argv[0]);
        return 2;
    }
    const std::string folder = "vexa-open-save-" + std::to_string(::getpid());
    if (!vexa::MakeWorkFolder(nullptr, folder.c_str(), false)) {
        std::fprintf(stderr, "cannot make the working folder\n");
        return 2;
    }
    vexa::Globals().iniPath = vexa::WorkFolderPath() + "../" + folder + ".ini";
    const char* loadLinks = std::getenv("VEXA_LOAD_EVERY_LINK");
    const bool loadEveryLink = loadLinks != nullptr && std::string(loadLinks) == "1";
    const fs::path outputs = argv[1];
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string output = (outputs / fs::path(argv[i]).filename()).string();
        if (!vexa::ProcessTmatsFile(nullptr, argv[i], false, false)) {
            std::fprintf(stderr, "open failed: %s\n", argv[i]);
            status = 1;
            continue;
        }
        for (int n = 1; loadEveryLink && !vexa::GetPcmLinkName(n).empty(); ++n) {
            const std::string link = vexa::GetPcmLinkName(n);
            if (vexa::LoadStream(nullptr, link.c_str()) != vexa::kLoadPcm || !vexa::CommitChanges(nullptr))
                std::fprintf(stderr, "link %s did not load or commit: %s\n", link.c_str(), argv[i]);
        }
        if (!vexa::SaveTmatsFileAs(nullptr, output)) {
            std::fprintf(stderr, "save failed: %s\n", argv[i]);
            status = 1;
        }
        (void)vexa::CloseTmatsFile(nullptr, false);
    }
    std::error_code error;
    fs::remove(vexa::Globals().iniPath, error);
    vexa::RemoveWorkFolder();
    return status;
}
