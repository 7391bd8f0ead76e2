// src/app/data_source_copy.h: importing a data source from another TMATS file and duplicating one,
// with every group that describes it and its streams, under free numbers and unique names.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/user_interaction.h"

namespace vexa {

/// Section and keys of the user INI file that keep the last measurement prefix and suffix.
inline constexpr const char* kSectionStreamImport = "StreamImport";
inline constexpr const char* kKeyImportPrefix = "Prefix";
inline constexpr const char* kKeyImportSuffix = "Suffix";

/// One command of a group: its code (after the group prefix) and value (line breaks escaped as in
/// work files).
struct GroupCommand {
    std::string code;
    std::string value;
};

/// The groups of a TMATS file or of the open document, read once: by group prefix in upper case
/// ("P-3", "G"), the commands in file order. Group numbers outside 1..99 are not kept (conversion
/// groups C-n are, at any number).
using GroupIndex = std::map<std::string, std::vector<GroupCommand>>;

/// Reads every command of the TMATS file at |path| into |index|; false when it cannot be read.
[[nodiscard]] bool IndexTmatsFile(const std::string& path, GroupIndex& index);
/// Reads the G group and every T, R, M, P, D, B, A and S work file of the open document.
[[nodiscard]] GroupIndex IndexDocumentGroups();

/// A data source of an index with what describes it: its T or R group, the M group whose ID names
/// it, its data links (the multiplex's baseband and subcarriers, a recorder's channel links) and,
/// per link, the P, D, B, A and S groups that carry the link's name.
struct SourceBundle {
    std::string name;                 // the source's ID as read
    std::string typeCode;             // its G\DST entry ("" when the G list does not hold it)
    std::string streamType;           // shown in the import's list: the first link's kind
    std::vector<std::string> links;   // as first met, each once (without regard to case)
    std::vector<std::string> groups;  // group prefixes ("R-1", "M-4", "P-2", ...) in copy order
};

/// The sources of |kind| ('R' RF: T groups; 'T' tape: R groups) that |index| describes, in group
/// number order (a name met twice keeps its first group).
[[nodiscard]] std::vector<SourceBundle> FindSourceBundles(const GroupIndex& index, char kind);

/// The stream type text of a P group's TF value: "PCM (Class 1)" for ONE, "PCM (Class 2)" for TWO,
/// "Packet" for PKTM, else the value itself.
[[nodiscard]] std::string StreamTypeText(std::string_view typeFormat);

/// When |code| of a group with |groupPrefix| names a measurement (C: DCN; D, B: MN-...; S: TMN-, HMN-,
/// SMN-), |value| becomes prefix + value + suffix and the answer is true.
bool ApplyMeasurementPrefixSuffix(std::string_view prefix, std::string_view suffix, std::string_view groupPrefix,
                                  std::string_view code, std::string& value);

/// Edits the measurement prefix and suffix in place; false when the user cancelled.
using PrefixSuffixEditor = std::function<bool(std::string& prefix, std::string& suffix)>;

/// Asks whether measurement names get a prefix and suffix (|caption| titles the question). No: |use|
/// false, answer true. Yes: |edit| runs on the values kept in section "StreamImport" of the user INI
/// file; on OK they are kept there, |use| is true and the answer true. Cancel (or no editor): false.
[[nodiscard]] bool AskMeasurementPrefixSuffix(UserInteraction* ui, const char* caption, const PrefixSuffixEditor& edit,
                                              bool& use, std::string& prefix, std::string& suffix);

/// How a bundle is copied into the open document.
struct CopyOptions {
    bool renameMeasurements = false;
    std::string prefix;
    std::string suffix;
    bool importConversions = false;  // import only: the C groups of the measurements copied
    bool logRenames = true;          // names made unique go to the error log (message -458)
};

/// The new names and numbers a copy took.
struct SourceCopyResult {
    std::string sourceName;
    std::map<std::string, std::string> linkNames;  // old name -> new name, for every link copied
    std::map<std::string, std::string> groups;     // old prefix -> new prefix
    /// Each measurement registered under a new name: (name in the source, name copied).
    std::vector<std::pair<std::string, std::string>> renamedMeasurements;
};

/// Copies |bundle| out of |from| into the open document as a new data source of |kind|: each group
/// under the first free numbers of its letter, a source or link name already in use made unique with
/// "-1", "-2", ... (message -458 in the error log), every reference to the source and its links inside
/// the copied groups re-pointed, measurement names renamed by |options|. The group files are written
/// first and the G list last; on any failure what was written is removed and the failure reported.
/// With |options|.importConversions the C groups of |from| that convert a copied measurement become
/// conversions of the document, unless the document converts that name already (message -459).
/// False when nothing was copied (no free number: message 303).
[[nodiscard]] bool CopySourceBundle(UserInteraction* ui, const GroupIndex& from, const SourceBundle& bundle, char kind,
                                    const CopyOptions& options, SourceCopyResult* result);

/// What the import needs from the shell: the file, the stream and the prefix editor. An empty member
/// ends the import.
struct ImportHooks {
    std::function<std::string(UserInteraction*)> chooseFile;
    /// The bundle to import (an index into |bundles|), -1 for none; |title| heads the list.
    std::function<int(UserInteraction*, const std::string& title, const std::vector<SourceBundle>& bundles)> chooseBundle;
    PrefixSuffixEditor editPrefixSuffix;
};

/// Imports a data source of |kind| with its streams from another TMATS file; true when one was
/// imported (the document is then changed). Stops without a change at any question answered Cancel.
[[nodiscard]] bool ImportDataSourceFromTmats(UserInteraction* ui, char kind, const ImportHooks& hooks);

/// Duplicates data source |name| of |kind| within the document with its groups (CopySourceBundle);
/// measurement names may get a prefix and suffix (|edit|), and then each renamed measurement gets a
/// copy of its conversion. True when a copy was made.
[[nodiscard]] bool CopyDataSourceFiles(UserInteraction* ui, const std::string& name, char kind,
                                       const PrefixSuffixEditor& edit);

}  // namespace vexa
