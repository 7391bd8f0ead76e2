// src/document/tmats_save.h: building the TMATS file from the work files and saving it.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

/// INI key (section "Vexa-9") of the backup switch: "1" keeps a ".bak" copy of an overwritten file.
inline constexpr const char* kKeyCreateBackup = "CreateBackup";

/// True unless the user switched the ".bak" copies off (CreateBackup of the user INI file, default 1).
[[nodiscard]] bool IsBackupEnabled();

/// Shows "Unable to save '|path|' … Reason: |reason| … The file on disk was not changed." (silent
/// without |ui|).
void ReportSaveFailure(UserInteraction* ui, const std::string& path, const std::string& reason);

/// From IRIG 106-09 on, makes G\FN of the G work file hold the file-name part of the current file
/// (';' and line breaks, which a value cannot hold, become '_'); a G group without G\FN gets it as its
/// first command. False when the G work file could not be rewritten (it is then unchanged).
[[nodiscard]] bool UpdateGeneralFileName();

/// From IRIG 106-99 on, replaces the program's header comment at the top of the G work file: every
/// top-level comment command of the group goes, and three new comment lines ("created" while the
/// document is new, else "saved", with today's date and time) come first. False when the G work
/// file could not be rewritten (it is then unchanged).
[[nodiscard]] bool WriteGeneralHeader();

/// True when |comments| (as read, with their ';') are the three lines that WriteGeneralHeader writes:
/// the program's own header of an earlier save.
[[nodiscard]] bool IsGeneralHeader(std::span<const std::string> comments);

/// How copying or writing groups ended.
enum class CopyResult {
    Copied,
    Cancelled,    // the user cancelled
    ReadFailed,   // the work file could not be read (reported by the caller with message 407)
    WriteFailed,  // the output could not be written (errno kept for the caller's report)
};

/// Copies the commands of |workFile| (read as the command reader reads, comments included) to
/// |out|, each with its escaped line breaks restored and followed by CR LF, and closes the work
/// file. |lineCounter| counts the commands written, shared by all groups of one build. The busy
/// popup shows |label|; status part 2 "|label| Line: n" and the progress bar the share read, at most
/// once per second.
[[nodiscard]] CopyResult CopyGroupFile(UserInteraction* ui, FileStream& workFile, FileStream& out,
                                       const std::string& label, unsigned& lineCounter);

/// A store above the document in a save: the groups of |letter| are written by |write| in their place
/// of the group order (not copied from work files), and |finish| is told whether the file was
/// written. Either may be empty.
struct StoreSaveHooks {
    char letter = 0;
    std::function<CopyResult(UserInteraction*, FileStream& out, int* writeError)> write;
    std::function<void(UserInteraction*, bool saved)> finish;
};

/// Writes the groups of the open document into |out| in the order G, T, R, M, P, D, B, S, A, C, H,
/// V, numbered groups 1..99 each as its work file exists (numbers kept, gaps left); the groups of a
/// letter that a store of |stores| holds are written by that store (C: the conversions; nothing
/// without one). S groups only from IRIG 106-05 and V groups only from 106-04 on. A missing G, or a
/// work file that exists but cannot be read, is reported (message 407) and ends with ReadFailed. On
/// WriteFailed |*writeError| receives the errno of the failed write (not reported here).
[[nodiscard]] CopyResult WriteTmatsGroups(UserInteraction* ui, FileStream& out, int* writeError,
                                          std::span<const StoreSaveHooks> stores = {});

/// The work files of groups that the document's edition keeps out of the saved file (S before IRIG
/// 106-05, V before 106-04).
[[nodiscard]] std::vector<std::string> GroupsKeptOut(int edition);

/// Writes the TMATS file |outputPath| from the work files: into a new file in the same folder that
/// replaces the target only when complete, so that a failure leaves the target as it was. With
/// |backupAsked| and the backup switch on, an existing target is first copied to its ".bak" name.
/// Every failure is reported (with its reason) except a cancel by the user. Groups kept out by the
/// edition are named in the error log, which is then shown. |stores| write their groups (see
/// WriteTmatsGroups) and are told the outcome. True when the file was written.
[[nodiscard]] bool BuildTmatsFile(UserInteraction* ui, const std::string& outputPath, bool backupAsked,
                                  std::span<const StoreSaveHooks> stores = {});

}  // namespace vexa
