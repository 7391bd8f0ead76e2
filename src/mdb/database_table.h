// src/mdb/database_table.h: the database as the editor's table: rows of the version's fields, the
// check of a row before saving, sample rows, writing the table back, and the file's backup copy.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mdb/measurement_db.h"
#include "mdb/measurement_record.h"
#include "platform/user_interaction.h"

namespace vexa {

/// One table row: the fields of a record in the line order of the database's version.
using DatabaseRow = std::vector<std::string>;

/// The work file that keeps the database's bytes while the editor runs.
inline constexpr const char* kDatabaseBackupName = "VexaMDBBackup.tmp";
/// The most sample entries made at once.
inline constexpr int kMaxSampleEntries = 100000;
/// The message when more sample entries are asked for.
inline constexpr const char* kTooManySamplesText = "At most %d sample entries can be created at once.";

/// The row of |record| for |version| (column i holds slot GetRecordSlot(i, version)).
[[nodiscard]] DatabaseRow RecordToRow(const MeasurementRecord& record, int version);
/// The record of |row| (slots not shown by |version| stay empty; extra columns are ignored).
[[nodiscard]] MeasurementRecord RowToRecord(const DatabaseRow& row, int version);

/// True unless |record| is a discrete conversion ("DIS", any case) whose text holds double quotes
/// other than twice the number of equals signs.
[[nodiscard]] bool IsDiscreteTextSound(const MeasurementRecord& record);

/// Sample entry number |k|.
[[nodiscard]] MeasurementRecord SampleRecord(int k);

/// Every record of the open |db| in file order, as rows for |version|; false when |ui| cancelled.
[[nodiscard]] bool ReadDatabaseRows(MeasurementDb& db, int version, UserInteraction* ui, std::vector<DatabaseRow>& rows);

/// The index of the first row whose discrete conversion text is not sound, or -1.
[[nodiscard]] int FindUnsoundRow(const std::vector<DatabaseRow>& rows, int version);

/// Replaces every record of the open |db| by the records of |rows|, in order (busy texts through
/// |ui|), and saves it. False when a record or the file could not be written; |reason| (when not null)
/// then receives why.
[[nodiscard]] bool WriteDatabaseRows(MeasurementDb& db, const std::vector<DatabaseRow>& rows, int version,
                                     UserInteraction* ui, std::string* reason = nullptr);

/// Copies |from| byte for byte over |to| (with |from|'s mode, readable and writable for this user); false
/// when either file cannot be used (a copy not made whole is removed).
[[nodiscard]] bool CopyFileBytes(const std::string& from, const std::string& to);

/// Puts the database |path| back as its |backup| holds it: nothing is written when the file holds those
/// bytes already (a file that could not be written stays untouched); where no new file can be written
/// beside it, the bytes are written in place. False when it could not be put back.
[[nodiscard]] bool PutDatabaseBack(const std::string& backup, const std::string& path);

/// The name beside the database |path| under which its old records are kept when they could not be put
/// back: the file's whole name and ".kept", a name no backup of another file takes.
[[nodiscard]] std::string KeptRecordsName(const std::string& path);

/// After the database |path| could not be put back: the |backup| in the work folder, the only copy of
/// its old records, is moved where it outlasts the program (beside the database under KeptRecordsName
/// when no such file is there, else a new file in the temporary folder), with the mode of the backup,
/// and named in a message.
/// Answers where the copy is kept.
std::string KeepDatabaseBackup(UserInteraction* ui, const std::string& backup, const std::string& path);

/// Why the database file |path| could not be copied to the backup work file before it is written: what
/// keeps it from being read as a regular file, else that no copy could be kept.
[[nodiscard]] std::string DatabaseCopyFailureReason(const std::string& path);

/// Why the database file |path| cannot be opened: it does not exist, is a folder, is no regular file,
/// or the system's reason.
[[nodiscard]] std::string DatabaseOpenFailureReason(const std::string& path);

}  // namespace vexa

namespace vexa {

struct AppGlobals;
class IniFile;

/// The whole edit of the database: a file that cannot be read switches the database off (message
/// 428); otherwise the file is copied to the backup work file, |runEditor| runs, and a backup still
/// there afterwards (no completed save) is deleted, put back over the database first when a save of the
/// table (SaveDatabaseTable) wrote to it meanwhile; when it cannot be put back, the backup is kept and
/// named (KeepDatabaseBackup). An edit that saved nothing leaves the file alone, also when another
/// program changed it meanwhile.
void EditMeasurementDatabase(UserInteraction* ui, AppGlobals& globals, IniFile* ini,
                             const std::function<void()>& runEditor);

/// What saving the editor's table gave.
enum class TableSaveResult { Saved, UnsoundRow, NotValid, WriteFailed };

/// The editor's OK on a changed table: every discrete text is checked first (the first unsound row
/// is named in a message and |unsoundRow| receives it; nothing is written), then the file receives
/// the rows and is validated (message 427 when that fails). A file that cannot be opened or written
/// is reported and put back from the backup work file (WriteFailed); without one, the save keeps a
/// copy of its own while it writes. Saved deletes the backup.
/// |busyPopup| is opened while the rows are written.
[[nodiscard]] TableSaveResult SaveDatabaseTable(UserInteraction* ui, const AppGlobals& globals,
                                                const std::vector<DatabaseRow>& rows, int* unsoundRow = nullptr,
                                                const std::function<void(bool open)>& busyPopup = {});

}  // namespace vexa
