// src/mdb/database_settings.cpp: the database settings, the check of the file and its creation.
#include "mdb/database_settings.h"

#include <cstdio>
#include <filesystem>

#include "document/app_globals.h"
#include "document/error_log.h"
#include "document/messages.h"
#include "document/work_folder.h"
#include "mdb/measurement_db.h"
#include "platform/ini_file.h"
#include "resources/string_table.h"

namespace vexa {

namespace {


// Keeps the choice of measurement database, its path, version and on/off flag, in the shared
// globals and the INI file together. Switching on runs the check of the file first, and its result
// decides the flag; the check may create a missing file once the user agrees. Storing a selection
// neither checks the file nor changes the flag.
bool FileExists(const std::string& path)
{
    // The error_code form answers false instead of throwing. A folder is also false: message 429
    // is asked, and after a Yes the creation fails, ending in message 428.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

bool LoadDatabaseEnabledState(const IniFile& ini, AppGlobals& globals)
{
    globals.databaseEnabled = ini.GetInt(kSectionVexa, kKeyMdbEnabled, 0) != 0;
    return globals.databaseEnabled;
}

int CreateDatabaseFile(const std::string& path)
{
    if (path.empty())
        return 0;
    // Append mode creates a missing file and leaves an existing one unchanged.
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr)
        return 0;
    return std::fclose(file) == 0 ? 1 : 0;
}

int ValidateMeasurementDatabase(UserInteraction* ui, const AppGlobals& globals, const BusyPopupHook& busyPopup)
{
    // Stays -1 when the file cannot be opened, the user declines its creation or the creation
    // fails; the messages at the end depend on it.
    int result = -1;
    const std::string& path = globals.databasePath;
    if (!path.empty()) {
        if (FileExists(path)) {
            if (ui)
                ui->SetWaitCursor(true);
            if (busyPopup)
                busyPopup(true);
            SetBusyText(ui, "Validating Measurement Database");
            (void)DeleteWorkFiles(ui, "%s", kErrorLogName);
            {
                // The inner block destroys db before the popup closes and the error log is shown.
                MeasurementDb db(globals.databaseVersion);
                if (db.Open(ui, path))
                    result = db.Validate(ui, globals.documentEdition);
            }
            if (busyPopup)
                busyPopup(false);
            SetProgress(ui, -1);
            SetStatusText(ui, 2, "");
            if (ui)
                ui->SetWaitCursor(false);
            ShowErrorLog(ui, kErrorLogName, nullptr, globals.currentFile);
        } else if (DisplayErrorMessage(ui, 429, kCaptionVexaError, MessageStyle(kButtonsYesNo | kIconQuestion), path) ==
                       Answer::Yes &&
                   CreateDatabaseFile(path) == 1) {
            // A file just created counts as valid without a run of Validate.
            result = 1;
        }
    }
    if (result == -1) {
        if (path.empty())
            (void)DisplayErrorMessage(ui, 430, kCaptionVexaError, kIconInformation);
        else
            (void)DisplayErrorMessage(ui, 428, kCaptionVexaError, kIconInformation, path);
    }
    return result;
}

bool EnableMeasurementDatabase(UserInteraction* ui, AppGlobals& globals, IniFile* ini, int command,
                               const BusyPopupHook& busyPopup)
{
    // Problems inside the file (0) still switch the database on; only a missing file (-1) does not.
    if (command == kCmdEnableDatabase && ValidateMeasurementDatabase(ui, globals, busyPopup) == -1)
        command = kCmdDisableDatabase;
    // Any command other than 32 switches off. With 32, a check result of 0 or 1 gives true, while
    // -1 has already turned the command into 33.
    globals.databaseEnabled = command == kCmdEnableDatabase;
    // Without an INI file the state changes only in the globals.
    if (ini)
        ini->WriteText(kSectionVexa, kKeyMdbEnabled, globals.databaseEnabled ? "1" : "0");
    return globals.databaseEnabled;
}

bool IsSameDatabasePath(const std::string& a, const std::string& b)
{
    return a == b;
}

void StoreDatabaseSelection(AppGlobals& globals, IniFile& ini, const std::string& path, int version)
{
    globals.databasePath = path;
    globals.databaseVersion = version;
    ini.WriteText(kSectionVexa, kKeyMdbPath, path);
    ini.WriteInt(kSectionVexa, kKeyMdbVersion, version);
}

}  // namespace vexa
