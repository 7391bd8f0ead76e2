// src/toolkit/guarded_file.h: guarded opening of files for writing, backups, path parts and filter extensions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

/// Flags answered by SplitPath for the parts present.
enum SplitPathPart : int {
    kSplitPathExtension = 2,
    kSplitPathFileName = 4,
    kSplitPathFolder = 8,
    kSplitPathDrive = 16,
};

/// Opens |path| with the fopen |mode|. When the mode writes ('w') over an existing file: |backupMode|
/// 0 asks before overwriting, above 0 asks and then copies the old file to its ".bak" file, below 0
/// copies to the ".bak" file without asking. Without |ui| nothing is asked or shown. Answers an
/// unopened stream for an empty path, a "No" answer, a failed backup or a failed open (with its reason).
[[nodiscard]] FileStream OpenFileGuarded(UserInteraction* ui, const std::string& path, const char* mode,
                                         int backupMode);

/// The backup name of |path|: the last '.' of its file name and what follows become ".bak" (".bak" is
/// appended when the file name has no '.').
[[nodiscard]] std::string BackupFileName(const std::string& path);

/// Copies |path| to its ".bak" file, with the mode of |path|; an earlier backup is kept until the new one
/// is whole. True when the backup was made, or when it could not be made and
/// the user chose to go on; false otherwise (always false without |ui| when the backup failed).
[[nodiscard]] bool MakeBackupFile(UserInteraction* ui, const std::string& path);

/// True when |path| is a file that may not be written: one without any write permission bit (read-only
/// for every user, also a privileged one), or one this user may not write. False for a file that does
/// not exist.
[[nodiscard]] bool IsWriteProtected(const std::string& path);

/// Why ReplaceUserFile refuses the user's file |path| (its links followed): "It is a folder.", "It is not a
/// regular file.", "Permission denied (File is Read-Only)" (IsWriteProtected), or why it cannot be looked
/// at. Empty when it may be written, also when it does not exist.
[[nodiscard]] std::string UserFileRefusal(const std::string& path);

/// Writes |bytes| over the existing regular file |target| in place (no link followed, nothing refused): the
/// file keeps its name, mode, owner and links. Its old bytes are held meanwhile and put back when the
/// write fails; they fit in the blocks the file holds already, so putting them back needs no free room.
/// False with |reason| (when not null) when it could not be written.
[[nodiscard]] bool WriteUserFileInPlace(const std::string& target, std::string_view bytes, std::string* reason = nullptr);

/// Writes |bytes| as the whole new contents of the user's file |path| and keeps the file what it was: a
/// symbolic link is followed (the link stays, the file it names changes); an existing file keeps its
/// permissions, owner, group and other hard links. A folder, anything but a regular file, and a
/// write-protected file (IsWriteProtected) are refused. The contents go to a new file in the same folder
/// that is renamed over the old one; where that cannot keep the file (a folder this user may not write
/// in, a file of another owner, a file with several names) the file is written in place, and its old
/// bytes are put back when that write fails. False with |reason| (when not null) when the file could not
/// be written; the old file is then as it was.
[[nodiscard]] bool ReplaceUserFile(const std::string& path, std::string_view bytes, std::string* reason = nullptr);

/// Appends |bytes| to the user's file |path| (made when it does not exist) with the refusals of
/// ReplaceUserFile: a link is followed; a folder, anything but a regular file (never waited on: a FIFO is
/// refused, not opened for a reader) and a write-protected file are refused. An append that fails is
/// taken out again (a file made for it is removed). False with |reason| (when not null) when it could not
/// be written; the file is then as it was.
[[nodiscard]] bool AppendToUserFile(const std::string& path, std::string_view bytes, std::string* reason = nullptr);

/// The new contents of the user's file |path|, written through Stream() and put in the file's place by
/// Commit as ReplaceUserFile puts its bytes: a symbolic link is followed; an existing file keeps its
/// permissions, owner, group and other hard links; the file is the old one or the new one, whole. The
/// contents go to a new file beside it that is renamed over it, or, where that cannot keep the file (a
/// file of another owner, a file with several names, a folder where no new file may be made: the new
/// file is then made in the temporary folder), copied into it in place, its old bytes put back when that
/// fails. An uncommitted new file is removed. The refusals of ReplaceUserFile are the caller's to make.
class UserFileReplacement {
public:
    explicit UserFileReplacement(const std::string& path);
    ~UserFileReplacement();
    UserFileReplacement(const UserFileReplacement&) = delete;
    UserFileReplacement& operator=(const UserFileReplacement&) = delete;

    /// False when the new file could not be made (Error() says why).
    explicit operator bool() const { return static_cast<bool>(stream_); }
    [[nodiscard]] FileStream& Stream() { return stream_; }
    [[nodiscard]] int Error() const { return error_; }

    /// Completes the new contents and puts them in the file's place; false with |reason| (when not
    /// null) on any failure, the file then as it was.
    [[nodiscard]] bool Commit(std::string* reason);

private:
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    FileStream stream_;
    bool exists_ = false;
    bool inPlace_ = false;
    int error_ = 0;
};

/// True when a file of that name can be opened for reading; false for an empty path.
[[nodiscard]] bool FileExists(const std::string& path);

/// True when |stream| is open in binary mode (its lines end with CR LF).
[[nodiscard]] bool IsBinaryStream(const FileStream& stream);

/// Splits |path| into drive ("E:" when the second character is ':'), folder (up to and including the
/// last '/' or '\'), file name (without extension) and extension (after the last '.' of the name, without
/// it). Outputs may be null and are emptied first. Answers the SplitPathPart flags of the parts present;
/// a name ending with '.' sets the extension flag with an empty extension.
int SplitPath(std::string_view path, std::string* drive, std::string* folder, std::string* fileName,
              std::string* extension);

/// A file-dialog filter list: description and patterns texts in turn, each ended by a NUL or a line
/// feed, the list ended by an empty text. The extension of an entry is the text of its first pattern
/// after the first '.', up to the first ';'; an entry whose extension holds '*' has none.
/// |index| >= 1: stores the extension of that entry in |extension| and answers |index| (0 and an empty
/// extension when there is no such entry). |index| <= 0: answers the 1-based number of the first entry
/// whose extension equals |extension| without regard to case, or 0 (an empty extension matches none).
[[nodiscard]] int FilterExtension(std::string& extension, std::string_view filter, int index);

/// The texts of a filter list (description, patterns, description, ...) up to the first empty one; a
/// NUL or a line feed ends each text. The views point into |filter|.
[[nodiscard]] std::vector<std::string_view> FilterTexts(std::string_view filter);

}  // namespace vexa
