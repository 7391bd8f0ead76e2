// src/conversion/conversion_store.h: the conversion store of the open document (one INI section per measurement).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/work_folder.h"
#include "platform/file_stream.h"
#include "platform/user_interaction.h"

namespace vexa {

// The store is a gap-free set of INI files "[vexa]%8.8ld.C_O" (numbered from 0) in the working folder.
// Each section is one measurement's conversion (EuDefinition): its keys are the C group codes without the
// "C-n\" prefix ("PS\N", "PS3-12", "CO-2"), values with line breaks stored as 0x14 (CR) and 0x15 (LF).
// A section counts as present only while it holds at least one key. Section and key names compare without
// regard to case. A comment too large for its store file lives in the measurement's comment file.

/// printf name of store file n (a long).
inline constexpr const char* kConversionFileFormat = "[vexa]%8.8ld.C_O";
/// Wildcard of every store file and of every store and comment file.
inline constexpr const char* kConversionFilePattern = "[vexa]*.C_O";
inline constexpr const char* kConversionFilesPattern = "[vexa]*.C_*";
/// A new entry goes into the first store file below this size; larger files are split at load.
inline constexpr long kConversionFileLimit = 30000;
/// Longest measurement name (DCN) the store keeps.
inline constexpr std::size_t kMaxConversionNameLength = 32;
/// C group numbers per chunk file of a load.
inline constexpr int kConversionGroupsPerChunk = 25;
/// The scratch file of a load and of an edit, and the second scratch file of a load.
inline constexpr const char* kConversionScratch = kWorkFileConversionsWhileOpening;
inline constexpr const char* kConversionScratch2 = "DATA2.TMP";

// Keys of our own inside an entry (never written as C group codes).
inline constexpr const char* kKeyEuTemplate = "EuTemplate";  // "1": untouched default entry
inline constexpr const char* kKeyVexaCmd = "VexaCmd";        // the comment's "[VEXA:...]" tag pairs
inline constexpr const char* kKeyChg = "Chg";                // "1": pending for the update file

/// The update-file entries of a save in progress: written, and their Chg keys removed, only once the
/// save has succeeded (FinishConversionSave).
struct PendingConversionUpdate {
    bool active = false;  // the update file was enabled when the C groups were written
    std::string path;
    bool append = true;
    std::string text;     // header and entries, lines ending in CR LF
    std::vector<std::pair<std::string, std::string>> changed;  // (measurement, store file path)
};

/// State of the store kept between calls.
struct ConversionStore {
    /// Number of the store file in which the last lookup found its section; lookups start there.
    long cachedFileIndex = 0;
    PendingConversionUpdate pendingUpdate;
};

/// The program's ConversionStore.
[[nodiscard]] ConversionStore& TheConversionStore();
/// Back to a fresh ConversionStore (tests; the files are not touched).
void ResetConversionStore();

// ---- Names and files --------------------------------------------------------------------------------

/// True when |name| can be a section name of the store: 1 to 32 characters, no line break or NUL byte
/// (a line break is stored as 0x14/0x15), and no character at either end that the INI functions trim
/// (blank, tab, CR, VT, FF). '[', ']' and '=' are fine: a header runs from the first '[' to the last ']'
/// of its line.
[[nodiscard]] bool IsValidConversionName(std::string_view name);

/// File name (no folder) of the measurement's comment file, or with |editing| of its editing copy. The
/// name is upper-cased and hex-encoded ("[vexa]<HEX>.C_COM"), so that it never leaves the folder, never
/// acts as a wildcard, and names that differ only in case (one measurement) share one file.
[[nodiscard]] std::string ConversionCommentFileName(std::string_view name, bool editing);

/// Name of store file |number| ("[vexa]00000003.C_O").
[[nodiscard]] std::string ConversionFileName(long number);

/// The number of store files in |folder| (a path ending in '/'): the first number from 0 whose file does
/// not exist.
[[nodiscard]] long CountConversionFiles(const std::string& folder);

// ---- Values --------------------------------------------------------------------------------------------
// The INI functions trim a value's outer blanks and tabs; the store keeps them by storing such a value
// between two guard bytes (EncodeConversionValue). A value that may begin or end with a blank (text from
// a file or typed by the user) is read and written through these two functions; a plain value (a
// number, a code) reads the same either way.

/// The key |key| of the entry |name| in the store file (or scratch) |path|, decoded; |defaultValue|
/// when the key is missing.
[[nodiscard]] std::string ReadConversionValue(const std::string& name, const char* key, const char* defaultValue,
                                              const std::string& path);
/// Writes |value| encoded as the key |key| of the entry |name| in |path|; false when the file cannot be
/// written.
bool WriteConversionValue(const std::string& name, const char* key, std::string_view value, const std::string& path);

// ---- Lookups and entries (working folder unless a folder is passed) ----------------------------------

/// True when a store file in |folder| (ending in '/') holds a section |name| with at least one key; that
/// file is named in |path| (folder + name) and |fileName|. When not found, they name the file a new entry
/// goes into: the first file below kConversionFileLimit bytes, or the first missing number.
/// Pending INI writes of the file found are flushed. Either output may be null.
[[nodiscard]] bool FindConversionFileIn(const std::string& name, const std::string& folder, std::string* path,
                                        std::string* fileName);
/// FindConversionFileIn over the working folder.
[[nodiscard]] bool FindConversionFile(const std::string& name, std::string* path, std::string* fileName = nullptr);

/// Creates the entry from the user's defaults, marked as the untouched template, when the measurement
/// has none; then answers as FindConversionFile. False only when the entry could not be created.
[[nodiscard]] bool EnsureConversionEntry(const std::string& name, std::string* path);

/// Creates the measurement's entry from the defaults of new conversions when it has none; nothing when
/// it has one, or when the name cannot be a section name. False when the entry could not be written.
bool CreateConversionFromDefaults(const std::string& name, bool markAsTemplate);

/// Renames the entry of |oldName| to |newName| with its comment file. False (nothing changed) when the
/// names are equal, the old name has no entry, the new name is not a valid name, or the store file could
/// not be rewritten. The caller makes sure that the new name has no entry.
[[nodiscard]] bool RenameConversion(UserInteraction* owner, const std::string& newName, const std::string& oldName);

/// Removes the entry of |name| (its section and its comment file) when it has one.
void DeleteConversion(const std::string& name);

/// Fills |names| (emptied first) with the section names of store file |fileNumber| in file order, or of
/// every store file for a negative number. Answers the count, -1 when file |fileNumber| does not exist,
/// 0 for a null list.
int ListConversionNames(long fileNumber, std::vector<std::string>* names);

/// True when a store file holds a conversion; reads the files only up to the first that does.
[[nodiscard]] bool HasConversions();

/// Repairs the file set after a load: fills gaps in the numbering and moves the last file's contents into
/// every empty file, so that the files are numbered from 0 without gaps. A failed copy is reported
/// through |owner| and stops the repair.
void CompactConversionFiles(UserInteraction* owner);

/// The measurement's comment with real line breaks: the key COM, else its comment file. With |editing|
/// the editing scratch and the editing copy of the comment file in |folder|.
[[nodiscard]] std::string GetConversionComment(const std::string& name, const std::string& folder, bool editing);

/// Stores the comment (key COM, or the comment file when it would make the INI file larger than the
/// limit). False, after a message through |owner|, when the comment file could not be written.
[[nodiscard]] bool SetConversionComment(UserInteraction* owner, const std::string& name, const std::string& text,
                                        bool editing);

/// Stores the default comment of a new conversion built from the enabled entries of section
/// "EUComment" of the user INI file (nothing when none is enabled).
void BuildDefaultEuComment(const std::string& name);

// ---- Loading, saving and backup (conversion_load.cpp, conversion_writer.cpp, conversion_backup.cpp) ---

/// Turns the C group commands of "DATA1.TMP" in the working folder into new store files after the
/// existing ones, for IRIG 106 edition |edition|; reading problems go to the error log (kErrorLogName).
/// Deletes the scratch files and compacts the store. False when "DATA1.TMP" cannot be read (nothing
/// changed) or the load failed or was cancelled (the new files are removed again, the store is as before
/// and a failure was logged or shown); the open must then fail.
[[nodiscard]] bool LoadConversionStore(UserInteraction* owner, int edition);

/// Writes every entry of the store in |folder| (ending in '/') into |out| as C groups numbered from 1
/// in store order, lines ending in CR LF. With the update file enabled (INI EnableUpd, UpdPath,
/// UpdAppend) the changed pair-set and coefficient conversions are kept for FinishConversionSave.
/// Counts in the store are never loop bounds: only the indexed keys present are written. Keys of codes
/// this program does not know are written back as stored. True when every group was written; false
/// when the user cancelled, a write failed, or a store or comment file could not be read (reported
/// here with message 407: the save must not go on without those conversions).
[[nodiscard]] bool WriteConversionGroup(UserInteraction* owner, FileStream& out, const std::string& folder);

/// Called by the save when it has finished: with |saved| the update-file entries of the last
/// WriteConversionGroup are written to the update file and their Chg keys removed; otherwise they are
/// dropped and Chg stays set. A failure to write the update file is shown through |owner| (Chg stays).
void FinishConversionSave(UserInteraction* owner, bool saved);

/// Copies every store and comment file into the backup folder "EuDefinitions" of the working folder.
void BackupConversionFiles(UserInteraction* owner);
/// Returns the store and comment files exactly to the backed-up set: files created since are removed,
/// changed or removed ones are copied back. Failed copies are shown through |owner|.
void RestoreConversionFiles(UserInteraction* owner);
/// Deletes the backup folder "EuDefinitions" of the working folder when it exists.
void DeleteConversionBackup();

}  // namespace vexa
