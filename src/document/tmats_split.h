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

/// Reads |path| command by command and appends each command, its line breaks escaped, to the work
/// file of its group (prefixes compared without regard to case; C groups to one collecting file).
/// Commands of no known group, or with a group number outside 1..99, are not written and are
/// appended to |dropped| as read. False, after a report through |ui|, when the file cannot be read,
/// ends inside a command (message 157) or a work file cannot be written (message 158); false
/// without a report when a work file cannot be opened or the user cancelled.
[[nodiscard]] bool SplitTmatsFile(UserInteraction* ui, const std::string& path, std::vector<std::string>& dropped);

/// Writes |command| and a line end to the open work file; on a write error shows message 158 naming
/// |workFileName| and answers false.
[[nodiscard]] bool WriteSplitCommand(UserInteraction* ui, const std::string& workFileName, FileStream& workFile,
                                     std::string_view command);

/// True when |path| names an existing file that cannot be opened for writing.
[[nodiscard]] bool IsFileReadOnly(const std::string& path);

/// Writes the commands the split dropped (|dropped|, as read) as one entry of the error log.
void LogDroppedCommands(const std::vector<std::string>& dropped);

}  // namespace vexa
