// src/mdb/database_table.cpp: the editor's table of database records.
#include "mdb/database_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "document/app_globals.h"
#include "document/messages.h"
#include "document/work_folder.h"
#include "mdb/database_settings.h"
#include "platform/file_calls.h"
#include "platform/file_stream.h"
#include "platform/folders.h"
#include "platform/text_format.h"
#include "resources/string_table.h"
#include "toolkit/guarded_file.h"
#include "toolkit/progress_pacing.h"
#include "toolkit/text_conversions.h"

namespace vexa {

DatabaseRow RecordToRow(const MeasurementRecord& record, int version)
{
    const int columns = GetDatabaseFieldCount(version);
    DatabaseRow row(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i)
        row[static_cast<size_t>(i)] = record[GetRecordSlot(i, version)];
    return row;
}

MeasurementRecord RowToRecord(const DatabaseRow& row, int version)
{
    MeasurementRecord record;
    const int columns = std::min(GetDatabaseFieldCount(version), static_cast<int>(row.size()));
    for (int i = 0; i < columns; ++i)
        record[GetRecordSlot(i, version)] = row[static_cast<size_t>(i)];
    return record;
}

bool IsDiscreteTextSound(const MeasurementRecord& record)
{
    const std::string& text = record[kSlotConversionData];
    if (!EqualNoCase(record[kSlotEuType], "DIS") || text.empty())
        return true;
    const auto equals = std::count(text.begin(), text.end(), '=');
    const auto quotes = std::count(text.begin(), text.end(), '"');
    return quotes == 2 * equals;
}

MeasurementRecord SampleRecord(int k)
{
    MeasurementRecord record;
    record[0] = FormatText("Measurement_%d", k);
    record[1] = record[0];
    record[3] = "FW";
    record[4] = "D";
    record[5] = "D";
    record[6] = "DE";
    record[18] = "U";
    record[26] = "Sample";
    record[28] = "0.0";
    record[29] = "65535.0";
    record[30] = "0.0";
    record[31] = "65535.0";
    record[32] = "UNS";
    record[34] = "COE";
    record[35] = "1.0 0.01 0.02";
    return record;
}

bool ReadDatabaseRows(MeasurementDb& db, int version, UserInteraction* ui, std::vector<DatabaseRow>& rows)
{
    rows.clear();
    if (!db.Restart())
        return true;
    MeasurementRecord record;
    while (db.Get(nullptr, record)) {
        rows.push_back(RecordToRow(record, version));
        if (OncePerSecond())
            SetBusyText(ui, FormatText("Reading Entry #%d", static_cast<int>(rows.size())));
        PumpMessages(ui);
        if (CancelRequested(ui))
            return false;
    }
    return true;
}

int FindUnsoundRow(const std::vector<DatabaseRow>& rows, int version)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (!IsDiscreteTextSound(RowToRecord(rows[i], version)))
            return static_cast<int>(i);
    return -1;
}

bool WriteDatabaseRows(MeasurementDb& db, const std::vector<DatabaseRow>& rows, int version, UserInteraction* ui,
                       std::string* reason)
{
    std::string why;
    if (!db.DeleteAll(&why)) {
        if (reason)
            *reason = why.empty() ? std::string("Its records could not be removed.")
                                  : FormatText("Its records could not be removed: %s.", why.c_str());
        return false;
    }
    const size_t count = rows.size();
    for (size_t i = 0; i < count; ++i) {
        const int percent = static_cast<int>(i * 100 / count);
        SetBusyText(ui, FormatText("Saving Database (Entry #%d: %d%% complete)", static_cast<int>(i), percent));
        MeasurementRecord record = RowToRecord(rows[i], version);
        if (!db.Put(record, reason))
            return false;
    }
    return db.Save(reason);
}

bool CopyFileBytes(const std::string& from, const std::string& to)
{
    std::error_code error;
    if (from.empty() || to.empty() || !std::filesystem::is_regular_file(from, error))
        return false;
    FileContents bytes;
    struct stat info {};
    if (!bytes.Load(from) || ::stat(from.c_str(), &info) != 0)
        return false;
    const int fd = SysOpen(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0)
        return false;
    // The copy keeps the database's mode, and stays readable and writable for this user.
    bool ok = SysChangeMode(fd, (info.st_mode & 0777) | S_IRUSR | S_IWUSR) == 0 &&
              SysWriteAll(fd, bytes.Bytes().data(), bytes.Bytes().size());
    ok = SysClose(fd) == 0 && ok;
    if (!ok)
        (void)SysUnlink(to);
    return ok;
}

namespace {

// Whether a save of the editor's table has written to the database since the edit began: only then
// has the edit's end anything to put back. Another program's change to the file is not the editor's.
bool tableWrittenDuringEdit = false;

// True when the two files hold the same bytes.
bool SameFileBytes(const std::string& a, const std::string& b)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(a, error);
    if (error || !std::filesystem::is_regular_file(b, error) || std::filesystem::file_size(b, error) != size || error)
        return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> first(std::fopen(a.c_str(), "rb"), &std::fclose);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> second(std::fopen(b.c_str(), "rb"), &std::fclose);
    if (!first || !second)
        return false;
    std::vector<char> x(65536), y(65536);
    for (;;) {
        const size_t got = std::fread(x.data(), 1, x.size(), first.get());
        if (std::fread(y.data(), 1, y.size(), second.get()) != got ||
            !std::equal(x.begin(), x.begin() + static_cast<long>(got), y.begin()))
            return false;
        if (got < x.size())
            return !std::ferror(first.get()) && !std::ferror(second.get()) && std::feof(second.get()) != 0;
    }
}

// Copies |backup| into the new file |fd| (closed here) and gives it |backup|'s mode; false when it is not whole.
bool CopyInto(const std::string& backup, int fd)
{
    FileContents bytes;
    struct stat info {};
    bool ok = bytes.Load(backup) && ::stat(backup.c_str(), &info) == 0 && SysChangeMode(fd, info.st_mode & 0777) == 0 &&
              SysWriteAll(fd, bytes.Bytes().data(), bytes.Bytes().size()) && SysSync(fd) == 0;
    ok = SysClose(fd) == 0 && ok;
    return ok;
}

}  // namespace

bool PutDatabaseBack(const std::string& backup, const std::string& path)
{
    if (SameFileBytes(backup, path))
        return true;
    // The way every write of the database goes: the file keeps its mode, owner and links, and is whole
    // at every moment. A copy over it would empty it first and then set its mode, which fails for a
    // file of another owner. Where no new file can be written (a full disk), the old bytes still fit in
    // the blocks the file holds: they are written in place.
    FileContents old;
    if (!old.Load(backup))
        return false;
    if (ReplaceUserFile(path, old.Bytes()))
        return true;
    return UserFileRefusal(path).empty() && WriteUserFileInPlace(path, old.Bytes());
}

std::string KeptRecordsName(const std::string& path)
{
    return path + ".kept";
}

std::string KeepDatabaseBackup(UserInteraction* ui, const std::string& backup, const std::string& path)
{
    std::string kept = backup;
    // Beside the database first, under a name that no backup of another file takes (a TMATS file's
    // backup is "<stem>.bak"); a file already there under that name is not the program's to replace.
    std::string beside = KeptRecordsName(path);
    // The copy is as private as the database it keeps.
    int fd = beside == path ? -1 : SysOpen(beside, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd >= 0 && !CopyInto(backup, fd))
        (void)SysUnlink(beside);
    else if (fd >= 0)
        kept = beside;
    if (kept == backup) {
        std::string temporary = TemporaryFolder() + "/VexaMDBBackup-XXXXXX.tmp";
        fd = SysMakeTemporary(temporary, 4);
        if (fd >= 0 && !CopyInto(backup, fd))
            (void)SysUnlink(temporary);
        else if (fd >= 0)
            kept = temporary;
    }
    std::error_code error;
    if (kept != backup)
        std::filesystem::remove(backup, error);
    (void)ShowMessage(ui, "Vexa-9",
                      FormatText("The measurement database '%s' could not be put back as it was.\n\nIts old records "
                                 "are kept in '%s'.",
                                 path.c_str(), kept.c_str()),
                      kButtonsOk | kIconExclamation);
    return kept;
}

std::string DatabaseOpenFailureReason(const std::string& path)
{
    const int error = errno;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? "It does not exist." : std::strerror(errno);
    if (S_ISDIR(info.st_mode))
        return "It is a folder.";
    if (!S_ISREG(info.st_mode))
        return "It is not a regular file.";
    return error != 0 ? std::strerror(error) : "It could not be opened.";
}

std::string DatabaseCopyFailureReason(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return DatabaseOpenFailureReason(path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    return "No copy of it could be kept while it is written.";
}

void EditMeasurementDatabase(UserInteraction* ui, AppGlobals& globals, IniFile* ini,
                             const std::function<void()>& runEditor)
{
    const std::string& path = globals.databasePath;
    const std::string backup = WorkFilePath("%s", kDatabaseBackupName);
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        (void)EnableMeasurementDatabase(ui, globals, ini, kCmdDisableDatabase);
        (void)DisplayErrorMessage(ui, 428, kCaptionVexaError, kIconInformation, path);
        return;
    }
    // Without a backup the editor must not run: a failed save could not be undone.
    if (backup.empty() || !CopyFileBytes(path, backup)) {
        (void)DisplayErrorMessage(ui, 428, kCaptionVexaError, kIconInformation, path);
        return;
    }
    tableWrittenDuringEdit = false;
    if (runEditor)
        runEditor();
    if (!std::filesystem::exists(backup, error))
        return;
    if (!tableWrittenDuringEdit || PutDatabaseBack(backup, path))
        std::filesystem::remove(backup, error);
    else
        (void)KeepDatabaseBackup(ui, backup, path);
}

TableSaveResult SaveDatabaseTable(UserInteraction* ui, const AppGlobals& globals, const std::vector<DatabaseRow>& rows,
                                  int* unsoundRow, const std::function<void(bool open)>& busyPopup)
{
    const int version = globals.databaseVersion;
    // Every row is checked before the file is touched, so a refused save leaves the file as it was.
    const int unsound = FindUnsoundRow(rows, version);
    if (unsound >= 0) {
        if (unsoundRow)
            *unsoundRow = unsound;
        const std::string text = FormatText(
            "There appears to be an error in the EU conversion data string for measurement '%s'. Strings must be in "
            "the form 0=\"Value0\" 1=\"Value1\" (etc). Each value must be placed inside double-quotes, and each pair "
            "must be separated by a space.",
            RowToRecord(rows[static_cast<size_t>(unsound)], version).Name().c_str());
        (void)ShowMessage(ui, LoadResString(kCaptionVexaError), text, kIconExclamation);
        return TableSaveResult::UnsoundRow;
    }
    // A write that fails puts the file back from the backup and keeps the table for another try: the
    // user's rows are never dropped while a success is claimed. Without the editor's backup, the save
    // makes one of its own for the time of the write.
    const std::string backup = WorkFilePath("%s", kDatabaseBackupName);
    std::error_code error;
    const bool ownBackup = !backup.empty() && !std::filesystem::exists(backup, error);
    if (backup.empty() || (ownBackup && !CopyFileBytes(globals.databasePath, backup))) {
        ReportDatabaseSaveFailure(ui, globals.databasePath, DatabaseCopyFailureReason(globals.databasePath));
        return TableSaveResult::WriteFailed;
    }
    const auto dropOwnBackup = [&] {
        if (ownBackup)
            std::filesystem::remove(backup, error);
    };
    std::string reason;
    bool written = false;
    {
        MeasurementDb db(version);
        errno = 0;
        tableWrittenDuringEdit = true;
        if (!db.Open(ui, globals.databasePath)) {
            reason = DatabaseOpenFailureReason(globals.databasePath);
        } else {
            if (busyPopup)
                busyPopup(true);
            written = WriteDatabaseRows(db, rows, version, ui, &reason);
            if (busyPopup)
                busyPopup(false);
            if (!written)
                db.DropChanges();
        }
    }
    if (!written) {
        const bool putBack = PutDatabaseBack(backup, globals.databasePath);
        if (!ownBackup && !putBack)
            reason += " The file could not be put back as it was; the editor tries again when it is closed.";
        ReportDatabaseSaveFailure(ui, globals.databasePath, reason);
        // The editor's own backup stays for another try, or for the editor's end to put back.
        if (ownBackup && !putBack)
            (void)KeepDatabaseBackup(ui, backup, globals.databasePath);
        else
            dropOwnBackup();
        return TableSaveResult::WriteFailed;
    }
    if (ValidateMeasurementDatabase(ui, globals) != 1) {
        dropOwnBackup();
        (void)DisplayErrorMessage(ui, 427, kCaptionVexaError, kIconExclamation);
        return TableSaveResult::NotValid;
    }
    std::filesystem::remove(backup, error);
    return TableSaveResult::Saved;
}

}  // namespace vexa
