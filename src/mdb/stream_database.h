// src/mdb/stream_database.h: the loaded PCM format's measurements updated from the database, and the
// database filled from them.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/user_interaction.h"

namespace vexa {

class IniFile;

/// The fields the update can take over, in their fixed order: 0-3 go into the measurement
/// locations, 4-23 into the conversions.
inline constexpr int kUpdateChoiceCount = 24;
using UpdateChoices = std::array<bool, kUpdateChoiceCount>;

/// The check box id of choice |position| (104 to 126, then 128); 0 past the end.
[[nodiscard]] int MdbUpdateBoxId(int position);
/// The caption of choice |position|; empty past the end.
[[nodiscard]] const char* MdbUpdateBoxCaption(int position);

/// The choices stored under "MDBU<box id>" in section "Vexa-9" ("1" checked; missing: not checked).
[[nodiscard]] UpdateChoices LoadUpdateChoices(const IniFile& ini);
void SaveUpdateChoices(IniFile& ini, const UpdateChoices& choices);

/// What an update did.
struct StreamUpdateCounts {
    int updated = 0;         ///< database measurements found in the stream and given a field
    int newConversions = 0;  ///< of them, those that had no conversion before
    bool changed = false;
};

/// Copies the chosen fields of every database record into the stream's locations of that name and
/// into its conversion. A record applies when its name occurs in the stream; the location fields and
/// the conversion fields are applied independently, and an empty database field never overwrites
/// anything. Ends with message 415 (the counts). |busyPopup| is open while the records are read.
StreamUpdateCounts ApplyDatabaseToStream(UserInteraction* ui, const UpdateChoices& choices, int version,
                                         const std::string& databasePath,
                                         const std::function<void(bool open)>& busyPopup = {});

/// How the stream's measurements go into the database.
enum class DatabaseSaveMode { Overwrite, Append };

/// Adds a record for every measurement of the stream whose name the database does not hold (each
/// once), in the order of the grid. Overwrite empties the database first; an Overwrite that is
/// cancelled puts the database back as it was and adds nothing, an Append keeps what was added. A
/// database file that does not exist yet is created. A file that cannot be written is reported and
/// put back as it was: the answer is then -1 (when it cannot be put back, its old records are kept
/// and named: KeepDatabaseBackup).
/// Answers the number of records added; |cancelled| (may be null) tells whether the user stopped it.
int SaveStreamToDatabase(UserInteraction* ui, DatabaseSaveMode mode, int version, const std::string& databasePath,
                         bool* cancelled = nullptr);

/// The whole command: the Overwrite/Append choice (Overwrite confirmed), the saving and its count. A
/// database that cannot be opened ends it with the reason (the XML form's own message for its file).
/// |busyPopup| opens (true) and closes (false) the cancellable popup around the saving.
void SaveMeasurementsToDatabase(UserInteraction* ui, int version, const std::string& databasePath,
                                const std::function<void(bool open)>& busyPopup = {});

}  // namespace vexa
