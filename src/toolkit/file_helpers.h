// src/toolkit/file_helpers.h: copying and appending files, path parts, folder trees, file patterns, processes.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

// Paths use '/'; where a path may come from a file written on Windows, '\' is accepted as a separator
// too (said per function). Functions with a UserInteraction* show their messages through it and are
// silent when it is null, unless said otherwise.

/// Rewinds |source| and copies all of it to |destination| at its current position. A text-mode
/// destination (!IsBinary) receives no CR bytes, since its lines end with LF alone. False when either
/// stream is not open, or a read or write failed (nothing is copied when a stream is not open).
[[nodiscard]] bool CopyStream(FileStream& source, FileStream& destination);

/// Copies |source| over |destination| and makes the copy writable for its owner. Empty paths answer
/// false silently; any other failure shows "Unable to copy: ..." with the reason and answers false.
[[nodiscard]] bool CopyFileChecked(UserInteraction* ui, const std::string& source, const std::string& destination);

/// Appends the whole of |source| to |destination| (text files: CR bytes are dropped). |size|, when
/// given, receives the destination's length afterwards. False when a path is empty, a file cannot be
/// opened or a read or write failed.
[[nodiscard]] bool AppendFileToFile(const std::string& source, const std::string& destination,
                                    long* size = nullptr);

/// The later of the file's modification and creation (birth; else status-change) times, in seconds
/// since 1970; 0 when the file cannot be opened for reading.
[[nodiscard]] std::time_t FileTimeStamp(const std::string& path);

/// The part of |path| after its last '/' or '\'; the whole path when it holds neither.
[[nodiscard]] std::string PathFileName(std::string_view path);

/// The folder of the running program file, with a trailing '/'; empty when it cannot be told.
[[nodiscard]] std::string ProgramFolder();

/// ProgramFolder() followed by |subPath| (may be null), with a '/' appended when the result does not
/// end with one.
[[nodiscard]] std::string ProgramFolderPath(const char* subPath);

/// True when |path| (trailing separators ignored; '/' alone is the root) exists and is a folder
/// (a link to a folder counts).
[[nodiscard]] bool FolderExists(const std::string& path);

/// Creates every missing folder of |path| level by level ('\' accepted as a separator; leading '/'
/// kept). True when the whole path is a folder afterwards.
[[nodiscard]] bool CreateFolderTree(const std::string& path);

/// Deletes the folder |path| with all its files and subfolders. Symbolic links are never followed:
/// a link inside the tree is removed as a link, and when |path| itself is a link only the link goes.
/// Does nothing for "", the root, or a drive root ("X:\"). When the folder itself cannot be removed,
/// "ERROR: Unable To Delete Folder" goes to the application's interaction (what could not be deleted
/// stays).
void DeleteFolderTree(const std::string& path);

/// Deletes every file that matches the printf-formatted path, whose name part may hold the wildcards
/// '*' and '?' (Windows rules; '[' is an ordinary character). Folders are skipped, links are removed as
/// links. The interface is pumped between files. A name without wildcards is looked up directly.
/// Answers true when every match was deleted (also when none matched); a file that cannot be deleted
/// shows "Unable to delete: ..." through |ui| and the others are still deleted.
bool DeleteMatchingFiles(UserInteraction* ui, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// Lists the files that match |path|: a folder path ending with '/' (or '\') means every file of the
/// folder, else the name part may hold wildcards. Names are appended to |list| (when given), preceded by
/// the folder part when |withFolder| is set, in the order the file system reports them; with |recurse|
/// the files of matching subfolders (links not followed) come first. True when at least one file was found.
[[nodiscard]] bool FindFiles(const std::string& path, std::vector<std::string>* list, bool withFolder,
                             bool recurse);

/// Starts the program |arguments|[0] (looked up in PATH when it holds no '/') with the given argument
/// vector, in a new process group, without waiting for it to end. No shell is involved. When it cannot
/// be started: a beep and "Error Starting Application" naming the program through |ui|; false.
[[nodiscard]] bool StartProgram(UserInteraction* ui, const std::vector<std::string>& arguments);

/// Opens |document| (a file path or an address) with the desktop's opener ("xdg-open" with the document
/// as its one argument). A missing file, or an opener that cannot be started, shows
/// "Unable to display '...'" with the reason through |ui| or else the application's interaction; false.
/// Empty document: false, nothing shown.
[[nodiscard]] bool OpenDocument(UserInteraction* ui, const std::string& document);

/// The permissions a file written to replace |target| gets: those of the file it replaces, or for a
/// new file those the user's umask gives (0666 less the mask).
[[nodiscard]] unsigned ReplacementFileMode(const std::string& target);

}  // namespace vexa
