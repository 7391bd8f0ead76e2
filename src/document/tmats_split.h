// src/document/tmats_split.h: splitting an opened TMATS file into the work files of its groups.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

/// The work-file name of a group instance: 'G' and 'H' (|number| ignored), T R M V P D B A S with
/// |number| 1..99, 'C' the file that collects every C group while a file is opened. Empty for any
/// other letter or number. Upper-case letters only.
[[nodiscard]] std::string GroupWorkFileName(char letter, int number);

/// What the split read but did not keep as it stood, for the error log of the open.
struct SplitReport {
    /// Commands of no known group, or with a group number outside 1..99: how many, and the first
    /// kMaxListedCommands of them as read.
    size_t droppedCount = 0;
    std::vector<std::string> dropped;
    /// Top-level comments (the program's own header of an earlier save not counted): how many, and
    /// the first kMaxListedComments of them as read.
    size_t commentCount = 0;
    std::vector<std::string> comments;
    /// Commands whose group number was written with leading zeros ("P-01\"): written as "P-1\".
    size_t paddedNumbers = 0;
    std::string paddedExample;  // the prefix of the first as read ("P-01")
};

/// How many dropped commands and top-level comments a SplitReport lists by their text.
inline constexpr size_t kMaxListedCommands = 50;
inline constexpr size_t kMaxListedComments = 5;

/// Reads |path| command by command and appends each command, its line breaks escaped, to the work
/// file of its group (prefixes compared without regard to case; C groups to one collecting file).
/// A group number written with leading zeros is written without them, so that lookups find the
/// command. Commands of no known group, or with a group number outside 1..99, and top-level
/// comments are not written; |report| counts and lists them. False, after a report through |ui|,
/// when the file cannot be read, ends inside a command (message 157) or a work file cannot be
/// written (message 158); false without a report when a work file cannot be opened or the user
/// cancelled. Status part 2 and the busy popup show the group and line being read, once a second.
[[nodiscard]] bool SplitTmatsFile(UserInteraction* ui, const std::string& path, SplitReport& report);

/// Writes |command| and a line end to the open work file; on a write error shows message 158 naming
/// |workFileName| and answers false.
[[nodiscard]] bool WriteSplitCommand(UserInteraction* ui, const std::string& workFileName, FileStream& workFile,
                                     std::string_view command);

/// True when |path| names an existing file that cannot be opened for writing, or a file without any
/// write permission (read-only for every user, also for a privileged one, as the databases are).
[[nodiscard]] bool IsFileReadOnly(const std::string& path);

/// Writes what the split did not keep as it stood into the error log: the dropped commands, the
/// top-level comments and the group numbers written anew, one entry each (none when there is none).
void LogSplitReport(const SplitReport& report);

}  // namespace vexa
