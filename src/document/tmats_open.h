// src/document/tmats_open.h: opening a TMATS file into the working folder, and closing the document.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

/// Asks the user for the path to save a document under (the shell's Save As dialog); empty when
/// the user cancelled.
using SavePathChooser = std::function<std::string(UserInteraction*)>;

/// Makes the work files of a new document (its first data source, optionally from a template);
/// true when it wrote anything, which marks the new document changed.
using NewDocumentMaker = std::function<bool(UserInteraction*, bool offerTemplate)>;

/// What the shell lends the document road: the dialogs that core code cannot show. An empty member
/// means the shell offers none (an unnamed document then cannot be saved on close, and a new
/// document starts without work files).
struct DocumentHooks {
    SavePathChooser chooseSavePath;
    NewDocumentMaker createDataSource;
};

/// The answer of CloseTmatsFile: the document was closed, or the user kept it open.
enum class CloseResult { Closed = 1, Kept = 2 };

/// The work-file name of a group instance: 'G' and 'H' (|number| ignored), T R M V P D B A S with
/// |number| 1..99, 'C' the file that collects every C group while a file is opened. Empty for any
/// other letter or number. Upper-case letters only.
[[nodiscard]] std::string GroupWorkFileName(char letter, int number);

/// The common road of File > New and File > Open. Closes the open document first (asking about
/// unsaved changes; a kept document ends here with false). For a new file (|newFile|) the document
/// starts with what hooks.createDataSource makes; otherwise |path| is split and prepared
/// (PrepareTmatsFile). Then data links without a data source are resolved. True when a document is
/// open afterwards; on failure no document and no work files are left. The caller refreshes its
/// menus and status panes afterwards.
[[nodiscard]] bool ProcessTmatsFile(UserInteraction* ui, const std::string& path, bool newFile, bool offerTemplate,
                                    const DocumentHooks& hooks = {});

/// Opens a file named on the command line or dropped on the window: double quotes are removed and
/// leading blanks trimmed; a name that is no file is tried with ".tma", ".tmt", ".TMA" and ".TMT"
/// appended, else used as it is. Then ProcessTmatsFile as File > Open does.
[[nodiscard]] bool OpenNamedTmatsFile(UserInteraction* ui, const std::string& fileName,
                                      const DocumentHooks& hooks = {});

/// Splits |path| into work files and prepares the document: measurement names, the IRIG 106
/// edition (error-log entries for a bad G\106), the conversion store, the edition conversion.
/// Commands that belong to no group are listed in the error log, which is shown at the end.
/// Clears the changed flag (set again when the edition conversion changed anything). True on
/// success; the caller deletes the work files after a failure.
[[nodiscard]] bool PrepareTmatsFile(UserInteraction* ui, const std::string& path);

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

/// Closes the document. With |ask| and unsaved changes, message 76 asks whether to save first:
/// Yes saves (an unnamed document asks hooks.chooseSavePath for its path), No discards, Cancel
/// keeps the document. A save that fails or is cancelled keeps the document too (Kept). Closing
/// deletes every work file, clears the document state and reloads the edition settings.
[[nodiscard]] CloseResult CloseTmatsFile(UserInteraction* ui, bool ask, const DocumentHooks& hooks = {});

}  // namespace vexa
