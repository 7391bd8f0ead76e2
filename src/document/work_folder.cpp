// src/document/work_folder.cpp: this run's working folder and the work files addressed inside it.
#include "document/work_folder.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdarg>
#include <filesystem>

#include "document/section_store.h"
#include "platform/folders.h"
#include "platform/guid.h"
#include "platform/text_format.h"
#include "toolkit/file_helpers.h"
#include "toolkit/guarded_file.h"

namespace vexa {

namespace {

constexpr const char* kUnableToStartCaption = "Unable To Start Application";

// Work files of a document besides the numbered group files; deleted by every clean-up.
constexpr const char* kFixedWorkFiles[] = {
    kWorkFileGeneral,       "VEXA9TMP.TMP",          "Vexa9Report.txt",        "Vexa9Report.xml",
    "[vexa]MULTIPLX.TMP",   "DATA1.TMP",             "DATA2.TMP",              "1553.TMP",
    "1553.INI",             "1553Term.ini",          "[vexa]TmpPCMMEASCOM",    kWorkFileH,
    "SGROUP.TMP",           "[vexa]TmpPCMFMT.MFF",   "[vexa]TmpPCMFMT.FFI",    "[vexa]TmpPCMFMT.ALTTAG",
};

// Each of the two numbered loops covers half of the progress bar.
constexpr double kPercentPerGroupNumber = 100.0 / (2 * kMaxGroupNumber);

struct WorkFileStoreEntry {
    char letter;
    const char* format;
};

constexpr WorkFileStoreEntry kWorkFileStore[] = {
    {'G', kWorkFileGeneral},       {'T', kWorkFileRfSource},     {'R', kWorkFileTapeSource},
    {'M', kWorkFileMultiplex},     {'P', kWorkFilePcmFormat},    {'D', kWorkFilePcmMeasurement},
    {'B', kWorkFilePcm1553},       {'A', kWorkFilePcmPam},       {'S', kWorkFilePcmS},
    {'H', kWorkFileH},             {'V', kWorkFileVendor},
};

bool HaveWorkFolder()
{
    return !TheWorkFolder().path.empty();
}

__attribute__((format(printf, 1, 0))) std::string FormatName(const char* format, va_list args)
{
    return format == nullptr ? std::string() : FormatTextV(format, args);
}

// The full path of an already formatted name; empty without a working folder.
std::string PathOfName(const std::string& name)
{
    return HaveWorkFolder() && !name.empty() ? WorkFolderPath() + name : std::string();
}

bool DeleteNamedWorkFiles(UserInteraction* ui, const std::string& name)
{
    const std::string path = PathOfName(name);
    return !path.empty() && DeleteMatchingFiles(ui, "%s", path.c_str());
}

// Progress steps of the clean-up, sent only when the whole percent changes.
class CleanupProgress {
public:
    explicit CleanupProgress(UserInteraction* ui) : ui_(ui) {}
    void Step()
    {
        const int percent = static_cast<int>(std::lround(++steps_ * kPercentPerGroupNumber));
        if (percent != shown_)
            SetProgress(ui_, shown_ = percent);
    }

private:
    UserInteraction* ui_;
    int steps_ = 0;
    int shown_ = -1;
};

// The deletions shared by both clean-ups; status texts and chunk files only for the full one.
void DeleteDocumentFiles(UserInteraction* ui, UserInteraction* deleteUi, bool withStatus, bool withChunks)
{
    for (const char* name : kFixedWorkFiles)
        DeleteNamedWorkFiles(deleteUi, name);
    CleanupProgress progress(ui);
    if (withStatus)
        SetStatusText(ui, 2, "Deleting all data source temporary files");
    for (int n = 1; n <= kMaxGroupNumber; ++n) {
        DeleteNamedWorkFiles(deleteUi, FormatText(kWorkFileRfSource, n));
        DeleteNamedWorkFiles(deleteUi, FormatText(kWorkFileTapeSource, n));
        DeleteNamedWorkFiles(deleteUi, FormatText(kWorkFileMultiplex, n));
        DeleteNamedWorkFiles(deleteUi, FormatText(kWorkFileVendor, n));
        progress.Step();
    }
    if (withStatus)
        SetStatusText(ui, 2, "Deleting all data link temporary files");
    for (int n = 1; n <= kMaxGroupNumber; ++n) {
        DeleteNamedWorkFiles(deleteUi, FormatText(kWorkFilePcmFormat, n));
        DeleteNamedWorkFiles(deleteUi, FormatText(kWorkFilePcmMeasurement, n));
        DeleteNamedWorkFiles(deleteUi, FormatText(kWorkFilePcmS, n));
        if (withChunks)
            DeleteMeasurementChunkFiles(deleteUi, n);
        DeleteNamedWorkFiles(deleteUi, FormatText(kWorkFilePcm1553, n));
        DeleteNamedWorkFiles(deleteUi, FormatText(kWorkFilePcmPam, n));
        progress.Step();
    }
    // One scan of the folder each: every measurement chunk and every conversion store file.
    DeleteNamedWorkFiles(nullptr, "[vexa]D*.D*");
    DeleteNamedWorkFiles(nullptr, "[vexa]*.C_*");
}

void ReportCannotCreate(UserInteraction* ui, const std::string& path)
{
    ShowMessage(OwnerOrApplication(ui), kUnableToStartCaption,
                "Error: Unable to create temporary directory '" + path +
                    "'. This software can not continue.\n\nThis software creates several folders and files within "
                    "the location where the software was installed. Please make sure you have permissions to create "
                    "files and folders in the location where this software was installed.",
                kIconExclamation);
}

// The question when the folder is already there; true when another copy runs (the start is refused).
bool AnotherCopyRuns(UserInteraction* ui)
{
    UserInteraction* shown = OwnerOrApplication(ui);
    const Answer answer = ShowMessage(
        shown, "WARNING: Temporary Directory Already Exists",
        "The temporary directory used by this application already exists. Only one copy of this application can be "
        "running at any one time. Is there another copy of this application already running?",
        kButtonsYesNo | kIconStop);
    if (answer != Answer::Yes)
        return false;
    ShowMessage(shown, kUnableToStartCaption, "This application cannot run until all other copies have terminated.",
                kIconInformation);
    return true;
}

}  // namespace

WorkFolder::~WorkFolder()
{
    // The program ends without having removed its folder. No INI cache or user interface may be used
    // this late, so the tree goes directly (links inside are removed, never followed).
    if (path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

WorkFolder& TheWorkFolder()
{
    static WorkFolder folder;
    return folder;
}

void ResetWorkFolder()
{
    TheWorkFolder().path.clear();
}

const char* WorkFileStoreFormat(char groupLetter)
{
    for (const WorkFileStoreEntry& entry : kWorkFileStore) {
        if (entry.letter == groupLetter)
            return entry.format;
    }
    return nullptr;
}

bool CreateWorkFolder(UserInteraction* ui, const std::string& stem)
{
    std::string guid = NewGuidText();
    if (guid.size() >= 2 && guid.front() == '{' && guid.back() == '}')
        guid = guid.substr(1, guid.size() - 2);
    for (char& c : guid) {
        if (c == '_')
            c = '-';
    }
    const std::string name = guid.empty() ? stem : stem + "-" + guid;
    return MakeWorkFolder(ui, name.c_str(), true);
}

bool MakeWorkFolder(UserInteraction* ui, const char* folderName, bool warnIfExists)
{
    TheWorkFolder().path.clear();
    if (folderName == nullptr)
        return false;
    std::string path = JoinPath(TemporaryFolder(), folderName);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    struct stat info {};
    if (warnIfExists && ::lstat(path.c_str(), &info) == 0 && AnotherCopyRuns(ui))
        return false;
    // Owner-only: other users must not read a document's work files or plant files among them.
    if (!CreateOwnerOnlyFolder(path)) {
        ReportCannotCreate(ui, path);
        return false;
    }
    TheWorkFolder().path = path;
    return true;
}

std::string WorkFolderPath()
{
    return HaveWorkFolder() ? TheWorkFolder().path + '/' : std::string();
}

std::string WorkFilePath(const char* nameFormat, ...)
{
    if (!HaveWorkFolder())
        return {};
    va_list args;
    va_start(args, nameFormat);
    const std::string name = FormatName(nameFormat, args);
    va_end(args);
    return PathOfName(name);
}

FileStream OpenWorkFile(const char* nameFormat, const char* mode, ...)
{
    if (!HaveWorkFolder())
        return {};
    va_list args;
    va_start(args, mode);
    const std::string name = FormatName(nameFormat, args);
    va_end(args);
    const std::string path = PathOfName(name);
    return path.empty() ? FileStream() : FileStream::Open(path, mode);
}

bool WorkFileExists(const char* nameFormat, ...)
{
    if (!HaveWorkFolder())
        return false;
    va_list args;
    va_start(args, nameFormat);
    const std::string name = FormatName(nameFormat, args);
    va_end(args);
    return FileExists(PathOfName(name));
}

bool DeleteWorkFiles(UserInteraction* ui, const char* patternFormat, ...)
{
    if (!HaveWorkFolder())
        return false;
    va_list args;
    va_start(args, patternFormat);
    const std::string pattern = FormatName(patternFormat, args);
    va_end(args);
    return DeleteNamedWorkFiles(ui, pattern);
}

bool ConfirmDeleteWorkFile(UserInteraction* ui, const char* nameFormat, ...)
{
    if (!HaveWorkFolder())
        return false;
    va_list args;
    va_start(args, nameFormat);
    const std::string name = FormatName(nameFormat, args);
    va_end(args);
    const std::string path = PathOfName(name);
    if (path.empty())
        return false;
    UserInteraction* shown = OwnerOrApplication(ui);
    const std::string question = FormatText(
        "The following file exists on your disk:\n\n\t%s\n\nThis application uses this filename as a temporary file. "
        "If you select YES, this file will be deleted. If you select NO, this application cannot continue.\n\n"
        "Delete This file?",
        path.c_str());
    if (ShowMessage(shown, "Initialization Error", question, kButtonsYesNo | kIconQuestion) == Answer::Yes)
        return DeleteMatchingFiles(ui, "%s", path.c_str());
    ShowMessage(shown, "Program Terminating", "Please remove this file before continuing.", kIconInformation);
    return false;
}

void RemoveWorkFolder()
{
    if (!HaveWorkFolder())
        return;
    DeleteFolderTree(TheWorkFolder().path);
    TheWorkFolder().path.clear();
}

void DeleteAllTempFiles(UserInteraction* ui)
{
    if (ui != nullptr)
        ui->SetWaitCursor(true);
    if (HaveWorkFolder())
        DeleteDocumentFiles(ui, ui, true, true);
    SectionStoreClose(ui);
    SetProgress(ui, -1);
    SetStatusText(ui, 2, "");
    if (ui != nullptr)
        ui->SetWaitCursor(false);
}

void DeleteAllTempFilesQuietly(UserInteraction* ui)
{
    if (HaveWorkFolder())
        DeleteDocumentFiles(ui, nullptr, false, false);
    SetProgress(ui, -1);
    SetStatusText(ui, 2, "");
}

void DeleteMeasurementChunkFiles(UserInteraction* ui, int dataLink)
{
    // Stops at the first missing chunk, and at one that cannot be deleted (it would be found again).
    for (long chunk = 0; WorkFileExists(kWorkFileMeasurementChunk, chunk, dataLink); ++chunk) {
        if (!DeleteWorkFiles(ui, kWorkFileMeasurementChunk, chunk, dataLink))
            return;
    }
}

}  // namespace vexa
