// src/app/document_road.h: the document road over every store: open, save, close, delete a data source.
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

/// What the shell lends the document road: the dialogs that core code cannot show. An empty member
/// means the shell offers none (an unnamed document then cannot be saved on close).
struct DocumentHooks {
    SavePathChooser chooseSavePath;
    /// Run once a document is closed, so that the shell shows that none is open (its tree, status and
    /// menus) while the next one, if any, is read.
    std::function<void()> closed;
};

/// The answer of CloseTmatsFile: the document was closed, or the user kept it open.
enum class CloseResult { Closed = 1, Kept = 2 };

/// The common road of File > New and File > Open. Closes the open document first (asking about
/// unsaved changes; a kept document ends here with false). A new file (|newFile|) starts with the
/// groups CreateDataSource makes (with |offerTemplate| the template is offered; a template taken marks
/// the document changed); otherwise |path| is split and prepared (PrepareTmatsFile). Then data links without a data source are resolved. True when a document is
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
/// edition (error-log entries for a bad G\106), the conversion store, the edition conversion. A file
/// without a G group gets an empty one. The error log, shown at the end, names what the save will not
/// write as it was read: commands of no group, top-level comments (count and the first few), group
/// numbers written with leading zeros, and the G group made.
/// Clears the changed flag (set again when the edition conversion changed anything). True on
/// success; the caller deletes the work files after a failure.
[[nodiscard]] bool PrepareTmatsFile(UserInteraction* ui, const std::string& path);

/// Closes the document. With |ask| and unsaved changes, message 76 asks whether to save first:
/// Yes saves (an unnamed document asks hooks.chooseSavePath for its path), No discards, Cancel
/// keeps the document. A save that fails or is cancelled keeps the document too (Kept). Closing
/// deletes every work file, clears the document state and reloads the edition settings.
[[nodiscard]] CloseResult CloseTmatsFile(UserInteraction* ui, bool ask, const DocumentHooks& hooks = {});

/// Saves the open document to its file, with every store's part (the conversions' C groups; the
/// update file once saved). An unnamed (new) document asks |choosePath| for a path and saves as
/// SaveTmatsFileAs does. True when the file was written; a failure has been reported and leaves the
/// file on disk as it was and the document changed. False without a report when no document is
/// open or the user cancelled.
[[nodiscard]] bool SaveTmatsFile(UserInteraction* ui, const SavePathChooser& choosePath = {});

/// Saves the open document under |path|, which becomes its file when the save succeeds (the old
/// name stays after a failure). Result as SaveTmatsFile; an empty path is a cancel.
[[nodiscard]] bool SaveTmatsFileAs(UserInteraction* ui, const std::string& path);

/// Deletes every work file of the document and what the stores keep beside them (the conversion
/// backup): DeleteAllTempFiles with its status texts, or quietly (at start-up).
void DeleteAllDocumentFiles(UserInteraction* ui);
void DeleteAllDocumentFilesQuietly(UserInteraction* ui);

/// Deletes data source |name| with its groups (DeleteDataSourceGroups asks first); the measurement
/// name registry is then gathered again, without the deleted links' names and with the new numbers
/// of the links that stay, and the stream kept in memory is forgotten. False when nothing was deleted.
[[nodiscard]] bool DeleteDataSource(UserInteraction* ui, const std::string& name);

/// Forgets the stream kept in memory (ThePcmStream, which names its P and D groups by number and was
/// read in the document's edition): the next LoadStream reads its link again, and no report header
/// names it. Every road that changes the document's group numbers or rewrites its groups runs it: a data
/// source deleted, duplicated or imported, an edition conversion.
void ForgetLoadedStream();

}  // namespace vexa
