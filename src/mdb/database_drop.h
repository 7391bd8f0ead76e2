// src/mdb/database_drop.h: a database measurement placed on a cell of the loaded PCM format (the drop
// of a name from the database viewer onto the grid).
#pragma once

#include <string>

#include "platform/user_interaction.h"

namespace vexa {

/// The message when the dropped name's record cannot be read from the database.
inline constexpr const char* kDroppedRecordMissingText =
    "The measurement '%s' could not be read from the measurement database. Nothing was added.";

/// True when a measurement may be dropped on (|fwp|, |row|): a frame word position of the format other
/// than the sync word, and a row from 1 to the depth of that column.
[[nodiscard]] bool IsDatabaseDropTarget(int fwp, int row);

/// Places database measurement |name| on cell (|fwp|, |row|) of the loaded format. The record is read
/// first; then the name must be unused in the stream and registered for its data link, and a location
/// must be free in the cell. The location takes the record's name, parity, transfer orders and bit mask
/// (or, with the stream's word/frame option, a word/frame definition of exactly that cell) and the type
/// "MF" on a data or ID counter word, "SF" in a subframe column; then the measurement gets the record's
/// conversion unless it has one. True when the format changed.
bool PlaceDatabaseMeasurement(UserInteraction* owner, const std::string& name, int fwp, int row, int version,
                              const std::string& databasePath);

}  // namespace vexa
