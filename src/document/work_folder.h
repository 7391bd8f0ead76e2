// src/document/work_folder.h: this run's working folder and the work files addressed inside it.
#pragma once

#include <string>

#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

/// The folder of this run's work files. |path| is the full path without a trailing '/'; it is empty
/// before the folder is made, after it was removed and when making it failed. While it is empty every
/// work-file operation is refused (no path, no stream, false): nothing lands in the current directory.
struct WorkFolder {
    std::string path;
    /// Removes the folder when it still exists (the program ended without RemoveWorkFolder).
    ~WorkFolder();
};

/// The one working folder of the program.
[[nodiscard]] WorkFolder& TheWorkFolder();

/// Tests: forgets the working folder without touching the disk (the test removes its own folders).
void ResetWorkFolder();

/// Makes the folder "<stem>-<GUID without braces>" under the temporary folder, owner-only, with the
/// "already exists" question on (the stem alone when no GUID can be made). True when it exists afterwards.
[[nodiscard]] bool CreateWorkFolder(UserInteraction* ui, const std::string& stem);

/// Makes |folderName| under the temporary folder the working folder (created owner-only when missing).
/// A null name only empties the working folder. With |warnIfExists| an existing folder asks whether
/// another copy runs (Yes: refused). Messages through |ui|; true on success.
[[nodiscard]] bool MakeWorkFolder(UserInteraction* ui, const char* folderName, bool warnIfExists);

/// The working folder followed by '/'; empty while there is no working folder.
[[nodiscard]] std::string WorkFolderPath();

/// The working folder path followed by the printf-formatted name; empty while there is no working folder.
[[nodiscard]] std::string WorkFilePath(const char* nameFormat, ...) __attribute__((format(printf, 1, 2)));

/// Opens the printf-formatted work file with the fopen |mode| (note: the mode comes before the format's
/// arguments). An unopened stream when it cannot be opened or there is no working folder.
[[nodiscard]] FileStream OpenWorkFile(const char* nameFormat, const char* mode, ...)
    __attribute__((format(printf, 1, 3)));

/// True when the printf-formatted work file can be opened for reading (false without a working folder).
[[nodiscard]] bool WorkFileExists(const char* nameFormat, ...) __attribute__((format(printf, 1, 2)));

/// Deletes every work file that matches the printf-formatted wildcard pattern (DeleteMatchingFiles);
/// true when every match was deleted (also when none matched); false without a working folder.
bool DeleteWorkFiles(UserInteraction* ui, const char* patternFormat, ...) __attribute__((format(printf, 2, 3)));

/// Asks whether the existing work file may be deleted; Yes deletes it (the DeleteWorkFiles result),
/// No tells the user to remove it and answers false. False without a working folder.
[[nodiscard]] bool ConfirmDeleteWorkFile(UserInteraction* ui, const char* nameFormat, ...) __attribute__((format(printf, 2, 3)));

/// Deletes the working folder with everything in it and empties the working folder.
void RemoveWorkFolder();

/// Deletes every work file of a document (on close or before another opens), with status texts and
/// progress through |ui|, and closes the section store.
void DeleteAllTempFiles(UserInteraction* ui);

/// The start-up clean-up: the same deletions without status texts, wait cursor or chunk files.
void DeleteAllTempFilesQuietly(UserInteraction* ui);

/// Deletes the measurement chunk files of data link |dataLink|, chunk 0 upwards, stopping at the
/// first chunk that does not exist.
void DeleteMeasurementChunkFiles(UserInteraction* ui, int dataLink);

// Names of the work files of one document (printf formats; n = group number 1..99, two digits).
inline constexpr const char* kWorkFileGeneral = "[vexa]GTMP.G";
inline constexpr const char* kWorkFileRfSource = "[vexa]DSRCE.T%2.2d";
inline constexpr const char* kWorkFileTapeSource = "[vexa]DSRCE.R%2.2d";
inline constexpr const char* kWorkFileMultiplex = "[vexa]MULT.M%2.2d";
inline constexpr const char* kWorkFilePcmFormat = "[vexa]PCMFMT.P%2.2d";
inline constexpr const char* kWorkFilePcmMeasurement = "[vexa]PCMMEAS.D%2.2d";
inline constexpr const char* kWorkFilePcm1553 = "[vexa]PCM1553.B%2.2d";
inline constexpr const char* kWorkFilePcmPam = "[vexa]PCMPAM.A%2.2d";
inline constexpr const char* kWorkFilePcmS = "[vexa]PCMS.S%2.2d";
inline constexpr const char* kWorkFileH = "[vexa]H.HHH";
inline constexpr const char* kWorkFileVendor = "[vexa]V.V%2.2d";
inline constexpr const char* kWorkFileConversionsWhileOpening = "DATA1.TMP";
/// Chunk k (from 0) of the measurements of data link n.
inline constexpr const char* kWorkFileMeasurementChunk = "[vexa]D%8.8ld.D%2.2d";
inline constexpr int kMaxGroupNumber = 99;

/// The work-file name format of a group letter (G T R M P D B A S H V); null for any other letter.
/// The numbered formats take the group number as their one argument.
[[nodiscard]] const char* WorkFileStoreFormat(char groupLetter);

}  // namespace vexa
