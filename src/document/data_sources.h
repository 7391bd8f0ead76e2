// src/document/data_sources.h: data sources of the open document: the G list, lookup, add, rename, delete.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/user_interaction.h"

namespace vexa {

// A data source is entry n of the G group's list (G\DSI-n its name, G\DST-n its type code) with the
// group that describes it: a T group for an RF source, an R group for a recorder. M and V groups whose
// ID is the same name belong to it too. Names are unique among the sources (compared without regard to
// case). Two letter conventions: kind letters ('R' RF, 'T' tape and other recorders, 'O' other, 0 any)
// tell what a source is; group letters ('T', 'R' or 'S', 'M', 'V') address its work files.

/// One row of a data source list: the display text of its type and its name.
struct DataSourceRow {
    std::string typeText;
    std::string name;
};

/// Work-file name of group |letter| ('T'; 'R' or 'S' both the R group; 'M'; 'V') and |n| into |*name|.
/// False for n outside 1..99 or another letter.
[[nodiscard]] bool DataSourceFileName(char groupLetter, int n, std::string* name);

/// n when group n of |groupLetter| has ID |name| (read whole, compared without regard to case); -n when
/// work file n is missing (the first free number; with an empty name always that); 0 when the letter
/// has no file name or all 99 groups exist without a match.
[[nodiscard]] int FindDataSource(UserInteraction* ui, std::string_view name, char groupLetter);

/// G\DSI\N, at most 99; 0 when missing, negative or without a G work file.
[[nodiscard]] int GetDataSourceCount(UserInteraction* ui);

/// The kind letter of source n ('R' type RF..., 'O' OTH... or no type, 'T' any other type; 'O' for n
/// below 1 or no G work file). |name| (may be null) is emptied, then set to G\DSI-n (read whole, also
/// beyond the standard's 32 characters);
/// |type| (may be null) is set to G\DST-n (cut to 3, reported) when present, else left alone.
[[nodiscard]] char GetDataSource(UserInteraction* ui, int n, std::string* name, std::string* type);

/// The kind under which source n is listed, shown in the tree and edited: GetDataSource's letter, except
/// that an "OTH" (or untyped) source that an R group describes is a recorder ('T'), as recorder set-up
/// software often types its recorder. |name| and |type| as for GetDataSource.
[[nodiscard]] char GetDataSourceListKind(UserInteraction* ui, int n, std::string* name, std::string* type);

/// The display text of a type code (compared without regard to case) in the working edition:
/// "RF", "Tape", "Storage" (from 2004), "Distributed Source", "Direct Source", "Reproducer" (from 2009),
/// else "Other".
[[nodiscard]] const char* DataSourceTypeText(std::string_view typeCode);

/// The sources of |kind| (0: all; compared with GetDataSourceListKind) in G list order, appended to
/// |rows| when given; answers their count.
[[nodiscard]] int ListDataSources(UserInteraction* ui, char kind, std::vector<DataSourceRow>* rows);

/// Empties |names| (may be null) and appends the name of every source 1..count (empty ones too);
/// answers the count.
int CollectDataSourceNames(UserInteraction* ui, std::vector<std::string>* names);

/// Rewrites the G list: every G\DSI\N, G\DSI-k and G\DST-k is removed and "G\DSI\N", then the name
/// and type of each entry, appended. Entries numbered beyond the count read (no data sources) are kept
/// after them, moved on by as many numbers as the list grew. The G work file is replaced whole (a
/// failure leaves it as it was); false when it could not be read or written.
[[nodiscard]] bool WriteDataSourceList(UserInteraction* ui, const std::vector<std::string>& names,
                                       const std::vector<std::string>& types);

/// Appends source |name| of |typeCode| to the G list as entry G\DSI\N + 1 (G\DSI\N is written also
/// when it was missing) and answers that number; 0 when the G work file could not be rewritten. Entries
/// numbered beyond the count (no data sources) are kept after it, each one number on.
[[nodiscard]] int AppendDataSourceEntry(UserInteraction* ui, const std::string& name, const char* typeCode);

/// Notes in the open's error log the G list entries (G\DSI-k, G\DST-k) numbered beyond G\DSI\N: no data
/// sources of the document, kept as they are (the first few listed, with a count of the rest).
void LogUncountedDataSourceEntries();

/// Creates work file |name| holding |text|. On failure what was written is removed, message 158 names
/// the file through |ui|, and the answer is false.
[[nodiscard]] bool WriteNewGroupFile(UserInteraction* ui, const std::string& name, const std::string& text);

/// The names that a new data source must not take: those of the G list and the IDs of the T, R and
/// M groups (read whole, without reports), empty ones included.
[[nodiscard]] std::vector<std::string> DataSourceNamesInUse();

/// Whether |name| may become a new data source name: refuses an empty name (silently), ';' (message
/// 402) and a name already used by a source in the G list or a T, R or M group (message 306).
[[nodiscard]] bool CheckNewDataSourceName(UserInteraction* ui, std::string_view name);

/// Asks "Add a new data source/stream?", then the name (asked again while CheckNewDataSourceName
/// refuses it), and adds an RF (|kind| 'R', a T group) or tape (|kind| 'T', an R group) source: the
/// group work file first, then the G entry. Sets the changed flag; true when the source was added.
/// False on No, Cancel, no free group number (message 303) or a failed write (nothing is left half made).
[[nodiscard]] bool AddDataSource(UserInteraction* ui, char kind);

/// Renames source |oldName| to |newName| in the G list, the T, R (ID and channel sources DSI-k), M
/// and (from 2004) V groups. Values are matched without regard to case. Equal names (without regard to
/// case) or an unusable new name answer false; a new name that any of those commands already holds is
/// refused with message -141 and nothing changes. True when at least one command was changed.
[[nodiscard]] bool RenameDataSource(UserInteraction* ui, const std::string& oldName, const std::string& newName);

/// Asks "Enter New Data Source Name" with |name| proposed; on OK renames the source and, when that
/// changed anything, sets the changed flag and answers the new name (the caller refreshes the tree);
/// otherwise "".
[[nodiscard]] std::string RenameDataSourcePrompt(UserInteraction* ui, const std::string& name);

/// Deletes source |name| after message -140 (Yes): its T or R group, its G entry, and then its M and
/// V groups and the link groups that only it carried; the remaining groups are renumbered without gaps
/// (ReindexTmatsSections). Safety copies of the G group and the source's work file are restored on a
/// failure. False when the source is not found, the user says No, or a step failed (reported).
[[nodiscard]] bool DeleteDataSourceGroups(UserInteraction* ui, const std::string& name);

}  // namespace vexa
