// src/app/document_road.cpp: the document road over every store: open, save, close, delete a source.
#include "app/document_road.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "app/edition_conversion.h"
#include "conversion/conversion_store.h"
#include "conversion/sample_rates.h"
#include "document/app_globals.h"
#include "document/data_link_resolve.h"
#include "document/data_sources.h"
#include "document/error_log.h"
#include "document/irig_edition.h"
#include "document/log_text.h"
#include "document/messages.h"
#include "document/new_tmats_file.h"
#include "document/reindex.h"
#include "document/tmats_reader.h"
#include "document/tmats_save.h"
#include "document/tmats_split.h"
#include "document/work_folder.h"
#include "pcm/measurement_name_registry.h"
#include "pcm/pcm_stream.h"
#include "platform/ini_file.h"
#include "resources/string_table.h"
#include "toolkit/guarded_file.h"

namespace vexa {

namespace {

constexpr int kMsgSaveFirst = -76;  // asked without the error number

// Steps after the split: the edition to work in (|edition|, the file's own in |fileEdition|) and the
// conversion store.
[[nodiscard]] bool PrepareEdition(UserInteraction* ui, int& fileEdition, int& edition)
{
    IniFile ini(Globals().iniPath);
    // Values longer than expected (G\106) are reported in the error log with the rest.
    Reader().SetLog(WorkFilePath("%s", kErrorLogName));
    fileEdition = kNewestEdition;
    edition = GetTmatsFileVersion(ui, ini, fileEdition);
    SetStatusText(ui, 2, "Pre-processing Data Conversion Information");
    const bool ok = LoadConversionStore(ui, edition == fileEdition ? edition : kNewestEdition);
    Reader().SetLog("");
    return ok;
}

// Back to "no document": flags, name, edition from the settings, registry.
void ResetDocumentState()
{
    AppGlobals& globals = Globals();
    globals.fileOpen = false;
    globals.changed = false;
    globals.newFile = false;
    globals.readOnly = false;
    globals.currentFile.clear();
    IniFile ini(globals.iniPath);
    LoadIrigSettings(ini, globals);
    ResetMeasurementNameRegistry();
}

// Message 76 and the save it leads to; true when the document may be closed.
[[nodiscard]] bool ConfirmCloseChanged(UserInteraction* ui, const DocumentHooks& hooks)
{
    const AppGlobals& globals = Globals();
    const std::string named = globals.currentFile.empty() ? std::string() : globals.currentFile + "\n\n";
    const Answer answer = DisplayErrorMessage(ui, kMsgSaveFirst, kCaptionVexaWarning,
                                              kButtonsYesNoCancel | kIconExclamation, named, "file", "it");
    if (answer == Answer::No)
        return true;
    if (answer != Answer::Yes)
        return false;  // Cancel, or no one could be asked: keep the changes
    return SaveTmatsFile(ui, hooks.chooseSavePath);
}

// The conversion store writes the C groups in their place and learns whether the file was written.
[[nodiscard]] CopyResult WriteConversions(UserInteraction* ui, FileStream& out, int* writeError)
{
    errno = 0;
    if (WriteConversionGroup(ui, out, WorkFolderPath()))
        return CopyResult::Copied;
    if (std::ferror(out.Get()) == 0)
        return CopyResult::Cancelled;
    if (writeError != nullptr)
        *writeError = errno;
    return CopyResult::WriteFailed;
}

const StoreSaveHooks kStoresInSave[] = {
    {'C', WriteConversions, FinishConversionSave},
};

// The three steps of a save of the current file, and the document state after a success.
[[nodiscard]] bool SaveCurrentDocument(UserInteraction* ui)
{
    AppGlobals& globals = Globals();
    if (!UpdateGeneralFileName() || !WriteGeneralHeader()) {
        ReportSaveFailure(ui, globals.currentFile, "The General Information work file could not be updated.");
        return false;
    }
    if (!BuildTmatsFile(ui, globals.currentFile, true, kStoresInSave))
        return false;
    globals.changed = false;
    globals.newFile = false;
    globals.readOnly = false;
    return true;
}

}  // namespace

bool PrepareTmatsFile(UserInteraction* ui, const std::string& path)
{
    Globals().changed = false;
    SplitReport report;
    bool ok = SplitTmatsFile(ui, path, report);
    // Every save writes the G group first and cannot do without one.
    const bool generalMade = ok && !WorkFileExists("%s", kWorkFileGeneral);
    ok = ok && (!generalMade || WriteNewGroupFile(ui, kWorkFileGeneral, ""));
    // Recorder set-up files number groups by channel (P-10, B-2, ...). Every lookup stops at the first
    // missing number, so gaps are closed here; groups refer to each other by name, not by number.
    std::vector<GroupRenumbering> renumbered;
    ok = ok && ReindexTmatsSections(ui, "", {}, &renumbered);
    ok = ok && RebuildMeasurementNameRegistry(ui);
    // The log holds only what this open reports from here on.
    DeleteWorkFiles(nullptr, "%s", kErrorLogName);
    if (ok) {
        int fileEdition = kNewestEdition;
        int edition = kNewestEdition;
        {
            const ErrorLogSession logSession(kErrorLogName);
            LogSplitReport(report);
            LogGroupRenumbering(renumbered);
            LogUncountedDataSourceEntries();
            if (generalMade)
                WriteTextToLog(kErrorLogName, kCaptionVexaWarning,
                               {"The file holds no General Information (G) group. An empty one was made; it is "
                                "saved with the file."});
            ok = PrepareEdition(ui, fileEdition, edition);
        }
        // After the open's own log is closed: converting to 106-11 loads streams, which log apart.
        if (ok && ConvertTmatsVersion(ui, fileEdition, edition))
            Globals().changed = true;
    }
    SetProgress(ui, -1);
    SetStatusText(ui, 2, "");
    ShowErrorLog(ui, kErrorLogName, nullptr, path);
    return ok;
}

bool ProcessTmatsFile(UserInteraction* ui, const std::string& path, bool newFile, bool offerTemplate,
                      const DocumentHooks& hooks)
{
    AppGlobals& globals = Globals();
    if (globals.fileOpen && CloseTmatsFile(ui, true, hooks) == CloseResult::Kept)
        return false;
    globals.newFile = newFile;
    globals.readOnly = !newFile && IsFileReadOnly(path);
    ThePcmStream().Clear();
    IniFile ini(globals.iniPath);
    LoadIrigSettings(ini, globals);
    globals.currentFile = newFile ? std::string() : path;
    if (ui != nullptr)
        ui->SetWaitCursor(true);
    bool ok = true;
    if (newFile) {
        ResetMeasurementNameRegistry();
        if (CreateDataSource(ui, offerTemplate))
            globals.changed = true;
        // Every save starts from the G group: without it there is no document.
        ok = WorkFileExists("%s", kWorkFileGeneral);
    } else {
        ok = PrepareTmatsFile(ui, path);
    }
    if (ok) {
        SetStatusText(ui, 2, "Processing TMATS file");
        ok = ResolveDataLinkNames(ui);
        globals.fileOpen = ok;
        SetProgress(ui, -1);
        SetStatusText(ui, 2, "");
    }
    if (!ok) {
        DeleteAllDocumentFiles(ui);
        ResetDocumentState();
    }
    if (ui != nullptr)
        ui->SetWaitCursor(false);
    return ok;
}

bool OpenNamedTmatsFile(UserInteraction* ui, const std::string& fileName, const DocumentHooks& hooks)
{
    std::string name;
    for (const char c : fileName) {
        if (c != '"')
            name += c;
    }
    name.erase(0, name.find_first_not_of(' '));
    if (!FileExists(name)) {
        for (const char* extension : {".tma", ".tmt", ".TMA", ".TMT"}) {
            if (FileExists(name + extension)) {
                name += extension;
                break;
            }
        }
    }
    return ProcessTmatsFile(ui, name, false, false, hooks);
}

CloseResult CloseTmatsFile(UserInteraction* ui, bool ask, const DocumentHooks& hooks)
{
    const AppGlobals& globals = Globals();
    if (ask && globals.fileOpen && globals.changed && !ConfirmCloseChanged(ui, hooks))
        return CloseResult::Kept;
    ThePcmStream().Clear();
    DeleteAllDocumentFiles(ui);
    ResetDocumentState();
    if (hooks.closed)
        hooks.closed();
    return CloseResult::Closed;
}

bool SaveTmatsFile(UserInteraction* ui, const SavePathChooser& choosePath)
{
    const AppGlobals& globals = Globals();
    if (!globals.fileOpen)
        return false;
    if (globals.currentFile.empty())
        return SaveTmatsFileAs(ui, choosePath ? choosePath(ui) : std::string());
    return SaveCurrentDocument(ui);
}

bool SaveTmatsFileAs(UserInteraction* ui, const std::string& path)
{
    AppGlobals& globals = Globals();
    if (!globals.fileOpen || path.empty())
        return false;
    const std::string previous = globals.currentFile;
    globals.currentFile = path;
    if (SaveCurrentDocument(ui))
        return true;
    globals.currentFile = previous;
    return false;
}

void DeleteAllDocumentFiles(UserInteraction* ui)
{
    DeleteAllTempFiles(ui);
    DeleteConversionBackup();
}

void DeleteAllDocumentFilesQuietly(UserInteraction* ui)
{
    DeleteAllTempFilesQuietly(ui);
    DeleteConversionBackup();
}

bool DeleteDataSource(UserInteraction* ui, const std::string& name)
{
    if (!DeleteDataSourceGroups(ui, name))
        return false;
    // The names of the deleted links leave the registry, and the re-indexing renumbered the links
    // that stay: the registry is gathered again from what is left, and a stream kept in memory would
    // write into the group that now has its old number.
    (void)RebuildMeasurementNameRegistry(nullptr);
    ForgetLoadedStream();
    return true;
}

void ForgetLoadedStream()
{
    PcmStream& stream = ThePcmStream();
    stream.Clear();
    stream.Reset();
    SetSampleRateStream({});
}

}  // namespace vexa
