// src/document/tmats_save.h: building the TMATS file from the work files and saving it.
#pragma once

#include <string>
#include <vector>

#include "document/tmats_open.h"
#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

/// INI key (section "Vexa-9") of the backup switch: "1" keeps a ".bak" copy of an overwritten file.
inline constexpr const char* kKeyCreateBackup = "CreateBackup";

/// True unless the user switched the ".bak" copies off (CreateBackup of the user INI file, default 1).
[[nodiscard]] bool IsBackupEnabled();

/// Saves the open document to its file. An unnamed (new) document asks |choosePath| for a path and
/// saves as SaveTmatsFileAs does. True when the file was written; a failure has been reported and
/// leaves the file on disk as it was and the document changed. False without a report when no
/// document is open or the user cancelled.
[[nodiscard]] bool SaveTmatsFile(UserInteraction* ui, const SavePathChooser& choosePath = {});

/// Saves the open document under |path|, which becomes its file when the save succeeds (the old
/// name stays after a failure). Result as SaveTmatsFile; an empty path is a cancel.
[[nodiscard]] bool SaveTmatsFileAs(UserInteraction* ui, const std::string& path);

/// From IRIG 106-09 on, makes G\FN of the G work file hold the file-name part of the current file
/// (';' and line breaks, which a value cannot hold, become '_'); a G group without G\FN gets it as its
/// first command. False when the G work file could not be rewritten (it is then unchanged).
[[nodiscard]] bool UpdateGeneralFileName();

/// From IRIG 106-99 on, replaces the program's header comment at the top of the G work file: every
/// top-level comment command of the group goes, and three new comment lines ("created" while the
/// document is new, else "saved", with today's date and time) come first. False when the G work
/// file could not be rewritten (it is then unchanged).
[[nodiscard]] bool WriteGeneralHeader();

/// How copying or writing groups ended.
enum class CopyResult {
    Copied,
    Cancelled,    // the user cancelled
    ReadFailed,   // the work file could not be read (reported by the caller with message 407)
    WriteFailed,  // the output could not be written (errno kept for the caller's report)
};

/// Copies the commands of |workFile| (read as the command reader reads, comments included) to
/// |out|, each with its escaped line breaks restored and followed by CR LF, and closes the work
/// file. |lineCounter| counts the commands written, shared by all groups of one build. Status part
/// 2 shows "|label| Line: n" and the progress bar the share read, at most once per second.
[[nodiscard]] CopyResult CopyGroupFile(UserInteraction* ui, FileStream& workFile, FileStream& out,
                                       const std::string& label, unsigned& lineCounter);

/// Writes the groups of the open document into |out| in the order G, T, R, M, P, D, B, S, A, C, H,
/// V, numbered groups 1..99 each as its work file exists (numbers kept, gaps left). S groups only
/// from IRIG 106-05 and V groups only from 106-04 on. A missing G, or a work file that exists but
/// cannot be read, is reported (message 407) and ends with ReadFailed. On WriteFailed |*writeError|
/// receives the errno of the failed write (not reported here).
[[nodiscard]] CopyResult WriteTmatsGroups(UserInteraction* ui, FileStream& out, int* writeError);

/// The work files of groups that the document's edition keeps out of the saved file (S before IRIG
/// 106-05, V before 106-04).
[[nodiscard]] std::vector<std::string> GroupsKeptOut(int edition);

/// Writes the TMATS file |outputPath| from the work files: into a new file in the same folder that
/// replaces the target only when complete, so that a failure leaves the target as it was. With
/// |backupAsked| and the backup switch on, an existing target is first copied to its ".bak" name.
/// Every failure is reported (with its reason) except a cancel by the user. Groups kept out by the
/// edition are named in the error log, which is then shown. True when the file was written.
[[nodiscard]] bool BuildTmatsFile(UserInteraction* ui, const std::string& outputPath, bool backupAsked);

}  // namespace vexa
